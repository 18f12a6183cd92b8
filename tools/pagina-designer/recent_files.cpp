/*
 * Keeps the recent list in QSettings under one key. Each change reads it through List, edits it
 * and writes it back with an immediate sync. Paths are made absolute before comparing, so one file
 * named two ways is one entry.
 */
#include "tools/pagina-designer/recent_files.h"

#include <QFileInfo>
#include <QSettings>

namespace pagina::designer {
namespace {

constexpr const char* kKey = "recentFiles";

QSettings Settings() { return QSettings("pagina", "pagina-designer"); }
QString Absolute(const QString& file) { return QFileInfo(file).absoluteFilePath(); }

}  // namespace

QStringList RecentFiles::List() const {
  QStringList list = Settings().value(kKey).toStringList();
  list.removeAll(QString());
  // Empty entries are dropped before the cut, so up to kMaxEntries real paths remain.
  return list.mid(0, kMaxEntries);
}

void RecentFiles::Add(const QString& file) {
  QStringList list = List();
  const QString path = Absolute(file);
  list.removeAll(path);
  list.prepend(path);
  Store(list.mid(0, kMaxEntries));
}

void RecentFiles::Remove(const QString& file) {
  QStringList list = List();
  list.removeAll(Absolute(file));
  Store(list);
}

void RecentFiles::Clear() { Store({}); }

void RecentFiles::Store(const QStringList& list) {
  QSettings settings = Settings();
  settings.setValue(kKey, list);
  settings.sync();
}

}  // namespace pagina::designer
