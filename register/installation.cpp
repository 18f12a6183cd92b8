/*
 * Derives every path of an installation from one absolute folder with a trailing slash and the
 * updater's file names, and makes what is missing. Prepare works in order: the database's folder,
 * Template/, the workgroup file with the migration's account, the transfer template, then the
 * shipped templates Template/ lacks. No existing file is ever replaced, so Prepare can run on
 * every start. TemplatePath keeps a name read from the database inside Template/.
 */
#include "register/installation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include "platform/db/db.h"
#include "platform/db/workgroup.h"
#include "register/database.h"
#include "updater/upMigration.h"
#include "updater/upNames.h"

namespace zhangtai {

namespace {

// The trailing slash lets every path getter join by plain concatenation.
QString Slash(QString folder) {
  if (!folder.endsWith('/')) folder += '/';
  return folder;
}

void MakeFolder(const QString& path) {
  if (!QDir().mkpath(path)) {
    throw RegisterError(
        RegisterTr::tr("The folder %1 cannot be made.").arg(QDir::toNativeSeparators(path)));
  }
}

// The transfer database's template the updater's migration copies and attaches: an SQLite
// file of no tables.
void MakeTransferTemplate(const QString& path) {
  // A UUID name cannot clash with the numbered connections of Database or with another call
  // running at the same time.
  const QString name = QStringLiteral("zhangtai-transfer-") + QUuid::createUuid().toString();
  bool made = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    // Writing user_version makes SQLite write its header, so the template is a real SQLite file of
    // no tables rather than an empty file.
    made = db.open() && QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version=1"));
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
  if (!made) {
    // A half-made file is deleted, so the next Prepare, which acts only on a missing file, tries
    // again.
    QFile::remove(path);
    throw RegisterError(
        RegisterTr::tr("The file %1 cannot be made.").arg(QDir::toNativeSeparators(path)));
  }
}

}  // namespace

Installation::Installation(QString folder) : folder_(Slash(QDir(folder).absolutePath())) {}

QString Installation::DatabasePath() const {
  return folder_ + QString::fromLatin1(ts::updater::kDatabaseFile);
}
QString Installation::WorkgroupPath() const {
  return folder_ + QString::fromLatin1(ts::updater::kWorkgroupFile);
}
QString Installation::TemplateFolder() const {
  return folder_ + QString::fromLatin1(ts::updater::kTemplateFolder) + '/';
}
QString Installation::TransferTemplatePath() const {
  return folder_ + QString::fromLatin1(ts::updater::kTransferTemplate);
}
QString Installation::ConfigPath() const {
  return folder_ + QString::fromLatin1(ts::updater::kConfigFile);
}

QString Installation::TemplatePath(const QString& name) const {
  // cleanPath folds "..", so "a/../b.lw" becomes "b.lw" and is accepted, while "a/../../b.lw"
  // becomes "../b.lw" and is refused.
  const QString clean = QDir::cleanPath(name);
  if (clean.isEmpty() || QDir::isAbsolutePath(clean) || clean.startsWith(QLatin1String(".."))) {
    return {};
  }
  return TemplateFolder() + clean;
}

void Installation::Prepare(const QString& shippedTemplates) const {
  // The folder that holds the database file.
  MakeFolder(QFileInfo(DatabasePath()).path());
  MakeFolder(TemplateFolder());
  if (!QFileInfo::exists(WorkgroupPath())) {
    // The account comes from default-constructed MigrationSettings, the account the migration
    // expects.
    const ts::updater::MigrationSettings account;
    try {
      ts::db::SetWorkgroupUser(WorkgroupPath().toStdString(), account.databaseUser,
                               account.databasePassword);
    } catch (const ts::db::DbError& e) {
      throw RegisterError(
          RegisterTr::tr("The workgroup file %1 cannot be made: %2")
              .arg(QDir::toNativeSeparators(WorkgroupPath()), QString::fromStdString(e.what())));
    }
  }
  if (!QFileInfo::exists(TransferTemplatePath())) MakeTransferTemplate(TransferTemplatePath());
  if (shippedTemplates.isEmpty()) return;
  const QDir shipped(shippedTemplates);
  // Only plain files are copied, not subfolders; a template already in Template/ is kept even if
  // the shipped one differs.
  for (const QString& file : shipped.entryList(QDir::Files)) {
    const QString target = TemplateFolder() + file;
    if (QFileInfo::exists(target)) continue;
    if (!QFile::copy(shipped.filePath(file), target)) {
      throw RegisterError(RegisterTr::tr("The template %1 cannot be copied into %2.")
                              .arg(file, QDir::toNativeSeparators(TemplateFolder())));
    }
    // Adds the owner's write permission, so a copy of a read-only shipped file can still be edited
    // or replaced.
    QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
  }
}

}  // namespace zhangtai
