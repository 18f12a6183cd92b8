// pagina layout, render, print, proof, calibrate, printers: layout and printing of templates
// through the render layer. Each command sets values with --set ID=VALUE (UTF-8, repeatable);
// print also takes a table of bills (--csv). Printing commands take the printer's saved
// calibration profile unless the command line gives the values.
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <QString>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/bill_profile.h"
#include "common/codepage.h"
#include "common/file_replace.h"
#include "common/text.h"
#include "platform/gdi/gui.h"
#include "platform/print/printer.h"
#include "render/batch.h"
#include "render/calibration_profile.h"
#include "render/draw.h"
#include "render/glyph_coverage.h"
#include "render/layout.h"
#include "render/print_job.h"
#include "render/print_pages.h"
#include "render/printer_setup.h"
#include "template/template_file.h"
#include "tools/pagina/cheque.h"
#include "tools/pagina/commands.h"
#include "tools/translation/cli_translation.h"
#include "platform/com/json.h"

namespace {

using pagina::TTemplate;
using pagina_tool::CommandFailure;
using JsonWriter = ts::com::json::Writer;
using pagina_tool::kExitDamaged;
using pagina_tool::kExitFailed;
using pagina_tool::kExitOk;
using pagina_tool::kExitRefused;
using pagina_tool::ParsedArgs;
using pagina_tool::RegisterCommand;
using pagina_tool::UsageError;

// Takes every "--set ID=VALUE" (or --set=ID=VALUE) out of `args`.
pagina::BillValues TakeAssignments(std::vector<std::string>& args) {
  pagina::BillValues out;
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string text;
    if (args[i] == "--set") {
      if (i + 1 >= args.size()) throw UsageError("--set needs ID=VALUE.");
      text = args[++i];
    } else if (args[i].rfind("--set=", 0) == 0) {
      text = args[i].substr(6);
    } else {
      rest.push_back(args[i]);
      continue;
    }
    const size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0) {
      throw UsageError("--set needs ID=VALUE, not \"" + text + "\".");
    }
    out.emplace_back(text.substr(0, eq), text.substr(eq + 1));
  }
  args = rest;
  return out;
}

// The largest correction offset the command line takes, in millimetres either way: the same
// limit as a saved profile's, more than any paper a bill printer takes.
constexpr double kMaxOffsetMm = pagina::kMaxOffsetMm;

// A number of millimetres in [min, max] for `option`; 0 when it was not given.
double Millimetres(const ParsedArgs& a, const std::string& option, double min, double max) {
  return a.Number(option, min, max, 0);
}

// Fails, naming the file, when the PDF file `path` cannot be made: before anything is laid
// out or printed, so that no work is lost on a typo in the folder.
void CheckPdfOutput(const std::string& path) {
  namespace fs = std::filesystem;
  if (path.empty()) throw UsageError("--pdf needs the name of the PDF file to write.");
  std::error_code ec;
  if (fs::is_directory(path, ec))
    throw CommandFailure(kExitFailed, "Cannot write " + path + ": it is a folder.");
  const fs::path parent =
      fs::path(path).has_parent_path() ? fs::path(path).parent_path() : fs::path(".");
  if (!fs::is_directory(parent, ec)) {
    throw CommandFailure(kExitFailed, "Cannot write " + path + ": the folder " + parent.string() +
                                          " does not exist.");
  }
  if (::access(parent.c_str(), W_OK) != 0) {
    throw CommandFailure(
        kExitFailed,
        "Cannot write " + path + ": no permission to write in the folder " + parent.string() + ".");
  }
}

// A print's failure as the command's; a failure of the PDF file names the file.
CommandFailure PrintFailure(const ParsedArgs& a, const ts::print::PrintError& e) {
  const std::string message = e.what();
  if (a.Has("--pdf") && message.find(a.Get("--pdf")) == std::string::npos) {
    return CommandFailure(kExitFailed, "Cannot write " + a.Get("--pdf") + ": " + message);
  }
  return CommandFailure(kExitFailed, message);
}

int32_t Dpi(const ParsedArgs& a) {
  return static_cast<int32_t>(a.Integer("--dpi", 1, 9600, ts::print::kDefaultPdfDpi));
}

// Fails unless a printer of that name (any letter case) is installed; returns its name.
std::string RequirePrinter(const std::string& name) {
  ts::gdi::EnsureGuiApplication();
  if (auto listed = ts::print::Printers().ListedName(name)) return *listed;
  throw CommandFailure(kExitFailed, "Printer \"" + name + "\" is not installed.");
}

// Loads FILE with the layout preparation of a load; damaged files fail with status 3.
void Load(TTemplate& t, const std::string& path, const ParsedArgs& a) {
  try {
    pagina::LoadTemplateFile(t, path, ts::Utf8ToAnsi(a.Get("--key")),
                             pagina::PrepareLayoutAfterLoad);
  } catch (const pagina::TemplateDamagedError& e) {
    throw CommandFailure(kExitDamaged, pagina_tool::AboutFile(path, e.what()));
  } catch (const pagina::TemplateFileError& e) {
    throw CommandFailure(kExitFailed, pagina_tool::AboutFile(path, e.what()));
  }
}

