// Figures of the render layer, printed as `name: value` lines:
//   layout_cheque_ms                 laying out all 40 areas of a cheque at 600 dpi (median)
//   layout_measure_calls_vs_linear   text measurements of that layout relative to trying
//                                    every pixel size (the results are checked identical)
//   print_spool_ms                   printing one filled template with a 2 MB background
//                                    at 600 dpi into the virtual printer's PDF (median)
//   print_spool_bytes_vs_jpeg        size of that PDF relative to the background's JPEG
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gdi/gui.h"
#include "render/layout.h"
#include "render/print_job.h"
#include "render/printer_setup.h"
#include "template/sample_template.h"

namespace {

using namespace pagina;
using Clock = std::chrono::steady_clock;

// A 240 x 80 mm cheque with 40 areas: dates and amounts in split cells, names and
// numbers on single lines, amounts in words and memos on several lines.
TTemplate FortyAreaCheque() {
  TTemplate t;
  t.Width = 240;
  t.Height = 80;
  t.FontName = ts::Utf8ToAnsi("宋体");
  for (int i = 0; i < 40; ++i) {
    auto a = std::make_unique<TArea>();
    a->ID = "a" + std::to_string(i);
    const int col = i % 4, row = i / 4;
    a->Left = 5 + col * 58;
    a->Top = 3 + row * 7.6;
    a->Width = 55;
    a->Height = 7;
    a->FontName = ts::Utf8ToAnsi(i % 3 == 0 ? "宋体" : (i % 3 == 1 ? "Arial" : "黑体"));
    a->MaxFontSize = i % 6;
    a->IsPrint = true;
    switch (i % 5) {
      case 0:
        a->AreaType = atSplitText;
        a->SplitCount = 12;
        break;
      case 1:
        a->AreaType = atText;
        break;
      case 2:
        a->AreaType = atMultiLineText;
        break;
      case 3:
        a->AreaType = atText;
        a->IsAutoWrap = true;
        break;
      case 4:
        a->AreaType = atText;
        a->Align = alRight;
        break;
    }
    t.Areas.push_back(std::move(a));
  }
  return t;
}

// Values of one cheque; `n` makes every cheque's values different.
void FillValues(TTemplate& t, int n) {
  const char* words[] = {"北京某某贸易有限公司", "人民币壹拾贰万叁仟肆佰伍拾陆元整",
                         "货款及运费 freight", "中国工商银行北京分行营业部"};
  for (size_t i = 0; i < t.Areas.size(); ++i) {
    TArea& a = *t.Areas[i];
    const std::string num = std::to_string(100000 + n * 37 + static_cast<int>(i) * 11);
    a.Value = a.AreaType == atSplitText ? num + "." + std::to_string(n % 100)
                                        : ts::Utf8ToAnsi(words[i % 4]) + num;
  }
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void LayoutFigures() {
  TTemplate t = FortyAreaCheque();
  ts::print::Printers().Use(ts::print::MakePdfPrinter("", 600));
  PrepareLayoutBitmap(&t, "");
  ts::gdi::Canvas& canvas = LayoutBitmap()->GetCanvas();

  // Measurements, and the same results, against the stepwise loop.
  int64_t fast = 0, linear = 0;
  bool same = true;
  for (int n = 0; n < 5; ++n) {
    FillValues(t, n);
    for (auto& a : t.Areas) {
      TArea b = *a;
      canvas.ResetMeasureCount();
      LayoutArea(&t, *a);
      fast += canvas.MeasureCount();
      canvas.ResetMeasureCount();
      LayoutAreaStepwise(&t, b);
      linear += canvas.MeasureCount();
      same = same && a->FontHeight == b.FontHeight && a->Lines == b.Lines;
    }
  }

  std::vector<double> ms;
  for (int n = 0; n < 200; ++n) {
    FillValues(t, 1000 + n);  // new values every time
    const auto start = Clock::now();
    for (auto& a : t.Areas) LayoutArea(&t, *a);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::printf("layout_cheque_ms: %.3f\n", Median(ms));
  std::printf("layout_measure_calls_vs_linear: %.4f\n", double(fast) / double(linear));
  std::printf("layout_results_identical: %s\n", same ? "true" : "false");
}

void SpoolFigures() {
  // About 2 MB of JPEG, as SampleChequeJpeg documents.
  std::vector<uint8_t> jpeg = SampleChequeJpeg(3000, 1000, 96, 95);
  TTemplate t = SampleChequeTemplate(jpeg);
  t.IsPrintBack = true;
  QTemporaryDir dir;
  const std::string pdf = dir.filePath("spool.pdf").toStdString();
  ts::print::Printers().Use(ts::print::MakePdfPrinter(pdf, 600));
  PrepareLayoutBitmap(&t, "");
  FillValues(t, 7);
  for (auto& a : t.Areas) LayoutArea(&t, *a);
  std::vector<double> ms;
  for (int n = 0; n < 5; ++n) {
    const auto start = Clock::now();
    PrintTemplate(&t, "", false, alLeft, 0, 0);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  const double bytes = static_cast<double>(QFileInfo(QString::fromStdString(pdf)).size());
  std::printf("print_spool_ms: %.1f\n", Median(ms));
  std::printf("print_spool_bytes_vs_jpeg: %.3f\n", bytes / static_cast<double>(jpeg.size()));
  std::printf("print_background_jpeg_bytes: %zu\n", jpeg.size());
}

}  // namespace

int main() {
  ts::gdi::EnsureGuiApplication();
  LayoutFigures();
  SpoolFigures();
  return 0;
}
