// The message table of the upgrade dialogs: 31 messages in each of 25 languages, the choice of
// language (one choice for the whole program: the last one wins) and the formatting of
// messages with %s, %d, %.2d and %.1f. Texts are held as UTF-8; the AnsiString forms convert
// to code page 936 (characters it lacks become '?').
// Threading: the chosen language is process-wide state for the user-interface thread; the
// pure functions (FormatText, LanguageForLanguageId, MessageBlockStart) are safe anywhere.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/codepage.h"
#include "updater/upSeams.h"

namespace ts::updater {

inline constexpr int kLanguageCount = 25;
inline constexpr int kMessagesPerLanguage = 31;
// The string shared by every language (shown in the wizard's engraved label).
inline constexpr int kSharedStringId = 40999;
inline constexpr std::string_view kSharedString = "Upgrader";

// The table itself, [ordinal - 1][message], in the order of TupUpgraderLanguage.
extern const char* const kMessageTable[kLanguageCount][kMessagesPerLanguage];

// The primary language identifier of each language (ordinal 1..25); 0 for wlAuto.
uint16_t PrimaryLanguageId(TupUpgraderLanguage language);

// The language that a system language identifier (primary in the low 10 bits, sublanguage
// above) chooses: Portuguese (Brazil) and Chinese (PRC) by their sublanguage, otherwise the
// first language with that primary identifier, otherwise English.
TupUpgraderLanguage LanguageForLanguageId(uint16_t languageId);

// The number of the first string of a language's block: 41000 + 50 x (ordinal - 1).
// wlAuto has no block of its own and gives the English block.
int MessageBlockStart(TupUpgraderLanguage language);

// Chooses the language of every later lookup. wlAuto takes the system's default language.
void SetMessageLanguage(TupUpgraderLanguage language);
// The language in use (never wlAuto), and the value last assigned (possibly wlAuto).
TupUpgraderLanguage MessageLanguage();
TupUpgraderLanguage AssignedMessageLanguage();

// A string by its number: kSharedStringId, or a message of any language's block. Unknown
// numbers give "".
std::string LoadResourceString(int id);

// Message n (0..30) of the chosen language in UTF-8; "" for any other n.
std::string LoadMessageUtf8(int n);
// Message n formatted with args (see FormatText); text arguments are code page 936.
std::string FormatMessageUtf8(int n, std::span<const MessageArg> args);
// The same in code page 936.
AnsiString LoadMessage(int n);
AnsiString FormatMessage(int n, std::span<const MessageArg> args);

// The notes of the installation's safeguards, which the message table does not have: the
// failed installation and the restore that could not be finished. They come in English,
// Chinese Simplified and Chinese Traditional; every other language gets English.
enum class SafeguardText {
  kCaption,                 // the caption of both notes
  kInstallFailed,           // followed by what failed
  kRestored,                // the previous installation is back
  kRestoreAtNextStart,      // the restore is finished by the next start
  kBackupKeptAt,            // followed by the path of the backup archive
  kUnfinishedRestore,       // followed by why the restore could not be finished
  kUnfinishedRestoreAdvice  // what the user is to do then
};
inline constexpr int kSafeguardTextCount = 7;
inline constexpr int kSafeguardLanguageCount = 3;  // English, Simplified, Traditional
extern const char* const kSafeguardTable[kSafeguardLanguageCount][kSafeguardTextCount];

// A safeguard text in the chosen language (UTF-8).
std::string SafeguardTextUtf8(SafeguardText text);
// The note after a failed installation: what failed, whether the previous installation is
// back (or comes back at the next start) and where the backup archive lies.
std::string InstallFailedNoteUtf8(std::string_view what, bool restored, std::string_view archive);
// The note when an installation cut short earlier cannot be restored now, with the reason.
std::string UnfinishedRestoreNoteUtf8(std::string_view why);

// Formats a UTF-8 text: %s puts in a text argument (converted from code page 936 to UTF-8),
// %d an integer, %.Nd an integer with at least N digits, %.Nf a real with N decimals ("."
// separator whatever the locale), %% a percent sign. Arguments are taken in order; a number
// given where text is wanted is written in decimal and the reverse is converted; a specifier
// without an argument left is copied as it stands. Never throws on any input.
std::string FormatText(std::string_view format, std::span<const MessageArg> args);

// The format specifiers of a text in order, e.g. {"%d", "%.2d", "%.2d"} (for checking that
// every translation takes the same arguments as the English text).
std::vector<std::string> FormatSpecifiers(std::string_view format);

}  // namespace ts::updater