// Sets each value on the first area with that identifier and lays out every area. Returns
// the outcome per area (in area order). An unknown identifier is a wrong command line.
std::vector<pagina::LayoutOutcome> SetAndLayOut(TTemplate& t, const pagina::BillValues& set) {
  try {
    return pagina::FillBill(t, set);
  } catch (const pagina::BatchError& e) {
    throw UsageError(e.what());
  }
}

std::string LayoutJson(const TTemplate& t, const std::vector<pagina::LayoutOutcome>& outcomes) {
  JsonWriter j;
  j.BeginObject().Key("areas").BeginArray();
  for (size_t i = 0; i < t.Areas.size(); ++i) {
    const pagina::TArea& a = *t.Areas[i];
    j.BeginObject();
    j.Key("id").String(ts::AnsiToUtf8(a.ID));
    j.Key("fontheight").Integer(a.FontHeight);
    j.Key("lines").BeginArray();
    for (const auto& line : a.Lines) j.String(ts::AnsiToUtf8(line));
    j.EndArray();
    j.Key("overflow").Bool(outcomes[i] == pagina::LayoutOutcome::Overflow);
    j.EndObject();
  }
  j.EndArray().EndObject();
  return j.Text();
}

int RunLayout(const std::vector<std::string>& argsIn) {
  std::vector<std::string> args = argsIn;
  const auto set = TakeAssignments(args);
  const auto cheque = pagina_tool::TakeChequeOptions(args, pagina_tool::ChequeUse::kDerive);
  const ParsedArgs a(args, {"--key", "--dpi", "--printer"});
  a.ExpectPositional(1, 1, "one template file");
  if (a.Has("--dpi") == a.Has("--printer"))
    throw UsageError("Give either --dpi N or --printer NAME.");
  std::string printer;
  if (a.Has("--dpi")) {
    ts::print::Printers().Use(ts::print::MakePdfPrinter("", Dpi(a)));
  } else {
    printer = RequirePrinter(a.Get("--printer"));
    ts::print::Printers().SelectByName(printer);
  }
  TTemplate t;
  Load(t, a.Positional()[0], a);
  const pagina_tool::ChequeRules rules(cheque, a.Positional()[0], "layout",
                                       pagina_tool::ChequeUse::kDerive);
  const auto outcomes = SetAndLayOut(t, rules.Prepare(t, set, nullptr).front().Values);
  std::printf("%s\n", LayoutJson(t, outcomes).c_str());
  return kExitOk;
}

// Writes `image` as the PNG file `path`, whole or not at all (an existing file stays as it
// was when the disk is full).
void SavePng(const QImage& image, const std::string& path) {
  if (path.empty()) throw UsageError("--png needs the name of the PNG file to write.");
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) throw CommandFailure(kExitFailed, "Cannot write " + path + ".");
  try {
    ts::ReplaceFileContents(path, std::string_view(bytes.constData(), bytes.size()),
                            "the PNG file");
  } catch (const ts::FileReplaceError& e) {
    throw CommandFailure(kExitFailed, e.what());
  }
}

// "WxH" in pixels.
std::pair<int32_t, int32_t> SizeOption(const std::string& text) {
  const size_t x = text.find('x');
  const auto w = x == std::string::npos ? std::nullopt : ts::ParseInt32(text.substr(0, x));
  const auto h = x == std::string::npos ? std::nullopt : ts::ParseInt32(text.substr(x + 1));
  if (!w || !h || *w < 1 || *h < 1 || *w > 20000 || *h > 20000) {
    throw UsageError("--size needs WIDTHxHEIGHT in pixels (1 to 20000 each).");
  }
  return {*w, *h};
}

int RunRender(const std::vector<std::string>& argsIn) {
  std::vector<std::string> args = argsIn;
  const auto set = TakeAssignments(args);
  const ParsedArgs a(args, {"--key", "--png", "--size"});
  a.ExpectPositional(1, 1, "one template file");
  const std::string png = a.Require("--png");
  const std::optional<std::pair<int32_t, int32_t>> size =
      a.Has("--size") ? std::optional(SizeOption(a.Get("--size"))) : std::nullopt;
  TTemplate t;
  Load(t, a.Positional()[0], a);
  SetAndLayOut(t, set);
  // Without --size: the form at 96 pixels per inch, as the design view shows it at 100 %.
  auto [w, h] = size ? *size
                     : std::pair{std::max(1, pagina::MmToPixels(96, t.Width)),
                                 std::max(1, pagina::MmToPixels(96, t.Height))};
  ts::gdi::Bitmap view(w, h);
  pagina::DrawTemplate(view, t, true, false, true, t.IsDrawBack);
  SavePng(view.Image(), png);
  std::printf("%s\n", png.c_str());
  return kExitOk;
}

