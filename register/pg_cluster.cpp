/*
 * Runs a throwaway PostgreSQL cluster for tests. The constructor finds the newest installed server
 * and picks a free loopback port. It runs initdb with a random superuser password, writes a pgpass
 * file holding both roles' passwords, starts the server and creates the desk role. Start forks and
 * execs postgres directly, so the test holds the server's pid, then polls pg_isready; Stop signals
 * that pid and reaps it. Under root, initdb and the server run as the postgres user. SharedCluster
 * keeps one cluster per test program and destroys it only in the process that made it.
 */
#include "register/pg_cluster.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <memory>
#include <stdexcept>

#include "tests/end_with_test.h"

namespace zhangtai::testing {

namespace {

// Joins four random 32-bit values in hex, giving up to 32 hex digits. The result can be quoted in
// SQL and written to the pgpass file without escaping.
QString RandomSecret() {
  QString s;
  for (int i = 0; i < 4; ++i) s += QString::number(QRandomGenerator::system()->generate(), 16);
  return s;
}

// Binding port 0 lets the kernel choose an unused port. The socket is closed before returning, so
// the port is only likely to stay free; the constructor retries when the server cannot bind it.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    throw std::runtime_error("no free port on 127.0.0.1");
  }
  ::close(fd);
  return ntohs(a.sin_port);
}

bool AsRoot() { return ::geteuid() == 0; }

// The newest server installed by the distribution's packages.
QString ServerBinFolder() {
  // Folders are named by version, and sorting them by numeric value puts "16" ahead of "9.6",
  // which string order would not. A folder without both postgres and initdb is skipped.
  QDir root(QStringLiteral("/usr/lib/postgresql"));
  QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  std::sort(versions.begin(), versions.end(),
            [](const QString& a, const QString& b) { return a.toDouble() > b.toDouble(); });
  for (const QString& v : versions) {
    const QString bin = root.filePath(v + "/bin");
    if (QFile::exists(bin + "/postgres") && QFile::exists(bin + "/initdb")) return bin;
  }
  throw std::runtime_error("PostgreSQL is not installed (run scripts/setup-deps)");
}

// Runs a program to its end with stdout and stderr merged. A two-minute timeout, a crash or a
// nonzero exit throws with the command line and its output, killing a process that is still
// running first.
QString Run(const QString& program, const QStringList& args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    if (p.state() != QProcess::NotRunning) {
      p.kill();
      p.waitForFinished();
    }
    throw std::runtime_error(
        (program + ' ' + args.join(' ') + ": " + QString::fromUtf8(p.readAll())).toStdString());
  }
  return QString::fromUtf8(p.readAll());
}

}  // namespace

QString PgCluster::Bin(const char* program) const {
  return bin_ + '/' + QString::fromLatin1(program);
}

QString PgCluster::RunAsServerUser(const QStringList& command) const {
  // Without root, the tools run as the test's own user. With root, runuser switches to postgres,
  // since the server refuses to run as root.
  if (!AsRoot()) return Run(command.first(), command.mid(1));
  return Run(QStringLiteral("runuser"), QStringList{"-u", "postgres", "--"} + command);
}

