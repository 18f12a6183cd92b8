// The register a data-layer test works on: an SQLite file in the test's folder, or, when
// TS_REGISTER_DRIVER=QPSQL, a database of the test program's private PostgreSQL server
// (register/pg_cluster.h), so that the same cases run on both.
#pragma once

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "register/database.h"
#include "register/pg_cluster.h"

namespace zhangtai::testing {

// Opens the register `name` of the running test (the same name in the same test: the same
// register; a new one is made at its first use).
inline Database OpenTestRegister(const QTemporaryDir& dir, const QString& name) {
  if (!OnServer()) return Database::OpenFile(dir.filePath(name));
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  QString db = QStringLiteral("%1_%2_%3").arg(info->test_suite_name(), info->name(), name);
  db = db.toLower().replace(QRegularExpression("[^a-z0-9_]"), "_").left(63);
  static QSet<QString> made;
  if (!made.contains(db)) {
    SharedCluster().NewDatabase(db);
    made.insert(db);
  }
  return Database::OpenServer(SharedCluster().Address(db));
}

}  // namespace zhangtai::testing