// The placement of --align; without it the one the template keeps (`kept`), else left.
pagina::TxAlign AlignOption(const ParsedArgs& a, const ts::PrintSettings& kept = {}) {
  if (!a.Has("--align") && kept.Placement) return static_cast<pagina::TxAlign>(*kept.Placement);
  const std::optional<ts::FormPlacement> v = ts::ParseFormPlacement(a.Get("--align", "left"));
  if (!v || a.Get("--align") == "centre") throw UsageError("--align needs left, right or center.");
  return static_cast<pagina::TxAlign>(*v);
}
static_assert(static_cast<int>(ts::FormPlacement::Right) == pagina::alRight &&
              static_cast<int>(ts::FormPlacement::Center) == pagina::alCenter);

// The orientation of --landscape or --portrait; without either the one the template keeps,
// else portrait.
bool Landscape(const ParsedArgs& a, const ts::PrintSettings& kept = {}) {
  if (a.Has("--landscape") && a.Has("--portrait"))
    throw UsageError("Give either --landscape or --portrait.");
  if (a.Has("--landscape") || a.Has("--portrait")) return a.Has("--landscape");
  return kept.Landscape.value_or(false);
}

// The print settings kept in the bill profile beside the template `path` (none when it has
// no profile); a profile that cannot be read fails (status 1).
ts::PrintSettings KeptPrintSettings(const std::string& path) {
  try {
    if (auto profile = ts::LoadBillProfile(ts::BillProfilePath(path))) return profile->Print;
  } catch (const ts::BillProfileError& e) {
    throw CommandFailure(kExitFailed, e.what());
  }
  return {};
}

// Chooses the printer of a print or calibrate command; returns the name to set up with
// (empty for the virtual PDF printer, which becomes the current printer). Without --printer
// and --pdf, the printer the template keeps (`kept`, from the profile `profileFile`).
std::string ChoosePrinter(const ParsedArgs& a, const ts::PrintSettings& kept = {},
                          const std::string& profileFile = {}) {
  if (a.Has("--pdf") && a.Has("--printer"))
    throw UsageError("Give either --printer NAME or --pdf OUT.");
  if (a.Has("--pdf")) {
    const int32_t dpi = Dpi(a);
    CheckPdfOutput(a.Get("--pdf"));
    ts::print::Printers().Use(ts::print::MakePdfPrinter(a.Get("--pdf"), dpi));
    return std::string();
  }
  if (a.Has("--printer")) return RequirePrinter(a.Get("--printer"));
  if (kept.Printer.empty()) {
    throw UsageError(
        "Give either --printer NAME or --pdf OUT (or keep a printer in the template's bill "
        "profile).");
  }
  try {
    return RequirePrinter(kept.Printer);
  } catch (const CommandFailure& e) {
    throw CommandFailure(kExitFailed, "The bill profile " + profileFile + " keeps printer \"" +
                                          kept.Printer + "\", which is not installed.");
  }
}

// The profile file of this user, or an empty path when there is no configuration folder
// (neither XDG_CONFIG_HOME nor HOME): then no profile is saved.
std::string ProfilePath() {
  try {
    return pagina::DefaultProfilePath();
  } catch (const pagina::ProfileError&) {
    return std::string();
  }
}

// The correction saved for printer `name`, if any; a profile file that cannot be read fails.
std::optional<pagina::PrintCorrection> SavedCorrection(const std::string& name,
                                                       const std::string& path) {
  if (name.empty() || path.empty()) return std::nullopt;
  try {
    return pagina::ProfileStore(path).Find(name);
  } catch (const pagina::ProfileError& e) {
    throw CommandFailure(kExitFailed, e.what());
  }
}

// "offset-h 2.50 mm, offset-v -1.00 mm, scale-x 1.00000, scale-y 1.00000"
std::string CorrectionText(const pagina::PrintCorrection& c) {
  char text[160];
  std::snprintf(text, sizeof text, "offset-h %.2f mm, offset-v %.2f mm, scale-x %.5f, scale-y %.5f",
                c.OffsetHmm, c.OffsetVmm, c.ScaleX, c.ScaleY);
  return text;
}

// A correction and where its values came from, in words.
struct ChosenCorrection {
  pagina::PrintCorrection Values;
  std::string Source;
};

