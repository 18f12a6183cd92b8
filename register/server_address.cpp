#include "register/server_address.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "register/installation.h"

namespace zhangtai {

namespace {

// libpq's quoting of a keyword's value: in single quotes, with \ and ' escaped.
QString Quoted(const QString& value) {
  QString v = value;
  v.replace('\\', QLatin1String("\\\\")).replace('\'', QLatin1String("\\'"));
  return '\'' + v + '\'';
}

QString BadEntry(const QString& configPath, const QString& reason) {
  return RegisterTr::tr("The register's settings in %1 cannot be used: %2")
      .arg(QDir::toNativeSeparators(configPath), reason);
}

}  // namespace

QString ServerAddress::ConnectOptions() const {
  // Host, port, database and user go through the options too, so that a service's values
  // are replaced only where this address names its own.
  QStringList parts;
  const auto add = [&](const char* key, const QString& value) {
    if (!value.isEmpty()) parts << QString::fromLatin1(key) + '=' + Quoted(value);
  };
  add("service", service);
  add("host", host);
  if (port > 0) add("port", QString::number(port));
  add("dbname", database);
  add("user", user);
  add("connect_timeout", QString::number(connectTimeoutSeconds));
  add("application_name", QStringLiteral("zhangtai"));
  add("client_encoding", QStringLiteral("UTF8"));
  return parts.join(' ');
}

QString ServerAddress::Describe() const {
  QString where = database.isEmpty() ? QStringLiteral("service %1").arg(service) : database;
  if (!host.isEmpty()) where += QStringLiteral(" on %1").arg(host);
  if (port > 0) where += QStringLiteral(":%1").arg(port);
  if (!user.isEmpty()) where += QStringLiteral(" (user %1)").arg(user);
  return QStringLiteral("PostgreSQL ") + where;
}

std::optional<ServerAddress> ReadServerAddress(const QString& configPath) {
  if (!QFileInfo::exists(configPath)) return std::nullopt;
  QSettings ini(configPath, QSettings::IniFormat);
  if (ini.status() != QSettings::NoError) {
    throw RegisterError(BadEntry(configPath, RegisterTr::tr("the file cannot be read")));
  }
  ini.beginGroup(QStringLiteral("Register"));
  // Keys are compared without regard to case, as the program that wrote the file may spell
  // them either way.
  QMap<QString, QString> entries;
  for (const QString& key : ini.childKeys()) {
    const QVariant v = ini.value(key);  // "a,b" (several hosts) comes back as a list
    entries.insert(key.toLower(), (v.typeId() == QMetaType::QStringList ? v.toStringList().join(',')
                                                                        : v.toString())
                                      .trimmed());
  }
  const QString driver = entries.value("driver").toLower();
  if (entries.contains("password")) {
    throw RegisterError(
        BadEntry(configPath, RegisterTr::tr("[Register] holds a password in clear. Remove it; the "
                                            "password belongs in the user's ~/.pgpass or a "
                                            "service file.")));
  }
  if (driver.isEmpty() || driver == QLatin1String("sqlite")) return std::nullopt;
  if (driver != QLatin1String("postgresql") && driver != QLatin1String("qpsql")) {
    throw RegisterError(BadEntry(
        configPath,
        RegisterTr::tr("the driver \"%1\" is not known (SQLite or PostgreSQL)").arg(driver)));
  }
  ServerAddress a;
  a.service = entries.value("service");
  a.host = entries.value("host");
  a.database = entries.value("database");
  a.user = entries.value("user");
  if (const QString port = entries.value("port"); !port.isEmpty()) {
    bool ok = false;
    a.port = port.toInt(&ok);
    if (!ok || a.port < 1 || a.port > 65535) {
      throw RegisterError(
          BadEntry(configPath, RegisterTr::tr("the port \"%1\" is not 1 to 65535").arg(port)));
    }
  }
  if (a.service.isEmpty() && a.database.isEmpty()) {
    throw RegisterError(BadEntry(
        configPath, RegisterTr::tr("a PostgreSQL register needs a Service or a Database")));
  }
  return a;
}

Database OpenRegister(const Installation& installation) {
  if (const std::optional<ServerAddress> server = ReadServerAddress(installation.ConfigPath())) {
    // The installation keeps its own file all the same: the updater backs it up and carries
    // it to the next release (and only it; the server's schema is the desks' to upgrade).
    if (!QFileInfo::exists(installation.DatabasePath())) {
      Database::OpenFile(installation.DatabasePath());
    }
    return Database::OpenServer(*server);
  }
  return Database::OpenFile(installation.DatabasePath());
}

}  // namespace zhangtai
