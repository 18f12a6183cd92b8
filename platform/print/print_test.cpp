// The virtual PDF printer, the printer selection rules and job abort, without CUPS (the
// real queues are exercised by tests/print).
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <map>

#include "platform/gdi/gui.h"
#include "platform/print/pdf_jpeg.h"
#include "platform/print/printer.h"

namespace ts::print {
namespace {

// Fixture for every test here: before the first test of the suite runs, SetUpTestSuite makes sure
// a GUI application exists, so the printers, painters and PDF writers the tests create have one.
class PrintTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gdi::EnsureGuiApplication(); }
};

// A printer system whose printers are virtual PDF printers with given resolutions.
class FakeSystem : public PrinterSystem {
 public:
  std::vector<PrinterEntry> entries;
  // Resolution per printer name. Open reads it with operator[], so an unlisted name yields 0, and
  // MakePdfPrinter throws PrintError for 0.
  std::map<std::string, int32_t> dpi;
  // Each name passed to Open, in call order, so a test can check which lookups opened a printer
  // and which only listed.
  std::vector<std::string> opened;
  std::vector<PrinterEntry> List() override { return entries; }
  std::unique_ptr<Printer> Open(const std::string& name) override {
    opened.push_back(name);
    // An empty output path gives a printer that can measure but whose Begin throws.
    return MakePdfPrinter("", dpi[name]);
  }
};

TEST_F(PrintTest, VirtualPdfPrinterIsA4WithoutPhysicalOffsets) {
  struct Case {
    int32_t dpi;
    bool landscape;
    PageSize page;
  } cases[] = {{600, false, {4961, 7016}},
               {600, true, {7016, 4961}},
               {300, false, {2480, 3508}},
               {1200, true, {14032, 9921}}};
  // Expected sizes are A4 (210 x 297 mm) at the resolution, rounded. For 600 dpi, 210 / 25.4 * 600
  // = 4960.6 and 297 / 25.4 * 600 = 7015.7, giving 4961 x 7016. Landscape swaps the two, and the
  // tolerance of 1 absorbs rounding.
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
  // 0 lies outside the accepted range of 1 to 9600 dpi.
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
  // The job wrote into a replacement that was dropped, so no file ever appears at the path.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
  auto job = p->Begin("kept");
  job->Canvas().TextOut(100, 100, QStringLiteral("x"));
  job->End();
  QFile f(QString::fromStdString(path));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // End commits the replacement, so the file now exists and begins with the PDF header.
  EXPECT_TRUE(f.read(5) == "%PDF-");
}

TEST_F(PrintTest, WithoutAnyPrinterTheCurrentOneMeasuresButCannotPrint) {
  // With no printers listed, Current falls back to a PDF printer without an output path at
  // kDefaultPdfDpi.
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
  // Counter-2 is the default, so Current opens it even though Office is listed first.
  sys.entries = {{"Office", false}, {"Counter-2", true}};
  sys.dpi = {{"Office", 300}, {"Counter-2", 600}};
  PrinterSelection sel(sys);
  EXPECT_EQ(sel.Current().DpiX(), 600);  // the default printer
  // The match ignores case, but Open receives the listed spelling "Office", as `opened` shows
  // below.
  EXPECT_TRUE(sel.SelectByName("oFFICE"));
  EXPECT_EQ(sel.Current().DpiX(), 300);
  EXPECT_FALSE(sel.SelectByName("Office 2"));
  EXPECT_FALSE(sel.SelectByName(""));
  EXPECT_EQ(sel.Current().DpiX(), 300);  // an unknown name keeps the current printer
  // Failed selections, and an empty name, open nothing.
  EXPECT_EQ(sys.opened, (std::vector<std::string>{"Counter-2", "Office"}));
}

// A JPEG stream of a small picture: gray (one component) or colour (three).
QByteArray JpegOf(bool gray, int width = 64, int height = 24) {
  // A gradient, so the encoded stream is not trivially small and differs between sizes.
  QImage image(width, height, gray ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 4, y * 9, (x * y) % 256));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(80);
  EXPECT_TRUE(writer.write(image));
  return bytes;
}

// A view over the array's bytes, with no copy. It is valid only while `b` lives unchanged.
std::span<const uint8_t> Span(const QByteArray& b) {
  return {reinterpret_cast<const uint8_t*>(b.constData()), static_cast<size_t>(b.size())};
}