// The correction of a print: the saved profile of `profileName` (none when empty or not
// saved; when `required`, a profile that is not saved is an error), each value that the
// command line gives replacing the saved one.
ChosenCorrection Correction(const ParsedArgs& a, const std::string& profileName,
                            bool required = false) {
  const std::string path = ProfilePath();
  const std::optional<pagina::PrintCorrection> saved = SavedCorrection(profileName, path);
  if (required && !saved) {
    throw CommandFailure(kExitFailed, "no calibration profile is saved for printer \"" +
                                          profileName + "\"" + (path.empty() ? "" : " in " + path) +
                                          ".");
  }
  pagina::PrintCorrection c = saved.value_or(pagina::PrintCorrection{});
  if (a.Has("--offset-h")) c.OffsetHmm = Millimetres(a, "--offset-h", -kMaxOffsetMm, kMaxOffsetMm);
  if (a.Has("--offset-v")) c.OffsetVmm = Millimetres(a, "--offset-v", -kMaxOffsetMm, kMaxOffsetMm);
  c.ScaleX = a.Number("--scale-x", pagina::kMinScale, pagina::kMaxScale, c.ScaleX);
  c.ScaleY = a.Number("--scale-y", pagina::kMinScale, pagina::kMaxScale, c.ScaleY);
  const bool given =
      a.Has("--offset-h") || a.Has("--offset-v") || a.Has("--scale-x") || a.Has("--scale-y");
  const std::string printer = "printer \"" + profileName + "\"";
  std::string source;
  if (saved) {
    source =
        "the calibration saved for " + printer + (given ? ", with the command line's values" : "");
  } else if (given) {
    source = "the command line";
  } else {
    source = profileName.empty() ? "no calibration" : "no calibration is saved for " + printer;
  }
  return {c, source};
}

// Runs a print; printing failures exit 1 with their message.
template <typename F>
int Printing(const ParsedArgs& a, F print) {
  try {
    print();
  } catch (const ts::print::PrintError& e) {
    throw PrintFailure(a, e);
  }
  if (a.Has("--pdf")) {
    std::printf("%s\n", a.Get("--pdf").c_str());
  } else {
    std::printf("%s\n",
                ts::cli::Message("printed on " + ts::print::Printers().Current().Name()).c_str());
  }
  return kExitOk;
}

// What the checks of one bill found, with the bill's row in the batch file (0: no batch).
struct Finding {
  size_t row;
  pagina::AreaCheck check;
};

std::string Where(const Finding& f) {
  return (f.row > 0 ? "row " + std::to_string(f.row) + ", area \"" : "area \"") + f.check.AreaId +
         "\"";
}

std::string CodePoints(const std::vector<char32_t>& chars) {
  std::string out;
  for (size_t i = 0; i < chars.size(); ++i) {
    out += (i == 0                  ? ""
            : i + 1 == chars.size() ? " and "
                                    : ", ") +
           pagina::CodePointName(chars[i]).toStdString();
  }
  return out;
}

// A value as the messages quote it: control characters, which would garble the message, are
// shown as their code points in angle brackets ("1234<U+0000>56").
std::string Quoted(const std::string& value) {
  std::string out = "\"";
  for (const char32_t c : QString::fromStdString(value).toUcs4()) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      out += "<" + pagina::CodePointName(c).toStdString() + ">";
    } else {
      out += QString::fromUcs4(&c, 1).toStdString();
    }
  }
  return out + "\"";
}

// Reports the findings on stderr: characters that would not print stop the print (status 4),
// overflowing areas are warnings, or stop it too with --strict.
void Report(const std::vector<Finding>& findings, bool strict) {
  size_t unprintable = 0, overflowing = 0;
  for (const Finding& f : findings) {
    const std::string value = Quoted(f.check.Value);
    const std::string where = Where(f) + ": " + value;
    const auto say = [](const std::string& english) {
      std::fprintf(stderr, "pagina print: %s\n", ts::cli::Message(english).c_str());
    };
    if (!f.check.NoGlyph.empty()) {
      say(where + " has " + CodePoints(f.check.NoGlyph) + ", which no installed font can draw.");
    }
    if (!f.check.NotInCodePage.empty()) {
      say(where + " has " + CodePoints(f.check.NotInCodePage) +
          ", which code page 936 cannot hold.");
    }
    if (!f.check.Control.empty()) {
      say(where + " has " + CodePoints(f.check.Control) +
          (f.check.Control.size() == 1 ? ", a control character that would print as nothing."
                                       : ", control characters that would print as nothing."));
    }
    if (f.check.MoreThanCells) {
      say(where + " needs " + std::to_string(f.check.Characters) + " cells but the area has " +
          std::to_string(f.check.Cells) + "; its first characters would not print.");
    } else if (f.check.Overflow) {
      say((strict ? "" : "warning: ") + where +
          " does not fit even at 2 mm; only what fits is printed.");
    }
    unprintable += f.check.Unprintable() ? 1 : 0;
    overflowing += f.check.Overflow && !f.check.MoreThanCells ? 1 : 0;
  }
  if (unprintable > 0) {
    throw CommandFailure(kExitRefused,
                         std::to_string(unprintable) +
                             (unprintable == 1 ? " value has" : " values have") +
                             " characters that would not print; nothing was printed.");
  }
  if (strict && overflowing > 0) {
    throw CommandFailure(kExitRefused, std::to_string(overflowing) +
                                           (overflowing == 1 ? " value overflows its area"
                                                             : " values overflow their areas") +
                                           " and --strict is given; nothing was printed.");
  }
}

