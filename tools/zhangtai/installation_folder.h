// An installation folder as the updater serves it, made from the installed desk:
//   TessaroProj.exe   a copy of the desk's executable (the updater ends, starts and reads the
//                     version of the program by this name)
//   updater           a copy of the updater installed beside the desk, when there is one
//   sysconfig.ini     the installation's settings
//   data/, Template/  the database, the workgroup file, the shipped templates and the
//                     migration's transfer template (Installation::Prepare)
// The desk started as TessaroProj.exe finds its installation in its own folder.
//
// Threading: any thread with a QCoreApplication; touches only the file system.
#pragma once

#include <QString>
#include <QStringList>

namespace zhangtai {

struct FolderSources {
  QString program;           // the desk's executable
  QString updater;           // the updater to copy; empty or missing: none
  QString shippedTemplates;  // the templates a new installation starts with
};

// Makes the installation folder `folder` (which may exist, but must not hold an installation
// yet). Returns one line for each thing made. Throws RegisterError when the folder holds an
// installation already or a file cannot be made; what was made stays.
QStringList MakeInstallationFolder(const QString& folder, const FolderSources& from);

}  // namespace zhangtai