qsizetype Occurrences(const QByteArray& haystack, const QByteArray& needle) {
  qsizetype n = 0;
  // The search restarts one byte past each hit, so overlapping matches count: "aaa" occurs twice
  // in "aaaa".
  for (qsizetype at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + 1)) ++n;
  return n;
}

// Every object the cross-reference table names starts where the table says, and
// "startxref" names the table.
bool CrossReferencesHold(const QByteArray& pdf) {
  // Adding 10 skips "startxref\n", and the next line holds the table's offset.
  const qsizetype sx = pdf.lastIndexOf("startxref\n");
  if (sx < 0) return false;
  const qsizetype table = pdf.mid(sx + 10).split('\n')[0].trimmed().toLongLong();
  if (!pdf.mid(table).startsWith("xref\n0 ")) return false;
  // Searching from table + 5 starts past "xref\n" and finds the end of the "0 N" line. The entries
  // follow it.
  const qsizetype firstLine = pdf.indexOf('\n', table + 5);
  const qsizetype count = pdf.mid(table + 7, firstLine - table - 7).toLongLong();
  for (qsizetype n = 1; n < count; ++n) {
    // Each entry is exactly 20 bytes: a 10-digit offset, a space, a 5-digit generation, a space, a
    // type letter and a two-byte line end. So byte 17 is the type, and entry 0, the head of the
    // free list, is skipped.
    const QByteArray entry = pdf.mid(firstLine + 1 + 20 * n, 20);
    if (entry[17] != 'n') continue;
    // For "0000000015 00000 n \n" at entry 1, object "1 0 obj" must begin at byte 15.
    if (!pdf.mid(entry.left(10).toLongLong()).startsWith(QByteArray::number(n) + " 0 obj\n"))
      return false;
  }
  // A table naming no objects does not count as holding.
  return count > 1;
}