PgCluster::PgCluster(bool durable) : bin_(ServerBinFolder()), port_(FreePort()), durable_(durable) {
  // This check runs after the member initializers, so the server lookup and the port choice have
  // already happened.
  if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
  const QString data = dir_.filePath("data");
  QDir().mkpath(data);
  // Only the superuser's password goes to initdb, through a file; the desk password is set later
  // by CREATE ROLE.
  const QString superPassword = RandomSecret(), deskPassword = RandomSecret();
  const QString pwfile = dir_.filePath("superuser-password");
  {
    QFile f(pwfile);
    if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the password file");
    f.write(superPassword.toUtf8() + '\n');
  }
  if (AsRoot()) {
    // The server's user must reach its folder; the rest of the folder stays the test's.
    QFile::setPermissions(dir_.path(),
                          QFile::permissions(dir_.path()) | QFile::ExeOther | QFile::ReadOther);
    // initdb runs as postgres and must read this file, so it is opened to others and removed right
    // after initdb ends.
    QFile::setPermissions(pwfile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    const passwd* pw = ::getpwnam("postgres");
    if (pw == nullptr) throw std::runtime_error("no user postgres (run scripts/setup-deps)");
    // Only the data folder changes owner, because initdb writes into it as postgres.
    if (::chown(data.toLocal8Bit().constData(), pw->pw_uid, pw->pw_gid) != 0) {
      throw std::runtime_error("cannot give the cluster's folder to postgres");
    }
  }
  RunAsServerUser({Bin("initdb"), "-D", data, "-U", "postgres", "--pwfile=" + pwfile,
                   "--auth=scram-sha-256", "-E", "UTF8", "--locale=C.UTF-8", "--no-sync"});
  QFile::remove(pwfile);
  {
    QFile f(PgpassFile());
    if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the pgpass file");
    // Each pgpass line is host:port:database:user:password, where '*' matches any port and any
    // database.
    f.write(QStringLiteral("127.0.0.1:*:*:postgres:%1\n127.0.0.1:*:*:desk:%2\n")
                .arg(superPassword, deskPassword)
                .toUtf8());
    // libpq ignores a password file that group or others can read, so it is limited to the owner.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  }
  // Set in this process's environment, so psql started by Run and the desk's connections in this
  // process use it.
  qputenv("PGPASSFILE", PgpassFile().toLocal8Bit());
  // Another program may take the free port before the server binds it: try another one.
  for (int attempt = 1;; ++attempt) {
    try {
      Start();
      break;
    } catch (const std::runtime_error& e) {
      // Only a bind failure, recognised by the server's log text that Start throws, is retried,
      // with three attempts in all. Any other error, or the third failure, is rethrown as it is.
      if (attempt == 3 || std::string(e.what()).find("could not bind") == std::string::npos) {
        throw;
      }
      port_ = FreePort();
    }
  }
  // deskPassword holds only hex digits, so single quotes are enough to quote it.
  Psql("postgres", "CREATE ROLE desk LOGIN PASSWORD '" + deskPassword + "'");
}

PgCluster::~PgCluster() { Stop(); }

void PgCluster::Start() {
  // Starting a cluster that is already running does nothing.
  if (pid_ > 0) return;
  const QString data = dir_.filePath("data");
  // Every string the child needs is built before fork, so between fork and exec the child only
  // makes system calls.
  const QByteArray log = dir_.filePath("server.log").toLocal8Bit();
  const QByteArray dataPath = data.toLocal8Bit(), postgres = Bin("postgres").toLocal8Bit();
  const QByteArray port = QByteArray::number(port_);
  const char* fsync = durable_ ? "fsync=on" : "fsync=off";
  const passwd* pw = AsRoot() ? ::getpwnam("postgres") : nullptr;
  const pid_t test = ::getpid();
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    const int fd = ::open(log.constData(), O_WRONLY | O_CREAT | O_APPEND, 0666);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
    }
    if (pw != nullptr) {
      // Groups, then group, then user: once setuid drops root, the process can no longer change
      // its groups. Exit code 126 marks a failed switch and 127 a failed exec.
      if (::setgroups(0, nullptr) != 0 || ::setgid(pw->pw_gid) != 0 || ::setuid(pw->pw_uid) != 0) {
        ::_exit(126);
      }
    }
    ::ts::testing::EndWithTest(test);
    ::prctl(PR_SET_PDEATHSIG, SIGQUIT);  // the server's quickest stop
    ::execl(postgres.constData(), "postgres", "-D", dataPath.constData(), "-p", port.constData(),
            "-k", dataPath.constData(), "-c", "listen_addresses=127.0.0.1", "-c", fsync, "-c",
            "max_connections=60", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Up to 600 polls about 100 ms apart, the 60 s the error names. A child that has already ended
  // is reaped, and its log becomes the error text, which is where the constructor finds "could not
  // bind".
  for (int i = 0; i < 600; ++i) {
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      QFile f(QString::fromLocal8Bit(log));
      f.open(QIODevice::ReadOnly);
      throw std::runtime_error("the test's PostgreSQL ended at once: " + f.readAll().toStdString());
    }
    QProcess ready;
    ready.start(Bin("pg_isready"), {"-q", "-h", "127.0.0.1", "-p", QString::number(port_)});
    if (ready.waitForFinished(5000) && ready.exitCode() == 0) return;
    QThread::msleep(100);
  }
  // A server that did not answer in time gets the crash stop, so no process outlives the failed
  // start.
  Stop(true);
  throw std::runtime_error("the test's PostgreSQL did not start in 60 s");
}

void PgCluster::Stop(bool immediate) {
  if (pid_ <= 0) return;
  ::kill(pid_, immediate ? SIGQUIT : SIGINT);
  int status = 0;
  // Waits up to about 30 s (300 × 100 ms) for the server to end.
  for (int i = 0; i < 300 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) QThread::msleep(100);
  // If the process still exists after the wait, it is killed and waited for without a limit.
  if (::kill(pid_, 0) == 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
  }
  // Resetting pid_ lets Start run again and makes a second Stop do nothing.
  pid_ = -1;
}

ServerAddress PgCluster::Address(const QString& database) const {
  ServerAddress a;
  a.host = QStringLiteral("127.0.0.1");
  a.port = port_;
  a.database = database;
  a.user = QStringLiteral("desk");
  return a;
}

ServerAddress PgCluster::NewDatabase(const QString& name) {
  // The name is quoted as an identifier, so its letter case is kept.
  Psql("postgres", "CREATE DATABASE \"" + name + "\" OWNER desk");
  return Address(name);
}

QString PgCluster::Psql(const QString& database, const QString& sql) const {
  // -X skips psqlrc, and -A with -t gives bare unaligned rows without headers. ON_ERROR_STOP makes
  // a failing statement exit nonzero, so Run throws.
  return Run(Bin("psql"), {"-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-h", "127.0.0.1", "-p",
                           QString::number(port_), "-U", "postgres", "-d", database, "-c", sql})
      .trimmed();
}

PgCluster& SharedCluster() {
  // Set on the first call, this pid marks the process that made the cluster.
  static const pid_t owner = ::getpid();
  static std::unique_ptr<PgCluster> cluster;
  if (!cluster) {
    cluster = std::make_unique<PgCluster>();
    // Stopped at the test program's exit, never by a forked child's.
    std::atexit([] {
      if (::getpid() == owner)
        cluster.reset();
      else
        (void)cluster.release();
    });
  }
  return *cluster;
}

// The driver name must match exactly.
bool OnServer() { return qgetenv("TS_REGISTER_DRIVER") == "QPSQL"; }

}  // namespace zhangtai::testing
