// The engine's messages as source texts for translation (see engine_messages.h).
#include "tools/translation/engine_messages.h"

#include <QtGlobal>

namespace ts::i18n {
namespace {

// The messages, most specific first where one source text would also match another's.
const char* const kEngineMessages[] = {
    // Template files.
    QT_TRANSLATE_NOOP("EngineMessages", "%1 is not a template file."),
    QT_TRANSLATE_NOOP("EngineMessages", "The template file %1 cannot be opened: %2."),
    QT_TRANSLATE_NOOP("EngineMessages",
                      "The template file %1 is not a regular file (it is a folder)."),
    QT_TRANSLATE_NOOP("EngineMessages", "The template file %1 is not a regular file."),
    QT_TRANSLATE_NOOP("EngineMessages", "The template file %1 cannot be read: %2."),
    QT_TRANSLATE_NOOP("EngineMessages",
                      "The template file is shorter than the length of its %1 block says."),
    QT_TRANSLATE_NOOP("EngineMessages", "The template file holds no picture."),
    QT_TRANSLATE_NOOP("EngineMessages", "The template file's picture is damaged: %1"),
    QT_TRANSLATE_NOOP("EngineMessages", "The template's XML is not well-formed (%1)."),
    QT_TRANSLATE_NOOP("EngineMessages", "The template's XML has no template element."),
    QT_TRANSLATE_NOOP("EngineMessages", "The template has no picture, so it cannot be saved."),
    // Printing.
    QT_TRANSLATE_NOOP("EngineMessages", "Printer \"%1\" did not accept the print job: %2."),
    QT_TRANSLATE_NOOP("EngineMessages", "The print job could not be started on printer \"%1\"."),
    QT_TRANSLATE_NOOP("EngineMessages", "The print job could not be started on printer \"%1\": %2"),
    QT_TRANSLATE_NOOP("EngineMessages", "Printer \"%1\" cannot be opened."),
    QT_TRANSLATE_NOOP("EngineMessages", "No printer is installed."),
    QT_TRANSLATE_NOOP("EngineMessages", "No printer is chosen."),
    QT_TRANSLATE_NOOP("EngineMessages", "There is no printer named \"%1\" on this computer."),
    QT_TRANSLATE_NOOP("EngineMessages", "The printer reports no page size."),
    // Bill profiles and settings files.
    QT_TRANSLATE_NOOP("EngineMessages",
                      "line %1: a carriage return inside the line; the profile's lines end with LF "
                      "or CR LF, not CR alone."),
    QT_TRANSLATE_NOOP("EngineMessages",
                      "The area \"%1\" holds a control character; a name is one line of text."),
    QT_TRANSLATE_NOOP("EngineMessages",
                      "The source \"%1\" holds a control character; a name is one line of text."),
    QT_TRANSLATE_NOOP(
        "EngineMessages",
        "The area \"%1\" holds a character that code page 936 lacks, so no area can have it."),
    QT_TRANSLATE_NOOP(
        "EngineMessages",
        "The source \"%1\" holds a character that code page 936 lacks, so no area can have it."),
    QT_TRANSLATE_NOOP("EngineMessages", "Area \"%1\" is derived twice."),
    QT_TRANSLATE_NOOP("EngineMessages", "The password is set up twice."),
    QT_TRANSLATE_NOOP("EngineMessages", "The port is given twice."),
    QT_TRANSLATE_NOOP("EngineMessages", "The port is a number from 1 to 255."),
    QT_TRANSLATE_NOOP("EngineMessages", "Unknown entry \"%1\"."),
    QT_TRANSLATE_NOOP("EngineMessages", "Cannot read %1: %2."),
    QT_TRANSLATE_NOOP("EngineMessages", "Cannot write %1: %2."),
    // Bill values; a message about a source names it first.
    QT_TRANSLATE_NOOP("EngineMessages", "\"%1\": %2"),
    QT_TRANSLATE_NOOP("EngineMessages", "area \"%1\": \"%2\" needs %3 cells but the area has %4."),
    QT_TRANSLATE_NOOP("EngineMessages",
                      "The bill has no area or column \"%1\", and it is not a date."),
    QT_TRANSLATE_NOOP("EngineMessages", "The bill has no area or column \"%1\"."),
    QT_TRANSLATE_NOOP("EngineMessages", "The amount \"%1\" is negative."),
    QT_TRANSLATE_NOOP("EngineMessages", "The amount \"%1\" has more than two decimals."),
    QT_TRANSLATE_NOOP("EngineMessages", "The amount \"%1\" is 10^12 yuan or more."),
    QT_TRANSLATE_NOOP("EngineMessages", "The amount of %1 fen is outside 0 to 10^12 yuan."),
    QT_TRANSLATE_NOOP("EngineMessages", "\"%1\" is not an amount."),
    QT_TRANSLATE_NOOP("EngineMessages",
                      "\"%1\" is not a date: write it as 2026-02-10, 2026-2-10, 2026/2/10 or "
                      "2026年2月10日 (or today)."),
    QT_TRANSLATE_NOOP("EngineMessages",
                      "\"%1\" is a number in scientific notation: Excel reformatted a long number "
                      "and saved it without its last digits; in Excel format the column as Text "
                      "(or as a number without decimals), check the numbers and save again."),
    QT_TRANSLATE_NOOP(
        "EngineMessages",
        "the account \"%1\" is empty, which the payment-password device cannot take."),
    QT_TRANSLATE_NOOP(
        "EngineMessages",
        "the account \"%1\" is not digits only, which the payment-password device cannot take."),
    QT_TRANSLATE_NOOP("EngineMessages",
                      "the account \"%1\" has more than %2 digits, which the payment-password "
                      "device cannot take."),
    QT_TRANSLATE_NOOP(
        "EngineMessages",
        "the cheque number \"%1\" is empty, which the payment-password device cannot take."),
    QT_TRANSLATE_NOOP("EngineMessages",
                      "the cheque number \"%1\" is not digits only, which the payment-password "
                      "device cannot take."),
    QT_TRANSLATE_NOOP("EngineMessages",
                      "the cheque number \"%1\" has more than %2 digits, which the "
                      "payment-password device cannot take."),
    QT_TRANSLATE_NOOP("EngineMessages",
                      "the service \"%1\" is not one ASCII letter, digit or sign, which the "
                      "payment-password device cannot take."),
    QT_TRANSLATE_NOOP("EngineMessages", "The date \"%1\" does not exist."),
    // The payment-password device's port (the kadenz tool's wording).
    QT_TRANSLATE_NOOP("EngineMessages",
                      "%1: no port is set; give the device's COM port number (1 to 255)"),
    QT_TRANSLATE_NOOP("EngineMessages",
                      "%1: the serial port %2 was busy and is free now; try again"),
    QT_TRANSLATE_NOOP(
        "EngineMessages",
        "%1: %2; check that the device is plugged in and that %3 leads to its port (%4)"),
    QT_TRANSLATE_NOOP("EngineMessages", "%1: %2; %3 must lead to the device's serial port (%4)"),
    QT_TRANSLATE_NOOP("EngineMessages",
                      "%1: %2; close the program that holds it, or wait until it is done"),
    QT_TRANSLATE_NOOP("EngineMessages",
                      "%1 (%2): the device did not answer; check that it is switched on and "
                      "connected to this port, and that %3 is the device's port"),
    QT_TRANSLATE_NOOP("EngineMessages", "$%1 names it"),
    QT_TRANSLATE_NOOP("EngineMessages", "the port map %1 names it"),
    QT_TRANSLATE_NOOP("EngineMessages",
                      "no port map names it (%1 or %2: a line \"%3 = /dev/ttyUSB0\")"),
    QT_TRANSLATE_NOOP("EngineMessages", "COM%1: %2"),
    QT_TRANSLATE_NOOP("EngineMessages", "the port names no device"),
    QT_TRANSLATE_NOOP("EngineMessages", "there is no serial port %1"),
    QT_TRANSLATE_NOOP("EngineMessages", "the serial port %1 is in use by another program"),
    QT_TRANSLATE_NOOP("EngineMessages", "%1 is not a serial port"),
    QT_TRANSLATE_NOOP("EngineMessages",
                      "no permission to open the serial port %1: the user must be a member of the "
                      "group %2 (for example `sudo adduser $USER %3`, then log in again)"),
    QT_TRANSLATE_NOOP("EngineMessages", "the serial port %1 was busy and is free now"),
    // The payment-password control.
    QT_TRANSLATE_NOOP("EngineMessages",
                      "cannot create KADENZ.KadenzCtrl.1 (%1); register libKadenz.so first"),
    // The files the messages above name, with their descriptions (parts of "Cannot read %1:
    // %2." and "Cannot write %1: %2.").
    QT_TRANSLATE_NOOP("EngineMessages", "Cannot create a temporary file beside %1: %2."),
    QT_TRANSLATE_NOOP("EngineMessages", "the bill profile %1"),
    QT_TRANSLATE_NOOP("EngineMessages", "the printer profiles %1"),
    QT_TRANSLATE_NOOP("EngineMessages", "the registry file %1"),
    QT_TRANSLATE_NOOP("EngineMessages", "the template file %1"),
    QT_TRANSLATE_NOOP("EngineMessages", "the PNG file %1"),
    QT_TRANSLATE_NOOP("EngineMessages", "the PDF file %1"),
    QT_TRANSLATE_NOOP("EngineMessages", "the port map %1"),
    // Why a settings file cannot be read.
    QT_TRANSLATE_NOOP("EngineMessages", "it is a symbolic link to %1, which does not exist"),
    QT_TRANSLATE_NOOP("EngineMessages", "it is larger than %1"),
    QT_TRANSLATE_NOOP("EngineMessages", "it is a folder"),
    QT_TRANSLATE_NOOP("EngineMessages", "it is a FIFO"),
    QT_TRANSLATE_NOOP("EngineMessages", "it is a character device"),
    QT_TRANSLATE_NOOP("EngineMessages", "it is a block device"),
    QT_TRANSLATE_NOOP("EngineMessages", "it is a socket"),
    QT_TRANSLATE_NOOP("EngineMessages", "it is not a regular file"),
    // A bill profile's line number before its reason (the least specific, last).
    QT_TRANSLATE_NOOP("EngineMessages", "line %1: %2"),
};

}  // namespace

std::span<const char* const> EngineMessages() { return kEngineMessages; }

}  // namespace ts::i18n
