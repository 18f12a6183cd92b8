// pagina layout, render, print, calibrate, printers: layout and printing of templates through
// the render layer. Each command sets values with --set ID=VALUE (UTF-8, repeatable).
#include <QImage>
#include <QString>
#include <cstdio>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/text.h"
#include "platform/gdi/gui.h"
#include "platform/print/printer.h"
#include "render/draw.h"
#include "render/layout.h"
#include "render/print_job.h"
#include "render/printer_setup.h"
#include "template/template_file.h"
#include "tools/pagina/commands.h"
#include "tools/pagina/json.h"

namespace {

using pagina::TTemplate;
using pagina_tool::CommandFailure;
using pagina_tool::JsonWriter;
using pagina_tool::kExitDamaged;
using pagina_tool::kExitFailed;
using pagina_tool::kExitOk;
using pagina_tool::ParsedArgs;
using pagina_tool::RegisterCommand;
using pagina_tool::UsageError;

struct Assignment {
  std::string id;     // UTF-8
  std::string value;  // UTF-8
};

// Takes every "--set ID=VALUE" (or --set=ID=VALUE) out of `args`.
std::vector<Assignment> TakeAssignments(std::vector<std::string>& args) {
  std::vector<Assignment> out;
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
    out.push_back({text.substr(0, eq), text.substr(eq + 1)});
  }
  args = rest;
  return out;
}

double Millimetres(const ParsedArgs& a, const std::string& option) {
  if (!a.Has(option)) return 0;
  const auto v = ts::ParseNumber(a.Get(option));
  if (!v) throw UsageError(option + " needs a number of millimetres.");
  return *v;
}

int32_t Dpi(const ParsedArgs& a) {
  const auto v = ts::ParseInt32(a.Get("--dpi", std::to_string(ts::print::kDefaultPdfDpi)));
  if (!v || *v < 1 || *v > 9600) throw UsageError("--dpi needs a resolution from 1 to 9600.");
  return *v;
}

// Fails unless a printer of that name (any letter case) is installed; returns its name.
std::string RequirePrinter(const std::string& name) {
  ts::gdi::EnsureGuiApplication();
  const QString wanted = QString::fromStdString(name);
  for (const auto& e : ts::print::Printers().System().List()) {
    if (QString::fromStdString(e.Name).compare(wanted, Qt::CaseInsensitive) == 0) return e.Name;
  }
  throw CommandFailure(kExitFailed, "Printer \"" + name + "\" is not installed.");
}

// Loads FILE with the layout preparation of a load; damaged files fail with status 3.
void Load(TTemplate& t, const std::string& path, const ParsedArgs& a) {
  try {
    pagina::LoadTemplateFile(t, path, ts::Utf8ToAnsi(a.Get("--key")),
                             pagina::PrepareLayoutAfterLoad);
  } catch (const pagina::TemplateDamagedError& e) {
    throw CommandFailure(kExitDamaged, e.what());
  } catch (const pagina::TemplateFileError& e) {
    throw CommandFailure(kExitFailed, e.what());
  }
}

// Sets each value on the first area with that identifier and lays out every area that has
// a value. Returns the outcome per area (in area order).
std::vector<pagina::LayoutOutcome> SetAndLayOut(TTemplate& t, const std::vector<Assignment>& set) {
  for (const Assignment& s : set) {
    const ts::AnsiString id = ts::Utf8ToAnsi(s.id);
    pagina::TArea* area = nullptr;
    for (auto& a : t.Areas) {
      if (a->ID == id) {
        area = a.get();
        break;
      }
    }
    if (area == nullptr) throw UsageError("The template has no area \"" + s.id + "\".");
    area->Value = ts::Utf8ToAnsi(s.value);
  }
  std::vector<pagina::LayoutOutcome> outcomes;
  for (auto& a : t.Areas) outcomes.push_back(pagina::LayoutArea(&t, *a));
  return outcomes;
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
  const ParsedArgs a(args, {"--key", "--dpi", "--printer"});
  a.ExpectPositional(1, 1, "one template file");
  if (a.Has("--dpi") == a.Has("--printer")) throw UsageError("Give either --dpi N or --printer NAME.");
  std::string printer;
  if (a.Has("--dpi")) {
    ts::print::Printers().Use(ts::print::MakePdfPrinter("", Dpi(a)));
  } else {
    printer = RequirePrinter(a.Get("--printer"));
    ts::print::Printers().SelectByName(printer);
  }
  TTemplate t;
  Load(t, a.Positional()[0], a);
  const auto outcomes = SetAndLayOut(t, set);
  std::printf("%s\n", LayoutJson(t, outcomes).c_str());
  return kExitOk;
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
  TTemplate t;
  Load(t, a.Positional()[0], a);
  SetAndLayOut(t, set);
  // Without --size: the form at 96 pixels per inch, as the design view shows it at 100 %.
  auto [w, h] = a.Has("--size") ? SizeOption(a.Get("--size"))
                                : std::pair{std::max(1, pagina::MmToPixels(96, t.Width)),
                                            std::max(1, pagina::MmToPixels(96, t.Height))};
  ts::gdi::Bitmap view(w, h);
  pagina::DrawTemplate(view, t, true, false, true, t.IsDrawBack);
  if (!view.Image().save(QString::fromStdString(png), "PNG")) {
    throw CommandFailure(kExitFailed, "Cannot write " + png + ".");
  }
  std::printf("%s\n", png.c_str());
  return kExitOk;
}

