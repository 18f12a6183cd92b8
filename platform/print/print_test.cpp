// The virtual PDF printer, the printer selection rules and job abort, without CUPS (the
// real queues are exercised by tests/print).
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <map>

#include "platform/gdi/gui.h"
#include "platform/print/pdf_jpeg.h"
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

// A minimal PDF laid out as Qt writes one: an image object with an indirect length, the
// length object after it, a classic cross-reference table.
QByteArray QtLikePdf(const QByteArray& imageData) {
  QByteArray pdf = "%PDF-1.4\n";
  std::vector<qsizetype> offsets;
  offsets.push_back(pdf.size());
  pdf += "1 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n/Width 4\n/Height 2\n"
         "/BitsPerComponent 8\n/ColorSpace /DeviceRGB\n/Length 2 0 R\n/Filter /DCTDecode\n>>\n"
         "stream\n" + imageData + "\nendstream\nendobj\n";
  offsets.push_back(pdf.size());
  pdf += "2 0 obj\n" + QByteArray::number(imageData.size()) + "\nendobj\n";
  offsets.push_back(pdf.size());
  pdf += "3 0 obj\n<< /Type /Catalog >>\nendobj\n";
  const qsizetype xref = pdf.size();
  pdf += "xref\n0 4\n0000000000 65535 f \n";
  for (qsizetype o : offsets) pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
  pdf += "trailer\n<<\n/Size 4\n>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  return pdf;
}

// The object offsets a PDF's cross-reference table names, checked against the file.
bool CrossReferencesHold(const QByteArray& pdf) {
  const qsizetype sx = pdf.lastIndexOf("startxref\n");
  const qsizetype xref = pdf.mid(sx + 10).split('\n')[0].toLongLong();
  if (!pdf.mid(xref).startsWith("xref\n0 4\n")) return false;
  for (int n = 1; n < 4; ++n) {
    const qsizetype off = pdf.mid(xref + 9 + 20 * n, 10).toLongLong();
    if (!pdf.mid(off).startsWith(QByteArray::number(n) + " 0 obj")) return false;
  }
  return true;
}

std::vector<uint8_t> FakeJpeg(int components, size_t scanBytes) {
  std::vector<uint8_t> j = {0xFF, 0xD8, 0xFF, 0xC0, 0, static_cast<uint8_t>(8 + 3 * components),
                            8, 0, 2, 0, 4, static_cast<uint8_t>(components)};
  for (int c = 0; c < components; ++c) j.insert(j.end(), {uint8_t(c + 1), 0x11, 0});
  j.insert(j.end(), {0xFF, 0xDA});
  j.insert(j.end(), scanBytes, 0x5A);
  j.insert(j.end(), {0xFF, 0xD9});
  return j;
}

TEST(PdfJpeg, OriginalStreamReplacesQtsCopyAndOffsetsFollow) {
  for (size_t size : {3u, 40u, 5000u}) {
    QByteArray pdf = QtLikePdf(QByteArray(120, 'q'));
    ASSERT_TRUE(CrossReferencesHold(pdf));
    const std::vector<uint8_t> jpeg = FakeJpeg(3, size);
    ASSERT_TRUE(EmbedOriginalJpeg(pdf, 4, 2, jpeg));
    EXPECT_TRUE(pdf.contains(QByteArray(reinterpret_cast<const char*>(jpeg.data()), qsizetype(jpeg.size()))));
    EXPECT_TRUE(pdf.contains("\n2 0 obj\n" + QByteArray::number(qsizetype(jpeg.size())) + "\nendobj"));
    EXPECT_TRUE(CrossReferencesHold(pdf)) << size;
  }
}

TEST(PdfJpeg, StreamsItCannotCarryLeaveThePdfUnchanged) {
  const QByteArray original = QtLikePdf(QByteArray(50, 'q'));
  struct Case {
    const char* what;
    std::vector<uint8_t> jpeg;
    int width;
  } cases[] = {{"grayscale", FakeJpeg(1, 10), 4},
               {"CMYK", FakeJpeg(4, 10), 4},
               {"not a JPEG", {1, 2, 3, 4, 5}, 4},
               {"truncated header", {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x30}, 4},
               {"other size", FakeJpeg(3, 10), 5}};
  for (const Case& k : cases) {
    QByteArray pdf = original;
    EXPECT_FALSE(EmbedOriginalJpeg(pdf, k.width, 2, k.jpeg)) << k.what;
    EXPECT_EQ(pdf, original) << k.what;
  }
  QByteArray cut = original.left(original.indexOf("xref"));
  EXPECT_FALSE(EmbedOriginalJpeg(cut, 4, 2, FakeJpeg(3, 10)));
}

}  // namespace
}  // namespace ts::print