// The batch file of --csv, read and checked against the template's identifiers; a bad file
// fails with status 1, naming the row and column.
pagina::BillTable ReadBatch(const std::string& path, const TTemplate& t,
                            const pagina_tool::ChequeRules& rules) {
  try {
    pagina::BillTable table = pagina::ParseBillCsv(pagina_tool::ReadFileBytes(path));
    pagina::CheckBillIds(table, t, rules.Sources());
    return table;
  } catch (const pagina::BatchError& e) {
    throw CommandFailure(kExitFailed, path + ": " + e.what());
  }
}

// Checks every bill as it will print, the template's stored values restored before each;
// leaves them restored.
std::vector<Finding> CheckBills(TTemplate& t, const std::vector<pagina_tool::PreparedBill>& bills) {
  std::vector<ts::AnsiString> stored;
  for (const auto& area : t.Areas) stored.push_back(area->Value);
  std::vector<Finding> findings;
  for (const auto& bill : bills) {
    for (auto& check : pagina::FillAndCheckBill(t, bill.Values))
      findings.push_back({bill.Row, std::move(check)});
    for (size_t i = 0; i < stored.size(); ++i) t.Areas[i]->Value = stored[i];
  }
  return findings;
}

int RunPrint(const std::vector<std::string>& argsIn) {
  std::vector<std::string> args = argsIn;
  const auto set = TakeAssignments(args);
  const auto cheque = pagina_tool::TakeChequeOptions(args, pagina_tool::ChequeUse::kPrint);
  const ParsedArgs a(args,
                     {"--key", "--printer", "--pdf", "--dpi", "--offset-h", "--offset-v",
                      "--scale-x", "--scale-y", "--align", "--csv"},
                     {"--landscape", "--portrait", "--strict"});
  a.ExpectPositional(1, 1, "one template file");
  const pagina_tool::ChequeRules rules(cheque, a.Positional()[0], "print",
                                       pagina_tool::ChequeUse::kPrint);  // before any printer
  const ts::PrintSettings& kept = rules.KeptPrintSettings();
  const std::string printer = ChoosePrinter(a, kept, rules.ProfileFile());
  const ChosenCorrection chosen = Correction(a, printer);
  const pagina::PrintCorrection& correction = chosen.Values;
  const pagina::TxAlign align = AlignOption(a, kept);
  const bool landscape = Landscape(a, kept);
  size_t bills = 1;
  const int status = Printing(a, [&] {
    if (!printer.empty()) ts::print::Printers().SelectByName(printer);
    TTemplate t;
    Load(t, a.Positional()[0], a);
    std::optional<pagina::BillTable> table;
    if (a.Has("--csv")) table = ReadBatch(a.Get("--csv"), t, rules);
    std::vector<Finding> findings;
    std::vector<pagina_tool::PreparedBill> prepared;
    try {
      prepared = rules.Prepare(t, set, table ? &*table : nullptr);
      findings = CheckBills(t, prepared);
    } catch (const pagina::BatchError& e) {
      throw UsageError(e.what());  // a --set identifier; those of the batch file are checked
    }
    Report(findings, a.Has("--strict"));
    SetAndLayOut(t, pagina_tool::AreaValuesOnly(t, set));
    const auto pages = rules.Pages(prepared);
    bills = pages.size();
    pagina::PrintBillPages(t, pages, ts::Utf8ToAnsi(printer), landscape, align, correction);
  });
  std::fprintf(
      stderr, "pagina print: %s\n",
      ts::cli::Message("correction " + CorrectionText(correction) + " (" + chosen.Source + ").")
          .c_str());
  if (a.Has("--csv") || bills > 1) {
    std::fprintf(
        stderr, "pagina print: %s\n",
        ts::cli::Message(std::to_string(bills) +
                         (bills == 1 ? " bill printed as one job." : " bills printed as one job."))
            .c_str());
  }
  return status;
}

// Reads one number of millimetres from `min` to `max` typed on standard input after
// `prompt`; nothing when the line is empty and `optional`. Asks again after a line that is
// not such a number; fails at the end of the input.
std::optional<double> AskMillimetres(const char* prompt, double min, double max, bool optional) {
  for (;;) {
    std::printf("%s", ts::cli::Message(prompt).c_str());
    std::fflush(stdout);
    std::string line;
    if (!std::getline(std::cin, line)) {
      std::printf("\n");
      throw CommandFailure(kExitFailed,
                           "The input ended before the distances were given; nothing was saved.");
    }
    if (optional && line.find_first_not_of(" \t\r") == std::string::npos) return std::nullopt;
    const auto v = ts::ParseNumber(line);
    if (v && std::isfinite(*v) && *v >= min && *v <= max) return v;
    char range[96];
    std::snprintf(range, sizeof range, "Please type a number of millimetres from %g to %g.", min,
                  max);
    std::printf("%s\n", ts::cli::Message(range).c_str());
  }
}

