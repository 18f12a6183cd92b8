// The command-line tools' own messages as source texts for translation, and their lookup in
// the language of the locale (cli_translation.h).
#include <QtGlobal>

#include "tools/translation/cli_translation.h"
#include "tools/translation/engine_messages.h"
#include "tools/translation/message_patterns.h"

namespace ts::cli {
namespace {

// The context under which both of this file's lists are looked up. It must stay equal to the
// literal "CliMessages" written in every QT_TRANSLATE_NOOP below. The macro only marks its literal
// for extraction and yields the source text, so a different context here would look for
// translations under a name they were never extracted with.
constexpr const char* kContext = "CliMessages";

// The tools' sentences (pagina, kadenz, comhost, zfmm-sim and the shared command-line
// parser), most specific first where one source text would also match another's.
const char* const kToolMessages[] = {
    // The shared command-line parser (common/cli.h), after kadenz's own "expected".
    QT_TRANSLATE_NOOP("CliMessages",
                      "expected 'match' or 'calc ACCOUNT SERVICE DATE CHECKNO BALANCE'."),
    QT_TRANSLATE_NOOP("CliMessages", "the option %1 needs a value."),
    QT_TRANSLATE_NOOP("CliMessages", "the option %1 is given more than once."),
    QT_TRANSLATE_NOOP("CliMessages", "the option %1 is required."),
    QT_TRANSLATE_NOOP("CliMessages", "unknown option %1."),
    QT_TRANSLATE_NOOP("CliMessages", "unknown command %1."),
    QT_TRANSLATE_NOOP("CliMessages", "%1 needs a number from %2 to %3, not \"%4\"."),
    QT_TRANSLATE_NOOP("CliMessages", "expected %1."),
    QT_TRANSLATE_NOOP("CliMessages", "one template file"),
    QT_TRANSLATE_NOOP("CliMessages", "at most one template file"),
    QT_TRANSLATE_NOOP("CliMessages", "no argument"),
    QT_TRANSLATE_NOOP("CliMessages", "only options"),
    QT_TRANSLATE_NOOP("CliMessages", "a command is needed."),
    // pagina: files, printers and options.
    QT_TRANSLATE_NOOP("CliMessages", "cannot open %1."),
    QT_TRANSLATE_NOOP("CliMessages", "cannot read %1."),
    QT_TRANSLATE_NOOP("CliMessages", "Give either --printer NAME or --pdf OUT."),
    QT_TRANSLATE_NOOP("CliMessages",
                      "Give either --printer NAME or --pdf OUT (or keep a printer in the "
                      "template's bill profile)."),
    QT_TRANSLATE_NOOP("CliMessages", "Give either --dpi N or --printer NAME."),
    QT_TRANSLATE_NOOP("CliMessages", "Give either --landscape or --portrait."),
    QT_TRANSLATE_NOOP("CliMessages", "Give --pdf OUT or --png OUT (or both)."),
    QT_TRANSLATE_NOOP("CliMessages", "--align needs left, right or center."),
    QT_TRANSLATE_NOOP("CliMessages", "Printer \"%1\" is not installed."),
    QT_TRANSLATE_NOOP("CliMessages",
                      "The bill profile %1 keeps printer \"%2\", which is not installed."),
    QT_TRANSLATE_NOOP("CliMessages", "Cannot write %1: it is a folder."),
    QT_TRANSLATE_NOOP("CliMessages", "Cannot write %1: the folder %2 does not exist."),
    QT_TRANSLATE_NOOP("CliMessages", "Cannot write %1: no permission to write in the folder %2."),
    QT_TRANSLATE_NOOP("CliMessages", "--pdf needs the name of the PDF file to write."),
    QT_TRANSLATE_NOOP("CliMessages", "--set needs ID=VALUE, not \"%1\"."),
    QT_TRANSLATE_NOOP("CliMessages", "--set needs ID=VALUE."),
    QT_TRANSLATE_NOOP("CliMessages", "--printer needs the printer's name."),
    QT_TRANSLATE_NOOP("CliMessages", "The page is too large at %1 dpi; give a lower --dpi."),
    // pagina: the cheque rules.
    QT_TRANSLATE_NOOP("CliMessages",
                      "the template has no area \"%1\" for --set, and no derivation or password "
                      "reads it."),
    QT_TRANSLATE_NOOP("CliMessages", "the template has no area \"%1\" to derive."),
    QT_TRANSLATE_NOOP("CliMessages", "the template has no area \"%1\" for the password."),
    QT_TRANSLATE_NOOP("CliMessages",
                      "the payment password needs --port N (or a port in the bill profile)."),
    QT_TRANSLATE_NOOP("CliMessages", "there is no bill profile %1."),
    QT_TRANSLATE_NOOP("CliMessages", "the batch file has no column \"%1\", which %2 reads."),
    QT_TRANSLATE_NOOP("CliMessages",
                      "the bill has no value for \"%1\", which %2 reads: give it with --set "
                      "%3=VALUE."),
    QT_TRANSLATE_NOOP("CliMessages",
                      "1 value that the cheque rules read is missing; nothing was printed."),
    QT_TRANSLATE_NOOP("CliMessages",
                      "%1 values that the cheque rules read are missing; nothing was printed."),
    QT_TRANSLATE_NOOP("CliMessages",
                      "1 value cannot be written as a cheque requires; nothing was printed."),
    QT_TRANSLATE_NOOP("CliMessages",
                      "%1 values cannot be written as a cheque requires; nothing was printed."),
    QT_TRANSLATE_NOOP("CliMessages",
                      "the payment-password device cannot be reached: %1; nothing was printed."),
    QT_TRANSLATE_NOOP("CliMessages",
                      "the payment-password device answered %1 (%2); nothing was printed."),
    QT_TRANSLATE_NOOP("CliMessages",
                      "the payment-password control cannot be created in this process."),
    QT_TRANSLATE_NOOP("CliMessages",
                      "--rows needs row numbers and ranges such as 3,7-9 (as numbered in the "
                      "file), not \"%1\"."),
    QT_TRANSLATE_NOOP("CliMessages", "--rows %1 is outside the file's bill rows, %2 to %3."),
    QT_TRANSLATE_NOOP("CliMessages", "--rows %1 selects no bill row (the file's row %2 is blank)."),
    QT_TRANSLATE_NOOP("CliMessages", "--rows goes with --csv."),
    QT_TRANSLATE_NOOP("CliMessages", "--port needs the device's COM port number, 1 to 255."),
    QT_TRANSLATE_NOOP("CliMessages", "--copies needs a number from 1 to %1."),
    // pagina print: values that would not print, and where.
    QT_TRANSLATE_NOOP("CliMessages", "row %1, area \"%2\""),
    QT_TRANSLATE_NOOP("CliMessages", "area \"%1\""),
    QT_TRANSLATE_NOOP("CliMessages", "%1: %2 has %3, which no installed font can draw."),
    QT_TRANSLATE_NOOP("CliMessages", "%1: %2 has %3, which code page 936 cannot hold."),
    QT_TRANSLATE_NOOP("CliMessages",
                      "%1: %2 has %3, a control character that would print as nothing."),
    QT_TRANSLATE_NOOP("CliMessages",
                      "%1: %2 has %3, control characters that would print as nothing."),
    QT_TRANSLATE_NOOP("CliMessages",
                      "%1: %2 needs %3 cells but the area has %4; its first characters would "
                      "not print."),
    QT_TRANSLATE_NOOP("CliMessages",
                      "warning: %1: %2 does not fit even at 2 mm; only what fits is printed."),
    QT_TRANSLATE_NOOP("CliMessages",
                      "%1: %2 does not fit even at 2 mm; only what fits is printed."),
    QT_TRANSLATE_NOOP("CliMessages",
                      "1 value has characters that would not print; nothing was printed."),
    QT_TRANSLATE_NOOP("CliMessages",
                      "%1 values have characters that would not print; nothing was printed."),
    QT_TRANSLATE_NOOP("CliMessages",
                      "1 value overflows its area and --strict is given; nothing was printed."),
    QT_TRANSLATE_NOOP("CliMessages",
                      "%1 values overflow their areas and --strict is given; nothing was printed."),
    // pagina: what was printed.
    QT_TRANSLATE_NOOP("CliMessages", "printed on %1"),
    QT_TRANSLATE_NOOP("CliMessages", "correction %1 (%2)."),
    QT_TRANSLATE_NOOP("CliMessages",
                      "the calibration saved for printer \"%1\", with the command line's values"),
    QT_TRANSLATE_NOOP("CliMessages", "the calibration saved for printer \"%1\""),
    QT_TRANSLATE_NOOP("CliMessages", "no calibration is saved for printer \"%1\""),
    QT_TRANSLATE_NOOP("CliMessages", "the command line"),
    QT_TRANSLATE_NOOP("CliMessages", "no calibration"),
    QT_TRANSLATE_NOOP("CliMessages", "1 bill printed as one job."),
    QT_TRANSLATE_NOOP("CliMessages", "%1 bills printed as one job."),
    // pagina calibrate.
    QT_TRANSLATE_NOOP("CliMessages", "no calibration profile is saved for printer \"%1\" in %2."),
    QT_TRANSLATE_NOOP("CliMessages", "--left, --top, --ruler-h and --ruler-v go with --save."),
    QT_TRANSLATE_NOOP("CliMessages", "--save needs both --left MM and --top MM."),
    QT_TRANSLATE_NOOP("CliMessages",
                      "--save needs --printer NAME: calibration profiles are kept per printer."),
    QT_TRANSLATE_NOOP("CliMessages",
                      "The input ended before the distances were given; nothing was saved."),
    QT_TRANSLATE_NOOP("CliMessages", "Measure on the printed page, in millimetres:"),
    QT_TRANSLATE_NOOP("CliMessages", "  the vertical line's distance from the paper's left edge: "),
    QT_TRANSLATE_NOOP("CliMessages",
                      "  the horizontal line's distance from the paper's top edge: "),
    QT_TRANSLATE_NOOP("CliMessages",
                      "  the length of the horizontal ruler, 200 mm when exact (Enter to skip): "),
    QT_TRANSLATE_NOOP("CliMessages",
                      "  the length of the vertical ruler, 80 mm when exact (Enter to skip): "),
    QT_TRANSLATE_NOOP("CliMessages", "Please type a number of millimetres from %1 to %2."),
    QT_TRANSLATE_NOOP("CliMessages", "%1: %2 (saved in %3)"),
    // Batch files.
    QT_TRANSLATE_NOOP("CliMessages", "The template has no area \"%1\"."),
    QT_TRANSLATE_NOOP("CliMessages", "The batch file has no header row."),
    QT_TRANSLATE_NOOP("CliMessages", "The batch file has no bill rows after its header."),
    QT_TRANSLATE_NOOP("CliMessages", "row %1, column %2: the template has no area \"%3\"."),
    QT_TRANSLATE_NOOP("CliMessages", "row %1, column %2 has no area identifier."),
    QT_TRANSLATE_NOOP("CliMessages", "Row %1 has %2 fields but the header has %3."),
    // kadenz.
    QT_TRANSLATE_NOOP("CliMessages", "a command is needed: match, calc, register or unregister."),
    QT_TRANSLATE_NOOP("CliMessages", "--port goes only with match and calc."),
    QT_TRANSLATE_NOOP("CliMessages", "%1 takes at most one library path."),
    QT_TRANSLATE_NOOP("CliMessages",
                      "cannot create KADENZ.KadenzCtrl.1 (%1): %2; register libKadenz.so first"),
    QT_TRANSLATE_NOOP("CliMessages", "cannot create KADENZ.KadenzCtrl.1 (%1): %2"),
    QT_TRANSLATE_NOOP("CliMessages", "cannot create KADENZ.KadenzCtrl.1 (%1)"),

    QT_TRANSLATE_NOOP("CliMessages", "SetParam failed."),
    QT_TRANSLATE_NOOP("CliMessages", "%1 failed: %2."),
    // comhost.
    QT_TRANSLATE_NOOP("CliMessages", "--system goes only with register and unregister."),
    QT_TRANSLATE_NOOP("CliMessages", "cannot open the script %1."),
    QT_TRANSLATE_NOOP("CliMessages", "%1 has no type library (DllGetTypeLibrary: %2)."),
    QT_TRANSLATE_NOOP("CliMessages", "cannot load %1: %2."),
    QT_TRANSLATE_NOOP("CliMessages", "cannot load %1: %2"),
    QT_TRANSLATE_NOOP("CliMessages", "cannot create %1: %2."),
    // zfmm-sim.
    QT_TRANSLATE_NOOP("CliMessages", "--link needs a path."),
    QT_TRANSLATE_NOOP("CliMessages", "--match needs 10 upper-case hexadecimal digits."),
    QT_TRANSLATE_NOOP("CliMessages", "cannot use the script %1."),
    QT_TRANSLATE_NOOP("CliMessages", "%1: bad script line: %2"),
    QT_TRANSLATE_NOOP("CliMessages", "cannot make a pseudo-terminal: %1."),
    QT_TRANSLATE_NOOP("CliMessages", "cannot link %1: %2."),
};

// Sentences that frame another message; tried after every other source text.
const char* const kFramingMessages[] = {
    QT_TRANSLATE_NOOP("CliMessages", "row %1, column %2 (\"%3\"): %4"),
    QT_TRANSLATE_NOOP("CliMessages", "row %1: %2"),
    QT_TRANSLATE_NOOP("CliMessages", "the bill profile %1: %2"),
    QT_TRANSLATE_NOOP("CliMessages", "%1; nothing was printed."),
    QT_TRANSLATE_NOOP("CliMessages", "%1 is not registered in %2 or %3"),
    QT_TRANSLATE_NOOP("CliMessages", "%1 is not registered in %2"),
    QT_TRANSLATE_NOOP("CliMessages", "%1: %2"),
};

// Built once, on the first call, as a function-local static, whose initialization C++ makes safe
// even if two threads call it at once.
const i18n::MessagePatterns& Patterns() {
  // The order is deliberate. The tools' own texts come first, then the engine's messages under the
  // engine's own context, and the framing texts last. Broad frames such as "%1: %2", which fit
  // almost any message containing a colon, are therefore only tried once nothing more specific has
  // matched, as the framing list's comment requires.
  static const i18n::MessagePatterns patterns{
      {kContext, kToolMessages},
      {i18n::kEngineMessagesContext, i18n::EngineMessages()},
      {kContext, kFramingMessages}};
  return patterns;
}

}  // namespace

// Takes a message that is already formatted in English and returns it in the locale's language.
// Patterns() has to find the source text it was built from, such as "the option %1 is given more
// than once." for "the option --key is given more than once.". The callback then supplies the
// translation of each source text in its context.
std::string Message(const std::string& english) {
  // When no translation is in use, the English text is returned unchanged. The patterns are then
  // never built and no QString conversion takes place.
  if (!Translating()) return english;
  // fromStdString reads the std::string as UTF-8, and toStdString converts the result back to
  // UTF-8. The message therefore has to be UTF-8 on the way in, and the caller gets UTF-8 back.
  return Patterns()
      .Translate(QString::fromStdString(english),
                 [](const char* context, const char* source) {
                   // Translate from cli_translation.h returns a std::string, which is converted to
                   // a QString so the pattern matcher can fill in the translated text.
                   return QString::fromStdString(Translate(context, source));
                 })
      .toStdString();
}

}  // namespace ts::cli
