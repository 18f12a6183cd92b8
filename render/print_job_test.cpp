// Printer set-up arithmetic and the print job's placement and failure handling, on a
// printer with chosen device values (the real devices are exercised by tests/print).
#include <gtest/gtest.h>

#include "platform/gdi/gui.h"
#include "render/layout.h"
#include "render/print_job.h"
#include "render/print_pages.h"
#include "render/printer_setup.h"
#include "render/testing/render_testing.h"
#include "template/sample_template.h"

namespace pagina {
namespace {

using testing::AddArea;
using testing::FakePrinter;
using testing::FakePrinterConfig;
using testing::FakePrinterLog;
using testing::MakeTemplate;

class PrintJobTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ts::gdi::EnsureGuiApplication(); }
  void TearDown() override { ts::print::Printers().Reset(ts::print::SystemPrinters()); }
  // Installs a FakePrinter made from cfg as the current printer and returns the log it shares with
  // its jobs, which the test reads after printing.
  std::shared_ptr<FakePrinterLog> Use(FakePrinterConfig cfg) {
    auto log = std::make_shared<FakePrinterLog>();
    ts::print::Printers().Use(std::make_unique<FakePrinter>(cfg, log));
    return log;
  }
};

TEST_F(PrintJobTest, OriginCombinesPhysicalAndCallerOffsets) {
  FakePrinterConfig cfg;
  cfg.offsetX = 100;
  cfg.offsetY = 120;
  Use(cfg);
  // At 600 dpi 2 mm is Round(47.24) = 47 px and -1 mm is Round(-23.62) = -24 px, so the origin is
  // -(100 + 47) = -147 and -(120 - 24) = -96.
  SetupPrinter("", false, 2, -1);
  EXPECT_EQ(PrinterMetrics.OffsetXPx, 47);
  EXPECT_EQ(PrinterMetrics.OffsetYPx, -24);
  EXPECT_EQ(PrinterMetrics.OriginX, -147);
  EXPECT_EQ(PrinterMetrics.OriginY, -96);
}

TEST_F(PrintJobTest, UnknownPageSizeFallsBackToA4At600Dpi) {
  FakePrinterConfig cfg;
  // The printer reports no page size, so A4 at 600 dpi is used; at 300 dpi it still measures 4961
  // x 7016, since the fallback ignores the printer's resolution.
  cfg.page.reset();
  cfg.dpiX = cfg.dpiY = 300;
  Use(cfg);
  SetupPrinter("", false, 0, 0);
  EXPECT_EQ(PrinterMetrics.PageWidth, 4961);
  EXPECT_EQ(PrinterMetrics.PageHeight, 7016);
  SetupPrinter("", true, 0, 0);
  EXPECT_EQ(PrinterMetrics.PageWidth, 7016);
  EXPECT_EQ(PrinterMetrics.PageHeight, 4961);
  EXPECT_TRUE(PrinterMetrics.Landscape);
}

TEST_F(PrintJobTest, PrinterWithoutDeviceModeKeepsItsOrientation) {
  FakePrinterConfig cfg;
  cfg.hasDeviceMode = false;
  Use(cfg);
  // Landscape is asked for, but without a device mode SetupPrinter never calls SetLandscape, so
  // the printer and the page it reports stay portrait.
  SetupPrinter("", true, 0, 0);
  EXPECT_FALSE(CurrentPrinter().Landscape());
  EXPECT_EQ(PrinterMetrics.PageWidth, 4961);  // the page stays portrait
}