QString Output(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  // Waits at most 30 s. A missing tool gives empty output, so the line-count assertions fail
  // instead of the test hanging.
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(PrintTest, PicturesReachThePdfAsTheirOwnJpegStreamsStoredOnce) {
  for (bool gray : {true, false}) {
    SCOPED_TRACE(gray ? "gray" : "colour");
    const QByteArray jpeg = JpegOf(gray);
    const QImage pixels = QImage::fromData(jpeg, "JPEG");
    QTemporaryDir dir;
    const QString path = dir.filePath("pictures.pdf");
    auto job = MakePdfPrinter(path.toStdString(), 300)->Begin("pictures");
    for (int page = 0; page < 3; ++page) {
      if (page > 0) job->NewPage();
      job->DrawImage({100, 100, 1100, 475}, pixels, Span(jpeg));
      job->Canvas().TextOut(100, 600, QStringLiteral("page %1").arg(page + 1));
    }
    job->End();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_EQ(Occurrences(pdf, jpeg), 1);
    EXPECT_TRUE(CrossReferencesHold(pdf));
    // poppler sees one image object on every page, of the stream's own size and colours.
    const QStringList lines =
        Output("pdfimages", {"-list", path}).split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(lines.size(), 3);
    for (const QString& line : lines) {
      const QStringList cols = line.simplified().split(' ');
      ASSERT_GE(cols.size(), 11);
      // Columns 3 to 8 are width, height, colour, components, bits per component and encoding.
      // Column 10 is the object number.
      EXPECT_EQ(cols.mid(3, 6),
                (QStringList{"64", "24", gray ? "gray" : "rgb", gray ? "1" : "3", "8", "jpeg"}));
      EXPECT_EQ(cols[10], lines[0].simplified().split(' ')[10]);  // the same object
    }
    // The text drawn after each picture survives the replacement on all three pages.
    EXPECT_EQ(Output("pdftotext", {path, "-"}).count("page"), 3);
  }
}

TEST_F(PrintTest, PicturesWithoutAUsableStreamAreDrawnFromTheirPixels) {
  const QByteArray jpeg = JpegOf(false);
  const QImage pixels = QImage::fromData(jpeg, "JPEG");
  const QByteArray other = JpegOf(false, 32, 24);
  struct Case {
    const char* what;
    QByteArray stream;
  } cases[] = {
      {"no stream", {}}, {"not a JPEG", "not a JPEG at all"}, {"another picture's stream", other}};
  for (const Case& k : cases) {
    QTemporaryDir dir;
    const QString path = dir.filePath("pixels.pdf");
    auto job = MakePdfPrinter(path.toStdString(), 300)->Begin("pixels");
    job->DrawImage({0, 0, 640, 240}, pixels, Span(k.stream));
    job->End();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    // contains() of an empty array would always be true, so the empty case is excluded.
    EXPECT_FALSE(!k.stream.isEmpty() && pdf.contains(k.stream)) << k.what;
    EXPECT_TRUE(CrossReferencesHold(pdf)) << k.what;
    const QStringList lines =
        Output("pdfimages", {"-list", path}).split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(lines.size(), 1) << k.what;
    // The image carries the pixels' own size, not the other stream's 32 x 24.
    EXPECT_EQ(lines[0].simplified().split(' ').mid(3, 2), (QStringList{"64", "24"})) << k.what;
  }
}

using JpegPassThroughTest = PrintTest;

// What Qt's writer hands the device for a page with the stand-in of `jpeg` (drawn when
// `drawn`), made without the device.
QByteArray WriterOutput(JpegPassThrough& device, const QByteArray& jpeg, bool drawn) {
  const QImage standIn = device.StandIn(Span(jpeg), *ReadJpegFrame(Span(jpeg)));
  QByteArray raw;
  QBuffer buffer(&raw);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  QPainter painter(&writer);
  if (drawn) painter.drawImage(QRect(0, 0, 300, 100), standIn);
  // Text after the picture makes bytes follow the image object, so replacement must shift later
  // offsets.
  painter.drawText(50, 500, QStringLiteral("text after the picture"));
  painter.end();
  return raw;
}

// Hands `raw` to a new device in pieces of `piece` bytes; returns the file and Finish's answer.
std::pair<QByteArray, bool> PassThrough(const QByteArray& jpeg, qsizetype piece, bool drawn,
                                        const std::function<void(QByteArray&)>& damage = {}) {
  QByteArray file;
  QBuffer out(&file);
  out.open(QIODevice::WriteOnly);
  JpegPassThrough device(out);
  QByteArray raw = WriterOutput(device, jpeg, drawn);
  if (damage) damage(raw);
  // The last piece may be shorter, since mid stops at the end. A piece of 1 << 30 hands over the
  // whole output in one write.
  for (qsizetype at = 0; at < raw.size(); at += piece) device.write(raw.mid(at, piece));
  const bool finished = device.Finish();
  return {file, finished};
}

// `pdf` with its creation date blanked: each writer stamps the second it started.
QByteArray WithoutCreationDate(QByteArray pdf) {
  // Each character of the date becomes '0', keeping the length, so offsets of the two files still
  // compare equal.
  const QByteArray key = "/CreationDate (D:";
  for (qsizetype at = pdf.indexOf(key); at >= 0; at = pdf.indexOf(key, at + 1)) {
    for (qsizetype i = at + key.size(); i < pdf.size() && pdf[i] != ')'; ++i) pdf[i] = '0';
  }
  return pdf;
}

TEST_F(JpegPassThroughTest, OutputDoesNotDependOnHowTheWriterCutsItsWrites) {
  ASSERT_TRUE(JpegPassThrough::Works());
  const QByteArray jpeg = JpegOf(true);
  const auto [whole, ok] = PassThrough(jpeg, 1 << 30, true);
  ASSERT_TRUE(ok);
  EXPECT_EQ(Occurrences(whole, jpeg), 1);
  EXPECT_TRUE(CrossReferencesHold(whole));
  for (qsizetype piece : {1, 2, 7, 41, 4096}) {
    const auto [cut, cutOk] = PassThrough(jpeg, piece, true);
    EXPECT_TRUE(cutOk) << piece;
    // Output cut into pieces as small as one byte must match the single write, so recognising an
    // object across pieces changes nothing.
    EXPECT_EQ(WithoutCreationDate(cut), WithoutCreationDate(whole)) << piece;
  }
}

TEST_F(JpegPassThroughTest, FilesThatCannotBeMadeWholeAreReported) {
  const QByteArray jpeg = JpegOf(false);
  EXPECT_FALSE(PassThrough(jpeg, 100, false).second) << "a stand-in that was never drawn";
  EXPECT_FALSE(
      PassThrough(jpeg, 100, true, [](QByteArray& raw) { raw.truncate(raw.lastIndexOf("xref")); })
          .second)
      << "no table to correct";
  EXPECT_FALSE(
      PassThrough(jpeg, 100, true,
                  [](QByteArray& raw) { raw.replace(raw.lastIndexOf(" 00000 n \n") - 10, 1, "x"); })
          .second)
      << "a table entry that is not a number";
}

// A JPEG header up to its frame: SOI, an APP0 segment, then the frame marker with the
// given precision, size and components.
std::vector<uint8_t> FrameHeader(uint8_t marker, uint8_t precision, int width, int height,
                                 int components) {
  // Segment lengths count their own two bytes. APP0's 4 covers itself plus "JF", and the frame's 8
  // + 3 per component covers precision, height, width and count. Height and width are big-endian,
  // so 3000 becomes 0x0B, 0xB8.
  std::vector<uint8_t> j = {0xFF,
                            0xD8,
                            0xFF,
                            0xE0,
                            0,
                            4,
                            'J',
                            'F',
                            0xFF,
                            marker,
                            0,
                            static_cast<uint8_t>(8 + 3 * components),
                            precision,
                            static_cast<uint8_t>(height >> 8),
                            static_cast<uint8_t>(height),
                            static_cast<uint8_t>(width >> 8),
                            static_cast<uint8_t>(width),
                            static_cast<uint8_t>(components)};
  // Each component gets an id, sampling 0x11 and quantisation table 0.
  for (int c = 0; c < components; ++c) j.insert(j.end(), {uint8_t(c + 1), 0x11, 0});
  // An empty scan header, then end of image.
  j.insert(j.end(), {0xFF, 0xDA, 0, 2, 0xFF, 0xD9});
  return j;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size) {
  // Cut at 14 keeps SOI, APP0, the marker, its length, the precision and only the high byte of the
  // height.
  bytes.resize(size);
  return bytes;
}

TEST_F(JpegPassThroughTest, OnlyEightBitGrayAndColourStreamsAreCarried) {
  struct Case {
    const char* what;
    std::vector<uint8_t> jpeg;
    std::optional<JpegFrame> frame;
    bool carried;
  } cases[] = {
      {"baseline colour", FrameHeader(0xC0, 8, 3000, 1000, 3), JpegFrame{3000, 1000, 3, 8}, true},
      {"baseline gray", FrameHeader(0xC0, 8, 17, 5, 1), JpegFrame{17, 5, 1, 8}, true},
      {"progressive", FrameHeader(0xC2, 8, 640, 480, 3), JpegFrame{640, 480, 3, 8}, true},
      {"CMYK", FrameHeader(0xC1, 8, 10, 10, 4), JpegFrame{10, 10, 4, 8}, false},
      {"12-bit", FrameHeader(0xC1, 12, 10, 10, 1), JpegFrame{10, 10, 1, 12}, false},
      {"lossless", FrameHeader(0xC3, 8, 10, 10, 1), std::nullopt, false},
      {"arithmetic coding", FrameHeader(0xC9, 8, 10, 10, 3), std::nullopt, false},
      {"no height", FrameHeader(0xC0, 8, 10, 0, 3), std::nullopt, false},
      {"cut inside the frame", Cut(FrameHeader(0xC0, 8, 10, 10, 3), 14), std::nullopt, false},
      {"not a JPEG", {'G', 'I', 'F', '8', '9', 'a'}, std::nullopt, false},
  };
  for (const Case& k : cases) {
    const std::optional<JpegFrame> frame = ReadJpegFrame(k.jpeg);
    // Checked first, so the dereferences below only run when both sides hold a frame.
    ASSERT_EQ(frame.has_value(), k.frame.has_value()) << k.what;
    if (!frame) continue;
    EXPECT_EQ(frame->Width, k.frame->Width) << k.what;
    EXPECT_EQ(frame->Height, k.frame->Height) << k.what;
    EXPECT_EQ(frame->Components, k.frame->Components) << k.what;
    EXPECT_EQ(frame->Precision, k.frame->Precision) << k.what;
    EXPECT_EQ(PdfCanCarry(*frame), k.carried) << k.what;
  }
}

}  // namespace
}  // namespace ts::print
