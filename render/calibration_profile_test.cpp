/*
 * Tests ComputeCalibration and ProfileStore. The calibration tests cover the arithmetic through
 * worked readings, a round trip through a modelled printer, and the refusal of readings or results
 * outside the limits. The store tests cover saving per printer with names matched regardless of
 * case, damaged files that are reported and left unchanged, range errors that name the file,
 * printer and field, and DefaultProfilePath following XDG_CONFIG_HOME. Each store test uses its
 * own QTemporaryDir.
 */
#include "render/calibration_profile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace pagina {
namespace {

TEST(Calibration, OffsetsAndScaleFromTheReading) {
  // Take "page printed with offsets": a = 1, so the left distance gives b = 10.5 - 10 = 0.5 and
  // offset_h = 1 + 0.5 = 1.5. The top distance gives b = 1 and offset_v = -2 + 1 = -1.
  struct Case {
    const char* name;
    PrintCorrection printedWith;
    CalibrationReading reading;
    PrintCorrection expected;
  } cases[] = {
      {"exact printer", {}, {10, 10, {}, {}}, {0, 0, 1, 1}},
      {"print lands right and low", {}, {12.5, 9, {}, {}}, {2.5, -1, 1, 1}},
      {"page printed with offsets", {1, -2, 1, 1}, {10.5, 11, {}, {}}, {1.5, -1, 1, 1}},
      // The line at 10 mm lands at 10 on a printer that shrinks by 0.995, so the form itself
      // starts 0.05 mm right of where it belongs, in paper millimetres: 0.05 / 0.995 page mm.
      {"short rulers",
       {},
       {10, 10, 199, 80.8},
       {0.05 / 0.995, -0.1 / 1.01, 200.0 / 199, 80 / 80.8}},
      {"scale in force kept without rulers",
       {0, 0, 1.01, 0.99},
       {11, 10, {}, {}},
       {1.01, 0, 1.01, 0.99}},
  };
  // Take "scale in force kept": a = 1 and k = 1 / 1.01. From b = 11 - 10 = 1, offset_h = 0 + 1 / k
  // = 1.01, and the scale stays at 1.01 / 1 = 1.01.
  for (const Case& c : cases) {
    const PrintCorrection r = ComputeCalibration(c.printedWith, c.reading);
    EXPECT_NEAR(r.OffsetHmm, c.expected.OffsetHmm, 1e-9) << c.name;
    EXPECT_NEAR(r.OffsetVmm, c.expected.OffsetVmm, 1e-9) << c.name;
    EXPECT_NEAR(r.ScaleX, c.expected.ScaleX, 1e-9) << c.name;
    EXPECT_NEAR(r.ScaleY, c.expected.ScaleY, 1e-9) << c.name;
  }
}

TEST(Calibration, SavedCorrectionPutsTheLinesWhereTheyBelong) {
  // A printer that shifts its page positions by c and stretches them by k; printing with
  // (offset h, scale s) puts form point x at k * (s * x - h) + c on the paper.
  const double k = 1.004, c = 3.2;
  const auto paper = [&](const PrintCorrection& p, double x) {
    return k * (p.ScaleX * x - p.OffsetHmm) + c;
  };
  const PrintCorrection first{0.7, 0, 0.98, 1};
  // The horizontal ruler is read as the paper distance between form points 0 and 200, which is k *
  // 0.98 * 200. TopMm is 10 and no vertical ruler is given.
  const CalibrationReading reading{paper(first, 10), 10, paper(first, 200) - paper(first, 0), {}};
  const PrintCorrection fixed = ComputeCalibration(first, reading);
  // Checking two points pins down both offset and scale, since an offset alone could put a single
  // point in place.
  EXPECT_NEAR(paper(fixed, 10), 10, 1e-9);
  EXPECT_NEAR(paper(fixed, 150), 150, 1e-9);
}

TEST(Calibration, RefusesImpossibleReadings) {
  // The four refusals are, in order: a NaN distance, a top distance above 500, a ruler of 0 (below
  // half of 200), and a vertical ruler of 500 (above twice 80).
  EXPECT_THROW(ComputeCalibration({}, {std::nan(""), 10, {}, {}}), std::invalid_argument);
  EXPECT_THROW(ComputeCalibration({}, {10, 900, {}, {}}), std::invalid_argument);
  EXPECT_THROW(ComputeCalibration({}, {10, 10, 0.0, {}}), std::invalid_argument);
  EXPECT_THROW(ComputeCalibration({}, {10, 10, {}, 500.0}), std::invalid_argument);
}

TEST(ProfileStore, SavesPerPrinterAndFindsWithoutRegardToCase) {
  QTemporaryDir dir;
  const ProfileStore store(dir.filePath("cfg/pagina/printers.json").toStdString());
  // The file and its folders do not exist yet, so Find returns nothing instead of throwing.
  EXPECT_FALSE(store.Find("PDF"));
  store.Save("PDF", {1.5, -0.5, 1, 1.01});
  store.Save("Office", {2, 2, 1, 1});
  // Saving "pdf" replaces the "PDF" entry, so the file ends up with two entries and Find returns
  // the 0.25 from this last save.
  store.Save("pdf", {0.25, 0, 1, 1});
  const auto found = store.Find("Pdf");
  ASSERT_TRUE(found);
  EXPECT_DOUBLE_EQ(found->OffsetHmm, 0.25);
  EXPECT_EQ(store.All().size(), 2u);
  EXPECT_DOUBLE_EQ(store.Find("office")->OffsetVmm, 2);
}

TEST(ProfileStore, DamagedFileIsReportedAndNeverOverwritten) {
  QTemporaryDir dir;
  const QString path = dir.filePath("printers.json");
  const ProfileStore store(path.toStdString());
  for (const QByteArray& bad : {QByteArray("{not json"), QByteArray("[1]"),
                                QByteArray(R"({"printers": {"PDF": {"offset_h": "x"}}})"),
                                QByteArray(R"({"printers": {"PDF": {"scale_x": 0}}})")}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bad);
    f.close();
    EXPECT_THROW(store.Find("PDF"), ProfileError) << bad.constData();
    // Only the two files that fail to parse are also tried with Save, and their bytes must be
    // unchanged afterwards.
    if (bad.startsWith("{not") || bad.startsWith("[")) {
      EXPECT_THROW(store.Save("PDF", {}), ProfileError);
      QFile again(path);
      ASSERT_TRUE(again.open(QIODevice::ReadOnly));
      EXPECT_EQ(again.readAll(), bad);
    }
  }
}