TEST_F(PrintJobTest, LandscapePlacementShiftsTheBackgroundAndAreas) {
  TTemplate t = MakeTemplate(200, 90);
  t.IsPrintBack = true;
  std::vector<uint8_t> rgb(30 * 10 * 3, 128);
  t.Picture.SetJpeg(EncodeJpeg(rgb, 30, 10, 80));
  // At 600 dpi the form is 4724 x 2126 px and a landscape page 7016 x 4961 px, so alLeft moves it
  // down 4961 - 2126 = 2835 px, alCenter right 7016 - 4724 = 2292 px and down half of 2835,
  // alRight not at all; in portrait alCenter leaves it in place.
  const int32_t w = MmToPixels(600, 200), h = MmToPixels(600, 90);
  struct Case {
    bool landscape;
    TxAlign align;
    int32_t dx, dy;
  } cases[] = {{true, alLeft, 0, 4961 - h},
               {true, alRight, 0, 0},
               {true, alCenter, 7016 - w, ts::Round((4961 - h) / 2.0L)},
               {false, alCenter, 0, 0}};
  for (const Case& k : cases) {
    FakePrinterConfig cfg;
    cfg.offsetX = 50;
    cfg.offsetY = 70;
    auto log = Use(cfg);
    PrintTemplate(&t, "", k.landscape, k.align, 1, 2);
    ASSERT_EQ(log->images.size(), 1u);
    // 1 mm and 2 mm are 24 and 47 px at 600 dpi, so the expected origin is (-74, -117) before the
    // placement shift.
    const int32_t ox = -(50 + MmToPixels(600, 1)), oy = -(70 + MmToPixels(600, 2));
    EXPECT_EQ(log->images[0], (ts::gdi::Rect{ox + k.dx, oy + k.dy, ox + k.dx + w, oy + k.dy + h}))
        << k.landscape << int(k.align);
    EXPECT_EQ(log->ended, 1);
  }
}

TEST_F(PrintJobTest, AreasPrintOnlyWhenPrintingAndFilledAndBackgroundOnlyWhenAsked) {
  TTemplate t = MakeTemplate(200, 90);
  std::vector<uint8_t> rgb(30 * 10 * 3, 128);
  t.Picture.SetJpeg(EncodeJpeg(rgb, 30, 10, 80));
  AddArea(t, atText, 10, 10, 80, 10, "PRINTED");
  AddArea(t, atText, 10, 30, 80, 10, "HIDDEN").IsPrint = false;
  AddArea(t, atText, 10, 50, 80, 10, "");
  auto log = Use({});
  PrepareLayoutBitmap(&t, "");
  for (auto& a : t.Areas) LayoutArea(&t, *a);
  PrintTemplate(&t, "", false, alLeft, 0, 0);
  // The template has a picture, yet nothing reaches DrawImage because printing the background was
  // not asked for.
  EXPECT_TRUE(log->images.empty());
  const QImage& page = log->lastPage->Image();
  auto inkIn = [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < page.width(); ++x)
        if (page.pixel(x, y) != qRgb(255, 255, 255)) return true;
    return false;
  };
  // The PRINTED area spans 10 to 20 mm, rows 236 to 472 at 600 dpi; with zero offsets page rows
  // and form millimetres line up.
  EXPECT_TRUE(inkIn(MmToPixels(600, 10), MmToPixels(600, 20)));
  // From 28 mm (row 661) down lie only the area with IsPrint false and the one with an empty
  // value, so no ink may appear there.
  EXPECT_FALSE(inkIn(MmToPixels(600, 28), page.height()));
}

TEST_F(PrintJobTest, JobThatFailsMidwayIsAbortedAndTheErrorReachesTheCaller) {
  TTemplate t = MakeTemplate(200, 90);
  t.IsPrintBack = true;
  std::vector<uint8_t> rgb(30 * 10 * 3, 128);
  t.Picture.SetJpeg(EncodeJpeg(rgb, 30, 10, 80));
  struct Case {
    bool failBegin, failDraw, failEnd;
    int begun, aborted;
  } cases[] = {{true, false, false, 0, 0}, {false, true, false, 1, 1}, {false, false, true, 1, 1}};
  for (const Case& k : cases) {
    FakePrinterConfig cfg;
    cfg.failBegin = k.failBegin;
    cfg.failDrawImage = k.failDraw;
    cfg.failEnd = k.failEnd;
    auto log = Use(cfg);
    EXPECT_THROW(PrintTemplate(&t, "", false, alLeft, 0, 0), ts::print::PrintError);
    EXPECT_EQ(log->begun, k.begun);
    EXPECT_EQ(log->aborted, k.aborted);
    EXPECT_EQ(log->ended, 0);
  }
  EXPECT_NO_THROW(PrintTemplate(nullptr, "", false, alLeft, 0, 0));  // nothing to print
}

TEST_F(PrintJobTest, WithoutAnyPrinterInstalledPrintingFailsWithAClearError) {
  struct NoPrinters : ts::print::PrinterSystem {
    std::vector<ts::print::PrinterEntry> List() override { return {}; }
    std::unique_ptr<ts::print::Printer> Open(const std::string&) override {
      // Open throws a different message, so the check below shows that printing reports the empty
      // list instead of trying to open a printer.
      throw ts::print::PrintError("unexpected");
    }
  } none;
  ts::print::Printers().Reset(none);
  TTemplate t = MakeTemplate(200, 90);
  PrepareLayoutBitmap(&t, "");  // layout still has a 600 dpi surface
  EXPECT_EQ(LayoutBitmap()->Width(), MmToPixels(600, 200));
  try {
    PrintCalibrationPage("", false, 0, 0);
    FAIL() << "printed without a printer";
  } catch (const ts::print::PrintError& e) {
    EXPECT_STREQ(e.what(), "No printer is installed.");
  }
}