// The distances read off the calibration page: from --left/--top (and --ruler-h/--ruler-v),
// or typed on standard input.
pagina::CalibrationReading Reading(const ParsedArgs& a) {
  pagina::CalibrationReading r;
  if (a.Has("--left")) {
    // The calibration checks the distances and lengths against the page it printed.
    r.LeftMm = Millimetres(a, "--left", -kMaxOffsetMm, kMaxOffsetMm);
    r.TopMm = Millimetres(a, "--top", -kMaxOffsetMm, kMaxOffsetMm);
    if (a.Has("--ruler-h")) r.HorizontalRulerMm = Millimetres(a, "--ruler-h", 0, kMaxOffsetMm);
    if (a.Has("--ruler-v")) r.VerticalRulerMm = Millimetres(a, "--ruler-v", 0, kMaxOffsetMm);
    return r;
  }
  using pagina::kHorizontalRulerMm, pagina::kVerticalRulerMm;
  std::printf("%s\n", ts::cli::Message("Measure on the printed page, in millimetres:").c_str());
  r.LeftMm = *AskMillimetres("  the vertical line's distance from the paper's left edge: ", -100,
                             500, false);
  r.TopMm = *AskMillimetres("  the horizontal line's distance from the paper's top edge: ", -100,
                            500, false);
  r.HorizontalRulerMm =
      AskMillimetres("  the length of the horizontal ruler, 200 mm when exact (Enter to skip): ",
                     kHorizontalRulerMm / 2, kHorizontalRulerMm * 2, true);
  r.VerticalRulerMm =
      AskMillimetres("  the length of the vertical ruler, 80 mm when exact (Enter to skip): ",
                     kVerticalRulerMm / 2, kVerticalRulerMm * 2, true);
  return r;
}

// Turns the reading into the printer's new correction and saves it.
void SaveCalibration(const std::string& printer, const pagina::PrintCorrection& printedWith,
                     const pagina::CalibrationReading& reading) {
  pagina::PrintCorrection c;
  try {
    c = pagina::ComputeCalibration(printedWith, reading);
  } catch (const std::invalid_argument& e) {
    throw UsageError(e.what());
  }
  try {
    const pagina::ProfileStore store(pagina::DefaultProfilePath());
    store.Save(printer, c);
    std::printf("%s\n", ts::cli::Message(printer + ": " + CorrectionText(c) + " (saved in " +
                                         store.Path() + ")")
                            .c_str());
  } catch (const pagina::ProfileError& e) {
    throw CommandFailure(kExitFailed, e.what());
  }
}

int RunCalibrate(const std::vector<std::string>& args) {
  const ParsedArgs a(args,
                     {"--printer", "--pdf", "--dpi", "--offset-h", "--offset-v", "--scale-x",
                      "--scale-y", "--left", "--top", "--ruler-h", "--ruler-v", "--key", "--align"},
                     {"--landscape", "--portrait", "--save"});
  a.ExpectPositional(0, 1, "at most one template file");
  if (a.Positional().empty() && a.Has("--landscape") && a.Get("--align", "right") != "right") {
    throw UsageError(
        "--align places the calibration page where the bills of a template go: give the "
        "template file (pagina calibrate FILE --landscape --align ...).");
  }
  const bool typed = a.Has("--left") || a.Has("--top") || a.Has("--ruler-h") || a.Has("--ruler-v");
  if (typed && !a.Has("--save"))
    throw UsageError("--left, --top, --ruler-h and --ruler-v go with --save.");
  if (typed && !(a.Has("--left") && a.Has("--top")))
    throw UsageError("--save needs both --left MM and --top MM.");
  if (a.Has("--save") && a.Has("--pdf")) {
    throw UsageError("--save needs --printer NAME: calibration profiles are kept per printer.");
  }
  // With a template, its kept print settings stand where the command line is silent.
  const std::string file = a.Positional().empty() ? std::string() : a.Positional()[0];
  const ts::PrintSettings kept = file.empty() ? ts::PrintSettings{} : KeptPrintSettings(file);
  const std::string printer = ChoosePrinter(a, kept, ts::BillProfilePath(file));
  const bool landscape = Landscape(a, kept);
  const pagina::PrintCorrection correction = Correction(a, printer).Values;
  if (typed) {
    // The page was printed before, with the correction in force now.
    SaveCalibration(printer, correction, Reading(a));
    return kExitOk;
  }
  // With a template the page goes where its bills go: the placement moves it as it moves
  // the form, so its lines lie 10 mm inside the bill's paper.
  std::optional<pagina::CalibratedForm> form;
  if (!file.empty()) {
    const pagina::TxAlign align = AlignOption(a, kept);
    TTemplate t;
    Load(t, file, a);
    form = pagina::CalibratedForm{align, t.Width, t.Height};
  }
  const int status = Printing(a, [&] {
    pagina::PrintCalibrationPageCorrected(ts::Utf8ToAnsi(printer), landscape, correction, form);
  });
  if (a.Has("--save")) SaveCalibration(printer, correction, Reading(a));
  return status;
}