// A profile holds what the command line would accept: an offset of 1e300 mm or a scale of
// 1e-300 moved the print off any page while the print reported success.
TEST(ProfileStore, ValuesBeyondWhatAPrintAcceptsAreRefusedNamingFilePrinterAndField) {
  QTemporaryDir dir;
  const QString path = dir.filePath("printers.json");
  const ProfileStore store(path.toStdString());
  struct Case {
    const char* entry;
    const char* message;
  } cases[] = {
      {R"({"offset_h": 1e300})",
       ": printer \"Office-01\": offset_h 1e+300 is outside -1000 to 1000."},
      {R"({"offset_v": -1000.5})", "offset_v -1000.5 is outside -1000 to 1000."},
      {R"({"scale_x": 1e-300})", "scale_x 1e-300 is outside 0.5 to 2."},
      {R"({"scale_y": 2.01})", "scale_y 2.01 is outside 0.5 to 2."},
      {R"({"scale_x": -1})", "scale_x -1 is outside 0.5 to 2."},
      {R"({"offset_h": "x"})", ": printer \"Office-01\": offset_h is not a number."},
  };
  // The value in each message is written in its shortest form, for example "1e+300" and "1e-300",
  // and the limits are written as "-1000", "0.5" and "2". The lookup uses "office-01", yet the
  // message names the printer as it is written in the file.
  for (const Case& c : cases) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(R"({"printers": {"Office-01": )") + c.entry + "}}");
    f.close();
    try {
      store.Find("office-01");
      ADD_FAILURE() << c.entry << ": accepted";
    } catch (const ProfileError& e) {
      EXPECT_NE(std::string(e.what()).find(path.toStdString()), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // The limits themselves are accepted.
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // The limits are inclusive, so -1000, 1000, 0.5 and 2 are all accepted.
  f.write(
      R"({"printers": {"P": {"offset_h": -1000, "offset_v": 1000, "scale_x": 0.5, "scale_y": 2}}})");
  f.close();
  ASSERT_TRUE(store.Find("P"));
  EXPECT_DOUBLE_EQ(store.Find("P")->ScaleX, 0.5);
}

TEST(Calibration, RefusesReadingsThatWouldNeedACorrectionBeyondTheLimits) {
  // Printed at the smallest scale, a ruler measured at twice its length would need 0.25.
  EXPECT_THROW(ComputeCalibration({0, 0, 0.5, 1}, {10, 10, 400.0, {}}), std::invalid_argument);
  // With a = 1 and b = 490 - 10 = 480, the offset would be 990 + 480 = 1470, which is beyond 1000.
  EXPECT_THROW(ComputeCalibration({990, 0, 1, 1}, {490, 10, {}, {}}), std::invalid_argument);
  // A ruler reading of 100 is exactly half of 200, so a = 0.5, giving scale 1 / 0.5 = 2 (the upper
  // limit) and offset 5 / 0.5 = 10.
  EXPECT_NO_THROW(ComputeCalibration({0, 0, 1, 1}, {10, 10, 100.0, {}}));
}

TEST(ProfileStore, DefaultPathFollowsXdgConfigHome) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = old ? old : "";
  // An absolute XDG_CONFIG_HOME is used directly, with "/pagina/printers.json" appended to it.
  setenv("XDG_CONFIG_HOME", "/tmp/cfg-home", 1);
  EXPECT_EQ(DefaultProfilePath(), "/tmp/cfg-home/pagina/printers.json");
  // The earlier value is restored, or the variable is removed if it was unset, so later tests see
  // the same environment.
  if (old)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace pagina