// The leftmost and topmost inked pixel of an image (x, y), or (-1, -1) on a blank one.
std::pair<int, int> FirstInk(const QImage& img) {
  int x0 = -1, y0 = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, y) != qRgb(255, 255, 255)) {
        // x0 takes the smallest inked column anywhere; y0 keeps the first inked row met.
        if (x0 < 0 || x < x0) x0 = x;
        if (y0 < 0) y0 = y;
      }
  return {x0, y0};
}

TEST_F(PrintJobTest, ScaleCorrectionStretchesTheFormAboutItsCorner) {
  TTemplate t = MakeTemplate(200, 90);
  AddArea(t, atText, 150, 60, 40, 10, "WWW");
  FakePrinterConfig cfg;
  cfg.dpiX = cfg.dpiY = 200;
  cfg.page = ts::print::PageSize{1654, 2339};
  std::pair<int, int> ink[2];
  // Offsets stay zero, so the two passes differ only in scale: once unscaled, once 2% wider and 2%
  // shorter.
  const PrintCorrection corrections[] = {{0, 0, 1, 1}, {0, 0, 1.02, 0.98}};
  for (int i = 0; i < 2; ++i) {
    auto log = Use(cfg);
    PrepareLayoutBitmap(&t, "");
    for (auto& a : t.Areas) LayoutArea(&t, *a);
    PrintTemplatePages(t, "", false, alLeft, corrections[i], 1, [](size_t) {});
    ASSERT_EQ(log->pages.size(), 1u);
    ink[i] = FirstInk(log->pages[0]->Image());
  }
  // 150 mm * 1.02 = 153 mm and 60 mm * 0.98 = 58.8 mm: 3 mm right, 1.2 mm up.
  EXPECT_NEAR(ink[1].first - ink[0].first, MmToPixels(200, 3), 2);
  // At 200 dpi 3 mm is about 24 px and 1.2 mm about 9 px; the 2 px tolerance covers rounding.
  EXPECT_NEAR(ink[0].second - ink[1].second, MmToPixels(200, 1.2), 2);
}

TEST_F(PrintJobTest, ProofShowsBackgroundFramesAndValuesWithTheOffsets) {
  TTemplate t = MakeTemplate(100, 50);
  std::vector<uint8_t> rgb(30 * 10 * 3, 200);  // light gray paper
  t.Picture.SetJpeg(EncodeJpeg(rgb, 30, 10, 90));
  AddArea(t, atText, 10, 10, 40, 10, "");
  AddArea(t, atText, 10, 30, 40, 10, "").IsPrint = false;
  FakePrinterConfig cfg;
  cfg.dpiX = cfg.dpiY = 100;
  cfg.page = ts::print::PageSize{827, 1169};
  Use(cfg);
  // IsPrintBack is never set, yet the proof draws the background, and it frames the non-printing
  // area as well.
  const QImage page = ProofImage(t, "", false, alLeft, {-5, -5, 1, 1});  // 5 mm right and down
  ASSERT_EQ(page.size(), QSize(827, 1169));
  EXPECT_EQ(page.dotsPerMeterX(), 3937);
  const auto at = [&](double xMm, double yMm) {
    return qGray(page.pixel(MmToPixels(100, xMm + 5), MmToPixels(100, yMm + 5)));
  };
  EXPECT_NEAR(at(60, 45), 200, 12);                                           // background
  EXPECT_EQ(qGray(page.pixel(MmToPixels(100, 3), MmToPixels(100, 3))), 255);  // left of the form
  EXPECT_EQ(at(10, 15), 0);    // the printing area's frame, black
  EXPECT_GT(at(11, 30), 100);  // the other's top edge in gray
  EXPECT_LT(at(11, 30), 190);
  // Pixel (400, 800) is about 102 mm across and 203 mm down, far below the form's rows from 5 to
  // 55 mm.
  EXPECT_EQ(qGray(page.pixel(400, 800)), 255);  // below the form: white paper
}

}  // namespace
}  // namespace pagina
