// The virtual PDF printer, the printer selection rules and job abort, without CUPS (the
// real queues are exercised by tests/print).
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <map>

#include "platform/gdi/gui.h"
#include "platform/print/printer.h"

namespace ts::print {
namespace {

class PrintTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gdi::EnsureGuiApplication(); }
};

// A printer system whose printers are virtual PDF printers with given resolutions.
class FakeSystem : public PrinterSystem {
 public:
  std::vector<PrinterEntry> entries;
  std::map<std::string, int32_t> dpi;
  std::vector<std::string> opened;
  std::vector<PrinterEntry> List() override { return entries; }
  std::unique_ptr<Printer> Open(const std::string& name) override {
    opened.push_back(name);
    return MakePdfPrinter("", dpi[name]);
  }
};

TEST_F(PrintTest, VirtualPdfPrinterIsA4WithoutPhysicalOffsets) {
  struct Case {
    int32_t dpi;
    bool landscape;
    PageSize page;
  } cases[] = {{600, false, {4961, 7016}}, {600, true, {7016, 4961}},
               {300, false, {2480, 3508}}, {1200, true, {14032, 9921}}};
  for (const Case& k : cases) {
    auto p = MakePdfPrinter("", k.dpi);
    p->SetLandscape(k.landscape);
    SCOPED_TRACE(k.dpi);
    EXPECT_EQ(p->DpiX(), k.dpi);
    EXPECT_EQ(p->DpiY(), k.dpi);
    EXPECT_EQ(p->PhysicalOffsetX(), 0);
    EXPECT_EQ(p->PhysicalOffsetY(), 0);
    EXPECT_EQ(p->Landscape(), k.landscape);
    ASSERT_TRUE(p->PhysicalPageSize().has_value());
    EXPECT_NEAR(p->PhysicalPageSize()->Width, k.page.Width, 1);
    EXPECT_NEAR(p->PhysicalPageSize()->Height, k.page.Height, 1);
  }
  EXPECT_THROW(MakePdfPrinter("", 0), PrintError);
}

TEST_F(PrintTest, VirtualPdfPrinterWritesOnePdfPerJobAndNothingWhenAborted) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("out.pdf").toStdString();
  auto p = MakePdfPrinter(path, 300);
  {
    auto job = p->Begin("aborted");
    job->Canvas().TextOut(100, 100, QStringLiteral("x"));
  }  // destroyed without End
  EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
  auto job = p->Begin("kept");
  job->Canvas().TextOut(100, 100, QStringLiteral("x"));
  job->End();
  QFile f(QString::fromStdString(path));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.read(5) == "%PDF-");
}

TEST_F(PrintTest, WithoutAnyPrinterTheCurrentOneMeasuresButCannotPrint) {
  FakeSystem none;
  PrinterSelection sel(none);
  Printer& p = sel.Current();
  EXPECT_EQ(p.DpiX(), kDefaultPdfDpi);
  try {
    p.Begin("x");
    FAIL() << "a job started without a printer";
  } catch (const PrintError& e) {
    EXPECT_STREQ(e.what(), "No printer is installed.");
  }
}

TEST_F(PrintTest, SelectionStartsAtTheDefaultAndMatchesNamesWithoutCase) {
  FakeSystem sys;
  sys.entries = {{"Office", false}, {"Counter-2", true}};
  sys.dpi = {{"Office", 300}, {"Counter-2", 600}};
  PrinterSelection sel(sys);
  EXPECT_EQ(sel.Current().DpiX(), 600);  // the default printer
  EXPECT_TRUE(sel.SelectByName("oFFICE"));
  EXPECT_EQ(sel.Current().DpiX(), 300);
  EXPECT_FALSE(sel.SelectByName("Office 2"));
  EXPECT_FALSE(sel.SelectByName(""));
  EXPECT_EQ(sel.Current().DpiX(), 300);  // an unknown name keeps the current printer
  EXPECT_EQ(sys.opened, (std::vector<std::string>{"Counter-2", "Office"}));
}

}  // namespace
}  // namespace ts::print
