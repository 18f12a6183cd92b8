// The designer's list of recently opened template files, most recent first, kept in the
// user's settings (QSettings of organisation "pagina", application "pagina-designer").
//
// Threading: GUI thread of the designer only.
#pragma once

#include <QString>
#include <QStringList>

namespace pagina::designer {

class RecentFiles {
 public:
  static constexpr int kMaxEntries = 8;

  // The list as stored: absolute paths, most recent first, at most kMaxEntries.
  QStringList List() const;
  // Puts `file` (made absolute) first, dropping an older entry for the same file.
  void Add(const QString& file);
  void Remove(const QString& file);
  void Clear();

 private:
  void Store(const QStringList& list);
};

}  // namespace pagina::designer