int RunProof(const std::vector<std::string>& argsIn) {
  std::vector<std::string> args = argsIn;
  const auto set = TakeAssignments(args);
  const auto cheque = pagina_tool::TakeChequeOptions(args, pagina_tool::ChequeUse::kDerive);
  const ParsedArgs a(args,
                     {"--key", "--pdf", "--png", "--dpi", "--profile", "--offset-h", "--offset-v",
                      "--scale-x", "--scale-y", "--align"},
                     {"--landscape"});
  a.ExpectPositional(1, 1, "one template file");
  if (!a.Has("--pdf") && !a.Has("--png"))
    throw UsageError("Give --pdf OUT or --png OUT (or both).");
  const pagina::PrintCorrection correction =
      Correction(a, a.Get("--profile"), a.Has("--profile")).Values;
  const pagina::TxAlign align = AlignOption(a);
  const int32_t dpi = a.Has("--dpi") ? Dpi(a) : (a.Has("--png") ? 150 : ts::print::kDefaultPdfDpi);
  if (a.Has("--pdf")) CheckPdfOutput(a.Get("--pdf"));
  ts::gdi::EnsureGuiApplication();
  ts::print::Printers().Use(ts::print::MakePdfPrinter(a.Get("--pdf"), dpi));
  TTemplate t;
  Load(t, a.Positional()[0], a);
  const pagina_tool::ChequeRules rules(cheque, a.Positional()[0], "proof",
                                       pagina_tool::ChequeUse::kDerive);
  SetAndLayOut(t, rules.Prepare(t, set, nullptr).front().Values);
  try {
    if (a.Has("--png")) {
      const QImage page = pagina::ProofImage(t, "", a.Has("--landscape"), align, correction);
      SavePng(page, a.Get("--png"));
      std::printf("%s\n", a.Get("--png").c_str());
    }
    if (a.Has("--pdf")) {
      pagina::PrintProof(t, "", a.Has("--landscape"), align, correction);
      std::printf("%s\n", a.Get("--pdf").c_str());
    }
  } catch (const ts::print::PrintError& e) {
    throw PrintFailure(a, e);
  } catch (const std::bad_alloc&) {
    throw CommandFailure(kExitFailed, "The page is too large at " + std::to_string(dpi) +
                                          " dpi; give a lower --dpi.");
  }
  return kExitOk;
}

int RunPrinters(const std::vector<std::string>& args) {
  const ParsedArgs a(args, {});
  a.ExpectPositional(0, 0, "no argument");
  ts::gdi::EnsureGuiApplication();
  const auto list = ts::print::Printers().System().List();
  if (list.empty()) {
    std::printf("No printer is installed.\n");
    return kExitOk;
  }
  const std::string path = ProfilePath();
  try {
    for (const auto& e : list) {
      auto p = ts::print::Printers().System().Open(e.Name);
      std::printf("%s%s: %dx%d dpi, physical offsets %d,%d px (%.2f, %.2f mm)\n", e.Name.c_str(),
                  e.IsDefault ? " (default)" : "", p->DpiX(), p->DpiY(), p->PhysicalOffsetX(),
                  p->PhysicalOffsetY(), p->PhysicalOffsetX() * 25.4 / std::max(1, p->DpiX()),
                  p->PhysicalOffsetY() * 25.4 / std::max(1, p->DpiY()));
      const std::optional<pagina::PrintCorrection> saved = SavedCorrection(e.Name, path);
      std::printf("  calibration: %s\n", saved ? CorrectionText(*saved).c_str() : "none saved");
    }
  } catch (const ts::print::PrintError& e) {
    throw CommandFailure(kExitFailed, e.what());
  }
  return kExitOk;
}

const char* const kSetHelp =
    "--set ID=VALUE gives the area ID its value (UTF-8); repeat it for more areas.\n";
const char* const kCorrectionHelp =
    "A positive --offset-h moves the print left, a positive --offset-v up (millimetres,\n"
    "-1000 to 1000);\n"
    "--scale-x and --scale-y (0.5 to 2) stretch the form about its top-left corner.\n";
const char* const kKeptHelp =
    "Where the command line gives no printer (--printer, --pdf), orientation (--landscape,\n"
    "--portrait) or placement (--align), those kept in the template's bill profile apply\n"
    "(pagina bill-profile FILE --printer NAME ...; the designer keeps them when it prints).\n";
const char* const kProfileHelp =
    "With --printer NAME the printer's calibration profile "
    "($XDG_CONFIG_HOME/pagina/printers.json,\n"
    "saved by 'pagina calibrate --save') gives the offsets and scales the command line does not.\n";