pagina::TxAlign AlignOption(const ParsedArgs& a) {
  const std::string v = a.Get("--align", "left");
  if (v == "left") return pagina::alLeft;
  if (v == "right") return pagina::alRight;
  if (v == "center") return pagina::alCenter;
  throw UsageError("--align needs left, right or center.");
}

// Chooses the printer of a print or calibrate command; returns the name to set up with
// (empty for the virtual PDF printer, which becomes the current printer).
std::string ChoosePrinter(const ParsedArgs& a) {
  if (a.Has("--pdf") == a.Has("--printer")) throw UsageError("Give either --printer NAME or --pdf OUT.");
  if (a.Has("--pdf")) {
    ts::print::Printers().Use(ts::print::MakePdfPrinter(a.Get("--pdf"), Dpi(a)));
    return std::string();
  }
  return RequirePrinter(a.Get("--printer"));
}

// Runs a print; printing failures exit 1 with their message.
template <typename F>
int Printing(const ParsedArgs& a, F print) {
  try {
    print();
  } catch (const ts::print::PrintError& e) {
    throw CommandFailure(kExitFailed, e.what());
  }
  if (a.Has("--pdf")) {
    std::printf("%s\n", a.Get("--pdf").c_str());
  } else {
    std::printf("printed on %s\n", ts::print::Printers().Current().Name().c_str());
  }
  return kExitOk;
}

int RunPrint(const std::vector<std::string>& argsIn) {
  std::vector<std::string> args = argsIn;
  const auto set = TakeAssignments(args);
  const ParsedArgs a(args, {"--key", "--printer", "--pdf", "--dpi", "--offset-h", "--offset-v", "--align"},
                     {"--landscape"});
  a.ExpectPositional(1, 1, "one template file");
  const std::string printer = ChoosePrinter(a);
  const double h = Millimetres(a, "--offset-h");
  const double v = Millimetres(a, "--offset-v");
  const pagina::TxAlign align = AlignOption(a);
  return Printing(a, [&] {
    if (!printer.empty()) ts::print::Printers().SelectByName(printer);
    TTemplate t;
    Load(t, a.Positional()[0], a);
    SetAndLayOut(t, set);
    pagina::PrintTemplate(&t, ts::Utf8ToAnsi(printer), a.Has("--landscape"), align, h, v);
  });
}

int RunCalibrate(const std::vector<std::string>& args) {
  const ParsedArgs a(args, {"--printer", "--pdf", "--dpi", "--offset-h", "--offset-v"}, {"--landscape"});
  a.ExpectPositional(0, 0, "no file");
  const std::string printer = ChoosePrinter(a);
  const double h = Millimetres(a, "--offset-h");
  const double v = Millimetres(a, "--offset-v");
  return Printing(a, [&] {
    pagina::PrintCalibrationPage(ts::Utf8ToAnsi(printer), a.Has("--landscape"), h, v);
  });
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
  try {
    for (const auto& e : list) {
      auto p = ts::print::Printers().System().Open(e.Name);
      std::printf("%s%s: %dx%d dpi, physical offsets %d,%d px (%.2f, %.2f mm)\n", e.Name.c_str(),
                  e.IsDefault ? " (default)" : "", p->DpiX(), p->DpiY(), p->PhysicalOffsetX(),
                  p->PhysicalOffsetY(), p->PhysicalOffsetX() * 25.4 / std::max(1, p->DpiX()),
                  p->PhysicalOffsetY() * 25.4 / std::max(1, p->DpiY()));
    }
  } catch (const ts::print::PrintError& e) {
    throw CommandFailure(kExitFailed, e.what());
  }
  return kExitOk;
}

const char* const kSetHelp = "--set ID=VALUE gives the area ID its value (UTF-8); repeat it for more areas.\n";

[[maybe_unused]] const bool registered =
    RegisterCommand({"layout", "FILE [--key KEY] (--dpi N | --printer NAME) --set ID=VALUE ...",
                     std::string("Lays the template's areas out at the printer's resolution (--dpi N: the\n"
                                 "virtual A4 printer at N dpi) and prints {\"areas\": [{id, fontheight, lines,\n"
                                 "overflow}]}; overflow is true when nothing fit down to 2 mm.\n") + kSetHelp,
                     RunLayout}) &&
    RegisterCommand({"render", "FILE [--key KEY] --set ID=VALUE ... --png OUT [--size WxH]",
                     std::string("Draws the template as the design view shows it (values, and the background\n"
                                 "when isdrawback) into a PNG; without --size at 96 pixels per inch.\n") + kSetHelp,
                     RunRender}) &&
    RegisterCommand({"print",
                     "FILE [--key KEY] --set ID=VALUE ... (--printer NAME | --pdf OUT [--dpi N]) "
                     "[--offset-h MM] [--offset-v MM] [--landscape] [--align left|right|center]",
                     std::string("Prints one copy of the filled template on a printer, or with --pdf on the\n"
                                 "virtual printer (A4, zero physical offsets, 600 dpi unless --dpi) into OUT.\n"
                                 "A positive --offset-h moves the print left, a positive --offset-v up;\n"
                                 "--align places the form on a landscape page.\n") + kSetHelp,
                     RunPrint}) &&
    RegisterCommand({"calibrate",
                     "(--printer NAME | --pdf OUT [--dpi N]) [--offset-h MM] [--offset-v MM] [--landscape]",
                     "Prints the calibration page: two millimetre rulers whose distances from the\n"
                     "paper's edges are the offsets to enter.\n",
                     RunCalibrate}) &&
    RegisterCommand({"printers", "",
                     "Lists the installed printers with their resolution and physical offsets.\n",
                     RunPrinters});

}  // namespace
