/*
 * Makes a new installation folder and returns every path it made. It refuses a folder that already
 * holds the bill program, makes the folder, and prepares the workgroup and template folders. It
 * adds the database and config file only when missing and copies a given updater. The program is
 * copied last, so its presence marks a finished installation; a failure before that leaves a
 * folder that the opening check does not refuse.
 */
#include "tools/zhangtai/installation_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "register/database.h"
#include "register/installation.h"
#include "updater/upNames.h"

namespace zhangtai {

namespace {

// The owner may read, write and run the file; group and others may read and run it.
constexpr QFile::Permissions kProgramMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                            QFile::ExeOther;

void CopyProgram(const QString& from, const QString& to) {
  // Throws when the copy fails, including onto an existing file, or when the permissions cannot be
  // set.
  if (!QFile::copy(from, to) || !QFile::setPermissions(to, kProgramMode)) {
    throw RegisterError(RegisterTr::tr("%1 cannot be copied to %2.")
                            .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to)));
  }
}

}  // namespace

QStringList MakeInstallationFolder(const QString& folder, const FolderSources& from) {
  const Installation installation(folder);
  const QString program =
      installation.Folder() + QString::fromLatin1(ts::updater::kBillApplication);
  if (QFileInfo::exists(program)) {
    throw RegisterError(RegisterTr::tr("%1 holds an installation already; its updater upgrades it.")
                            .arg(QDir::toNativeSeparators(installation.Folder())));
  }
  if (!QDir().mkpath(installation.Folder())) {
    throw RegisterError(RegisterTr::tr("The folder %1 cannot be made.")
                            .arg(QDir::toNativeSeparators(installation.Folder())));
  }
  QStringList made;
  installation.Prepare(from.shippedTemplates);
  made << installation.WorkgroupPath() << installation.TemplateFolder();
  if (!QFileInfo::exists(installation.DatabasePath())) {
    Database::OpenFile(installation.DatabasePath());
    made << installation.DatabasePath();
  }
  if (!QFileInfo::exists(installation.ConfigPath())) {
    QFile config(installation.ConfigPath());
    // NewOnly makes the open fail, instead of overwriting, if the file appeared after the check.
    if (!config.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        config.write("; The settings of this installation of the bill desk.\n") < 0) {
      throw RegisterError(RegisterTr::tr("The file %1 cannot be made.")
                              .arg(QDir::toNativeSeparators(installation.ConfigPath())));
    }
    made << installation.ConfigPath();
  }
  // An updater is copied only when its path is given and executable, and never over one already
  // there.
  if (!from.updater.isEmpty() && QFileInfo(from.updater).isExecutable()) {
    const QString updater = installation.Folder() + QStringLiteral("updater");
    if (!QFileInfo::exists(updater)) {
      CopyProgram(from.updater, updater);
      made << updater;
    }
  }
  // The program last: a folder holding it is an installation.
  CopyProgram(from.program, program);
  made << program;
  return made;
}

}  // namespace zhangtai