[[maybe_unused]] const bool registered =
    RegisterCommand(
        {"layout", "FILE [--key KEY] (--dpi N | --printer NAME) --set ID=VALUE ...",
         std::string(
             "Lays the template's areas out at the printer's resolution (--dpi N: the\n"
             "virtual A4 printer at N dpi) and prints {\"areas\": [{id, fontheight, lines,\n"
             "overflow}]}; overflow is true when nothing fit down to 2 mm.\n") +
             kSetHelp + pagina_tool::kDeriveHelp,
         RunLayout}) &&
    RegisterCommand(
        {"render", "FILE [--key KEY] --set ID=VALUE ... --png OUT [--size WxH]",
         std::string("Draws the template as the design view shows it (values, and the background\n"
                     "when isdrawback) into a PNG; without --size at 96 pixels per inch.\n") +
             kSetHelp,
         RunRender}) &&
    RegisterCommand(
        {"print",
         "FILE [--key KEY] [--set ID=VALUE ...] [--csv VALUES.csv] [--printer NAME | --pdf OUT "
         "[--dpi N]] [--offset-h MM] [--offset-v MM] [--scale-x F] [--scale-y F] "
         "[--landscape|--portrait] "
         "[--align left|right|center] [--strict] [--derive TARGET=KIND:SOURCE ...] "
         "[--password TARGET:ACCOUNT,SERVICE,DATE,CHECKNO,AMOUNT --port N] [--rows A-B,C] "
         "[--copies N] "
         "[--bill-profile FILE]",
         std::string(
             "Prints the filled template on a printer, or with --pdf on the virtual printer\n"
             "(A4, zero physical offsets, 600 dpi unless --dpi) into OUT. --csv prints one\n"
             "page per row of VALUES.csv (header row: area identifiers; UTF-8 or GB18030)\n"
             "as one job, each row over the --set values.\n") +
             kCorrectionHelp + kProfileHelp + "--align places the form on a landscape page.\n" +
             kKeptHelp +
             "Before printing, every value is checked: a character that no installed font can\n"
             "draw, that code page 936 lacks, or a control character (a NUL, line break, tab,\n"
             "...) stops the print (status 4), naming the area, value and code point; an area "
             "whose value does not fit even at 2 mm is a warning on stderr,\n"
             "and stops the print with --strict (status 4).\n" +
             kSetHelp + pagina_tool::kDeriveHelp + pagina_tool::kPrintChequeHelp,
         RunPrint}) &&
    RegisterCommand(
        {"proof",
         "FILE [--key KEY] --set ID=VALUE ... (--pdf OUT | --png OUT) [--dpi N] [--profile NAME] "
         "[--offset-h MM] [--offset-v MM] [--scale-x F] [--scale-y F] [--landscape] "
         "[--align left|right|center]",
         std::string(
             "Draws the filled template over its background picture with every area's frame\n"
             "(gray dashes: areas that are not printed) on an A4 page at paper size, with\n"
             "the offsets applied: a PDF (600 dpi unless --dpi) or a PNG (150 dpi unless\n"
             "--dpi). --profile NAME takes printer NAME's saved calibration profile (which\n"
             "must exist).\n") +
             kCorrectionHelp + kSetHelp + pagina_tool::kDeriveHelp,
         RunProof}) &&
    RegisterCommand(
        {"calibrate",
         "[FILE [--key KEY]] [--printer NAME | --pdf OUT [--dpi N]] [--offset-h MM] "
         "[--offset-v MM] [--scale-x F] [--scale-y F] [--landscape|--portrait] "
         "[--align left|right|center] "
         "[--save [--left MM --top MM [--ruler-h MM] [--ruler-v MM]]]",
         std::string(
             "Prints the calibration page: a vertical line 10 mm from the form's left edge\n"
             "with an 80 mm ruler, a horizontal one 10 mm below its top with a 200 mm ruler.\n"
             "With the template FILE the page is placed as its bills are: in landscape\n"
             "--align (left unless given, as for print) moves it with the form (left: to the\n"
             "bottom of the page; center: to the right end, centred vertically).\n") +
             kKeptHelp + kCorrectionHelp + kProfileHelp +
             "--save (with --printer) then asks for the lines' distances from the paper's left\n"
             "and top edges and, optionally, the rulers' measured lengths, and saves the\n"
             "correction that puts the form where it belongs as the printer's profile. With\n"
             "--left and --top (and --ruler-h, --ruler-v) nothing is printed: the distances\n"
             "are those of a page printed with the correction in force now.\n",
         RunCalibrate}) &&
    RegisterCommand(
        {"printers", "",
         "Lists the installed printers with their resolution and physical offsets, and\n"
         "the calibration saved for each ('pagina calibrate --save').\n",
         RunPrinters});

}  // namespace
