// The installation folder's contract with the updater: the desk's executable, installed under
// the bill application's name, carries the version the updater reads and compares; damaged
// copies of it give no version and no crash.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/shell/pe_version.h"
#include "updater/upNames.h"
#include "updater/upUpgrader.h"

namespace zhangtai {
namespace {

QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(VersionContract, UpdaterReadsTheVersionOfTheInstalledDesk) {
  QTemporaryDir folder;
  const QString installed = folder.filePath(ts::updater::kBillApplication);
  ASSERT_TRUE(QFile::copy(ZHANGTAI_PATH, installed));
  ts::updater::TupUpgrader upgrader;
  upgrader.ProgramFolder = folder.path().toStdString() + "/";
  EXPECT_EQ(upgrader.GetInstalledVersion(), ZHANGTAI_VERSION);
  const auto original =
      ts::shell::QueryPeFileVersionString(installed.toStdString(), "080403A8", "OriginalFilename");
  EXPECT_EQ(original.value.value_or(""), ts::updater::kBillApplication);
}

// Every cut and every overwritten header field of the real executable is read without a
// crash; what is not a whole section gives no version.
TEST(VersionContract, DamagedExecutablesGiveNoVersion) {
  const QByteArray good = Bytes(ZHANGTAI_PATH);
  ASSERT_GT(good.size(), 64);
  auto query = [](const QByteArray& b) {
    return ts::shell::QueryPeVersionString(
        std::span(reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size())), "080403A8",
        "FileVersion");
  };
  EXPECT_EQ(query(good).value.value_or(""), ZHANGTAI_VERSION);
  const struct {
    const char* name;
    qsizetype at;
    QByteArray bytes;
  } cases[] = {
      {"section table offset beyond the file", 0x28, QByteArray(8, '\xff')},
      {"section header size zero", 0x3A, QByteArray(2, '\0')},
      {"names section index out of range", 0x3E, QByteArray("\xff\xff", 2)},
      {"big-endian", 5, QByteArray(1, '\x02')},
      {"not ELF", 1, QByteArray("XYZ")},
  };
  for (const auto& c : cases) {
    QByteArray bad = good;
    bad.replace(c.at, c.bytes.size(), c.bytes);
    EXPECT_FALSE(query(bad).hasResource) << c.name;
  }
  // Cut before the section headers (which objcopy puts at the end).
  for (qsizetype cut : {good.size() / 2, qsizetype(64)}) {
    EXPECT_FALSE(query(good.left(cut)).hasResource) << cut;
  }
}

}  // namespace
}  // namespace zhangtai
