// pagina pack, unpack, dump and resave: template files without any drawing.
#include <cctype>
#include <cstdio>
#include <span>

#include "common/file_replace.h"
#include "template/Unit_Des.h"
#include "template/template_file.h"
#include "template/template_xml.h"
#include "tools/pagina/commands.h"
#include "tools/translation/cli_translation.h"
#include "platform/com/json.h"

namespace pagina_tool {

namespace {

using pagina::TTemplate;
using JsonWriter = ts::com::json::Writer;

// Returns a view of the string's own bytes, not a copy, so it is only usable while the string it
// was made from still exists.
std::span<const uint8_t> AsBytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Keys arrive as UTF-8 on the command line; the engine's keys are code page 936 bytes.
std::string KeyOption(const ParsedArgs& a) { return ts::Utf8ToAnsi(a.Get("--key")); }

// Builds a template file from the raw XML and JPEG files. Only the XML is enciphered; the JPEG
// bytes go into the container as read. The key comes from --key when given, otherwise from
// SaveKeyInForce().
int RunPack(const std::vector<std::string>& args) {
  const ParsedArgs a(args, {"--xml", "--picture", "-o", "--key"});
  // Zero to zero positional arguments, so any argument that is not one of the four options is
  // rejected; the text describes what was expected instead.
  a.ExpectPositional(0, 0, "no arguments besides the options");
  const std::string xml = ReadFileBytes(a.Require("--xml"));
  const std::string jpeg = ReadFileBytes(a.Require("--picture"));
  const std::string out = a.Require("-o");
  pagina::TTemplateContainer c;
  // The marker and the key are chosen together, so the marker written into the file tells a reader
  // which key the XML was enciphered with.
  const pagina::TemplateSaveKey key =
      a.Has("--key") ? pagina::TemplateSaveKey{pagina::kCallerKeyMarker, KeyOption(a)}
                     : pagina::SaveKeyInForce();
  c.Marker = key.Marker;
  // DES-enciphers the XML with the key that matches the marker set just above.
  c.CipherXml = pagina::DesEncryptString(xml, key.Key);
  c.Jpeg.assign(jpeg.begin(), jpeg.end());
  try {
    const std::vector<uint8_t> bytes = pagina::BuildTemplateContainer(c);
    // OUT is replaced as a whole, so a failed write leaves the old file in place rather than a
    // partial template.
    ts::ReplaceFileContents(out, {reinterpret_cast<const char*>(bytes.data()), bytes.size()},
                            "the template file");
  } catch (const ts::FileReplaceError& e) {
    // A file that cannot be written becomes exit status 1, the same status as a file that cannot
    // be read.
    throw CommandFailure(kExitFailed, e.what());
  }
  return kExitOk;
}

// The blocks of the template file `path`; a file whose header is no template file's is named
// as such, as the commands that load a template name it.
pagina::TTemplateContainer ReadContainer(const std::string& path) {
  try {
    // Called only for its header check; its result is unused. A file with a wrong header therefore
    // fails here with the same error the loading commands give.
    pagina::ReadTemplateMarker(path);
    // The temporary string from ReadFileBytes lives until the end of this full expression, so the
    // byte view stays valid for the whole parse.
    return pagina::ParseTemplateContainer(AsBytes(ReadFileBytes(path)));
  } catch (const pagina::TemplateFileError& e) {
    throw CommandFailure(kExitFailed, AboutFile(path, e.what()));
  }
}

// Writes the XML and, if asked, the picture before judging the decipher result, so damaged or
// wrongly keyed output still reaches the user.
int RunUnpack(const std::vector<std::string>& args) {
  const ParsedArgs a(args, {"--key", "--xml", "--picture"});
  a.ExpectPositional(1, 1, "one template file");
  const pagina::TTemplateContainer c = ReadContainer(a.Positional()[0]);
  const pagina::DecipheredXml xml = pagina::DecipherTemplateXml(c, KeyOption(a));
  // Writes the XML when deciphering reported no problem, or when it produced text despite a
  // problem (a wrong key). It skips the write only when there is no text and a problem, meaning
  // nothing was deciphered.
  if (xml.Problem.empty() || !xml.Text.empty()) {
    // XML goes to --xml OUT, or to standard output ("-") when neither --xml nor --picture is
    // given. With only --picture, no XML is written.
    if (a.Has("--xml") || !a.Has("--picture"))
      WriteFileBytes(a.Get("--xml", "-"), xml.Text + "\r\n");
  }
  // The picture is written whatever the XML outcome, before either failure below is raised.
  if (a.Has("--picture"))
    WriteFileBytes(a.Get("--picture"),
                   std::string_view(reinterpret_cast<const char*>(c.Jpeg.data()), c.Jpeg.size()));
  // The condition guarantees Problem is non-empty, so size() - 1 cannot underflow. substr drops
  // the problem's last character, so the key hint can follow it in the same sentence.
  if (xml.Text.empty() && !xml.Problem.empty()) {
    // An own-key file and no key to try: nothing was deciphered.
    throw CommandFailure(
        kExitFailed, xml.Problem.substr(0, xml.Problem.size() - 1) + "; give it with --key KEY.");
  }
  // A wrong key deciphers into noise: say so rather than hand it over as a template.
  if (!xml.Problem.empty()) {
    // Exit status 3 (damaged), unlike the status 1 above: here text was produced and written.
    throw CommandFailure(kExitDamaged, xml.Problem + " The deciphered text was still written.");
  }
  return kExitOk;
}

// Any area type other than the two named ones prints as "text".
const char* TypeWord(pagina::TxAreaType t) {
  return t == pagina::atMultiLineText ? "multilinetext"
         : t == pagina::atSplitText   ? "splittext"
                                      : "text";
}

// Any alignment other than right or center prints as "left".
const char* AlignWord(pagina::TxAlign a) {
  return a == pagina::alRight ? "right" : a == pagina::alCenter ? "center" : "left";
}

// Every string field is converted from code page 936 to UTF-8 for the JSON. "picture" is the JPEG
// block's byte count, not its bytes, and each area's "fontsize" is its MaxFontSize. The key order
// follows the dump command's help text.
std::string TemplateJson(const TTemplate& t) {
  JsonWriter j;
  j.BeginObject();
  j.Key("id").String(ts::AnsiToUtf8(t.ID));
  j.Key("desc").String(ts::AnsiToUtf8(t.Desc));
  j.Key("width").Number(t.Width);
  j.Key("height").Number(t.Height);
  j.Key("fontname").String(ts::AnsiToUtf8(t.FontName));
  j.Key("fontsize").Integer(t.FontSize);
  j.Key("file").String(ts::AnsiToUtf8(t.File));
  j.Key("isdrawback").Bool(t.IsDrawBack);
  j.Key("isprintback").Bool(t.IsPrintBack);
  j.Key("picture").Integer(static_cast<long long>(t.Picture.JpegBytes().size()));
  j.Key("areas").BeginArray();
  // Areas are reached through pointers and are written in the template's own order.
  for (const auto& a : t.Areas) {
    j.BeginObject();
    j.Key("id").String(ts::AnsiToUtf8(a->ID));
    j.Key("desc").String(ts::AnsiToUtf8(a->Desc));
    j.Key("type").String(TypeWord(a->AreaType));
    j.Key("align").String(AlignWord(a->Align));
    j.Key("left").Number(a->Left);
    j.Key("top").Number(a->Top);
    j.Key("width").Number(a->Width);
    j.Key("height").Number(a->Height);
    j.Key("autowrap").Bool(a->IsAutoWrap);
    j.Key("splitcount").Integer(a->SplitCount);
    j.Key("wordsperline").Integer(a->WordsPerLine);
    j.Key("linecount").Integer(a->LineCount);
    j.Key("isprint").Bool(a->IsPrint);
    j.Key("fontname").String(ts::AnsiToUtf8(a->FontName));
    j.Key("fontsize").Integer(a->MaxFontSize);
    j.EndObject();
  }
  j.EndArray();
  j.EndObject();
  return j.Text();
}

// Loads through the engine. Returns kExitOk, or kExitDamaged after printing the reason
// (the template then holds what was read); an unreadable file throws CommandFailure.
int LoadThroughEngine(TTemplate& t, const std::string& path, const std::string& key,
                      const char* command) {
  // TemplateDamagedError is caught first. If it also derives from TemplateFileError, it is still
  // reported as damaged rather than as an unreadable file.
  try {
    pagina::LoadTemplateFile(t, path, key);
    return kExitOk;
  } catch (const pagina::TemplateDamagedError& e) {
    // Prints the reason and returns instead of throwing, so the caller can still use what was read
    // into t.
    std::fprintf(stderr, "pagina %s: %s\n", command,
                 ts::cli::Message(AboutFile(path, e.what())).c_str());
    return kExitDamaged;
  } catch (const pagina::TemplateFileError& e) {
    throw CommandFailure(kExitFailed, AboutFile(path, e.what()));
  }
}

int RunDump(const std::vector<std::string>& args) {
  const ParsedArgs a(args, {"--key"});
  a.ExpectPositional(1, 1, "one template file");
  TTemplate t;
  const int status = LoadThroughEngine(t, a.Positional()[0], KeyOption(a), "dump");
  // The JSON is printed even when status is kExitDamaged, so a damaged file still shows what was
  // read. The reason has already gone to stderr.
  std::printf("%s\n", TemplateJson(t).c_str());
  return status;
}

// Loads IN and saves it to OUT, passing the same --key value to both the load and the save.
int RunResave(const std::vector<std::string>& args) {
  const ParsedArgs a(args, {"--key"});
  a.ExpectPositional(2, 2, "an input and an output file");
  TTemplate t;
  // A damaged or wrongly keyed input is never saved, because saving would write a template missing
  // whatever failed to load.
  if (LoadThroughEngine(t, a.Positional()[0], KeyOption(a), "resave") != kExitOk) {
    std::fprintf(stderr,
                 "pagina resave: nothing was written, so no part of the template is lost.\n");
    return kExitDamaged;
  }
  try {
    pagina::SaveTemplateFile(t, a.Positional()[1], KeyOption(a));
  } catch (const pagina::TemplateFileError& e) {
    // A save failure becomes exit status 1. Its message is passed on as is, without the file-name
    // wrapping used for load errors.
    throw CommandFailure(kExitFailed, e.what());
  }
  return kExitOk;
}

// The variable exists only so that the four registrations run during static initialization; it is
// never read. The && chain registers the commands in order and stops at the first RegisterCommand
// that returns false. Each entry holds a name, a usage line, a help text and its handler.
[[maybe_unused]] const bool registered =
    RegisterCommand(
        {"pack", "--xml FILE --picture JPEG -o OUT [--key KEY]",
         "Builds a template file from an XML text and a JPEG picture, both stored as\n"
         "given. Without --key the XML is enciphered with the built-in key (key marker\n"
         "123434) or, where $PAGINA_TEMPLATE_KEY sets a site key, with that key (key\n"
         "marker 1234123); with --key it is enciphered with KEY (key marker 1234123).\n"
         "OUT is replaced as a\n"
         "whole. Exit status 0 when written, 1 when a file cannot be read or written.",
         RunPack}) &&
    RegisterCommand(
        {"unpack", "FILE [--key KEY] [--xml OUT] [--picture OUT]",
         "Writes the deciphered XML text of a template file to OUT (\"-\" or no --xml\n"
         "and no --picture: the standard output) and the picture's JPEG bytes to the\n"
         "--picture OUT. A file with key marker 1234123 needs --key or the site key\n"
         "($PAGINA_TEMPLATE_KEY) it was saved with. Exit status 0\n"
         "when written; 3 when the deciphered text is not a readable template (a wrong\n"
         "key or a damaged file; it is still written); 1 when the file cannot be read\n"
         "or its header is wrong.",
         RunUnpack}) &&
    RegisterCommand(
        {"dump", "FILE [--key KEY]",
         "Loads a template file through the engine and prints it as one JSON object:\n"
         "id desc width height fontname fontsize file isdrawback isprintback picture\n"
         "(the JPEG block's byte count) and areas, each with id desc type align left\n"
         "top width height autowrap splitcount wordsperline linecount isprint fontname\n"
         "fontsize. Exit status 0 when the file was read whole; 3 when it is damaged or\n"
         "the key is wrong (what was read is still printed); 1 when it cannot be\n"
         "opened or is shorter than its header says.",
         RunDump}) &&
    RegisterCommand(
        {"resave", "IN OUT [--key KEY]",
         "Loads IN through the engine and saves it to OUT (key marker 123434 and the\n"
         "built-in key, or 1234123 and the site key where $PAGINA_TEMPLATE_KEY is set;\n"
         "the picture's bytes unchanged). OUT is replaced as a\n"
         "whole, or not at all. Exit status 0 when saved; 3 when IN is damaged or the\n"
         "key is wrong (nothing is written); 1 when a file cannot be read or written.",
         RunResave});

}  // namespace

}  // namespace pagina_tool
