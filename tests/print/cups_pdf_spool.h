// The output of the cups-pdf test queues: a print's PDF is the new file of the queues' one
// spool folder (TS_CUPS_PDF_DIR, or /var/spool/tessaro-pdf), which is why the tests that
// print there never run at the same time.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QThread>
#include <cstdlib>
#include <functional>

namespace print_testing {

inline QString CupsOutputDir() {
  const char* env = std::getenv("TS_CUPS_PDF_DIR");
  return QString::fromUtf8(env != nullptr ? env : "/var/spool/tessaro-pdf");
}

// Runs `print` and returns the PDF that cups-pdf writes for it once the file is whole (ends
// with %%EOF), or an empty path when none comes within 60 s.
inline QString ThroughCups(const std::function<void()>& print) {
  QDir dir(CupsOutputDir());
  const QStringList before = dir.entryList({"*.pdf"}, QDir::Files);
  print();
  for (int i = 0; i < 600; ++i) {
    QThread::msleep(100);
    for (const QString& f : dir.entryList({"*.pdf"}, QDir::Files)) {
      if (before.contains(f)) continue;
      QFile file(dir.filePath(f));
      if (file.open(QIODevice::ReadOnly) && file.readAll().trimmed().endsWith("%%EOF")) {
        return dir.filePath(f);
      }
    }
  }
  return QString();
}

}  // namespace print_testing
