// Helpers of the data layer's tests: a QCoreApplication for the SQL driver plugins, a
// temporary folder, and the bytes of a file.
#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace zhangtai::testing {

// Qt SQL loads its drivers through the application object.
inline QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "register_test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app =
      QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
  return app ? *app : *QCoreApplication::instance();
}

inline QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

}  // namespace zhangtai::testing
