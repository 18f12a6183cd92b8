// The desk's installation folder, laid out as the updater backs it up and migrates it:
//   sysconfig.ini           the desk's settings
//   data/tessaro.mdb        the database (an SQLite file)
//   data/ticketkey.mdw      the workgroup file that secures it for the updater's migration
//   Template/               bill templates and their bill profiles
//   Template/UpdateTemplate.lw  an SQLite file of no tables: the template of the transfer
//                           database the updater's migration works with
// Prepare makes what is missing (the workgroup account the release's databases carry, the
// sample cheque copied from the shipped templates) and never replaces what exists.
//
// Threading: any thread; touches only the file system.
#pragma once

#include <QString>

namespace zhangtai {

class Installation {
 public:
  explicit Installation(QString folder);

  const QString& Folder() const { return folder_; }  // with a trailing '/'
  QString DatabasePath() const;
  QString WorkgroupPath() const;
  QString TemplateFolder() const;  // with a trailing '/'
  QString ConfigPath() const;
  QString TransferTemplatePath() const;
  // A template file named in the database, as a path inside Template/ (a name that would
  // leave the folder gives an empty text).
  QString TemplatePath(const QString& name) const;

  // Makes the folders, the workgroup file and the transfer template (when missing) and copies every
  // file of `shippedTemplates` that Template/ lacks. Throws RegisterError when a folder or file
  // cannot be made.
  void Prepare(const QString& shippedTemplates) const;

 private:
  QString folder_;
};

}  // namespace zhangtai
