// pagina-sample: writes the project's sample cheque template (a drawn background picture and
// a cheque-like set of areas with Chinese descriptions) for demos, tests and benchmarks.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "template/sample_template.h"
#include "template/template_file.h"
#include "template/template_xml.h"
#include "tools/pagina/commands.h"

namespace {

constexpr const char* kProgram = "pagina-sample";

constexpr const char* kHelp =
    "Usage: pagina-sample -o OUT [--xml XML] [--picture JPEG] [--width PX] [--height PX]\n"
    "                     [--grain N] [--quality Q]\n\n"
    "Writes the sample cheque template (240 x 80 mm, eight areas) to OUT with the default\n"
    "template key; --xml and --picture also write its XML text and its JPEG picture. The\n"
    "picture is drawn at PX x PX pixels (1920 x 640) with noise of strength N (0..255, 0)\n"
    "at JPEG quality Q (90); more pixels and grain make a larger picture.\n"
    "--version prints the version.\n";

// Parses the options, draws the sample JPEG from the numeric options, builds the template around
// it and saves it to -o. It then writes the optional XML text and the raw picture bytes from that
// same template object.
int Run(const std::vector<std::string>& args) {
  using namespace pagina_tool;
  const ParsedArgs a(args,
                     {"-o", "--xml", "--picture", "--width", "--height", "--grain", "--quality"});
  a.ExpectPositional(0, 0, "no arguments besides the options");
  // Reads an optional integer option. If it is absent the fallback is used. The narrowing to int
  // cannot lose anything, because every range given here lies within int.
  auto number = [&](const char* option, int fallback, int min, int max) {
    return static_cast<int>(a.Integer(option, min, max, fallback));
  };
  // Each fallback here is the value shown in parentheses in kHelp, so the two must be changed
  // together.
  const int width = number("--width", 1920, 16, 20000);
  const int height = number("--height", 640, 16, 20000);
  const int grain = number("--grain", 0, 0, 255);
  const int quality = number("--quality", 90, 1, 100);
  const std::string out = a.Require("-o");
  const pagina::TTemplate t =
      pagina::SampleChequeTemplate(pagina::SampleChequeJpeg(width, height, grain, quality));
  pagina::SaveTemplateFile(t, out);
  if (a.Has("--xml")) WriteFileBytes(a.Get("--xml"), pagina::WriteTemplateXmlText(t));
  if (a.Has("--picture")) {
    // The picture's bytes are viewed as chars only so that WriteFileBytes can take them as a
    // string_view; they are written unchanged.
    const auto& jpeg = t.Picture.JpegBytes();
    WriteFileBytes(a.Get("--picture"),
                   std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size()));
  }
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // --help and --version are answered before any option parsing; a value here is the exit status
  // to return.
  if (const std::optional<int> done = ts::cli::HandleHelpAndVersion(kProgram, kHelp, args)) {
    return *done;
  }
  try {
    return Run(args);
  } catch (const pagina_tool::UsageError& e) {
    return ts::cli::UsageFailure(kProgram, e.what(), kHelp);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", kProgram, e.what());
    return pagina_tool::kExitFailed;
  }
}
