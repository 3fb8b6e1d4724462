/*
 * Implements DatabaseSite. Its two factories set up either a folder (a program folder plus a
 * server folder name) or a server's administrator connection. Each operation that touches a
 * database branches on onServer_: server work goes to the pg functions, and folder work goes to
 * files named <database>.db under datos/<server>. Existing files are looked up through
 * ado::FindDatabaseFile under a DataRootScope of the program folder, so they match the names the
 * connections would find.
 */
#include "db/site.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "db/pg_schema.h"
#include "db/schema.h"
#include "platform/ado/provider.h"
#include "platform/runtime/files.h"

namespace dbschema {
namespace {

void SetError(QString* error, const QString& text) {
  if (error) *error = text;
}

// Surrounding blanks are dropped: " DEMO " gives "DEMO.db".
QString FileName(const QString& database) {
  return database.trimmed() + QStringLiteral(".db");
}

}  // namespace

DatabaseSite DatabaseSite::Folder(const QString& home, const QString& server) {
  DatabaseSite s;
  s.home_ = home;
  s.server_ = server;
  return s;
}

DatabaseSite DatabaseSite::Server(const QString& admin) {
  DatabaseSite s;
  s.onServer_ = true;
  s.admin_ = admin;
  return s;
}

QString DatabaseSite::ServerAdministrator(const QString& server) {
  return pg::AdminConninfo(server);
}

QString DatabaseSite::FolderPath() const {
  // Looks for the server folder under datos without regard to case. When none exists yet, the name
  // is used as given, so a folder still to be made gets that spelling.
  const QDir datos(QDir(home_).filePath(QStringLiteral("datos")));
  const QString found = rt::FindEntry(datos, server_, QDir::Dirs);
  return found.isEmpty() ? datos.filePath(server_) : found;
}

QString DatabaseSite::Where(const QString& database) const {
  // On a server the name comes back empty when it cannot be a server name (see pg::ServerName).
  if (onServer_) return pg::ServerName(database);
  return QDir(FolderPath()).filePath(FileName(database));
}

QString DatabaseSite::ConnectionString(const QString& database, const QString& login,
                                       QString* error) const {
  QString server = server_;
  if (onServer_) {
    // The ADO string needs a host; an administrator connection through a socket folder names none,
    // so no string can be built.
    server = pg::AdoServer(admin_);
    if (server.isEmpty()) {
      SetError(error, QStringLiteral("The server's connection string names no host: ") + admin_);
      return {};
    }
  }
  // The same name fills UId and Pwd, matching how the logins are created with their name as
  // password.
  return QStringLiteral("PROVIDER=SQLOLEDB;Server=%1;Database=%2;UId=%3;Pwd=%3;")
      .arg(server, database, login);
}

bool DatabaseSite::Exists(const QString& database, bool* exists, QString* error) const {
  if (onServer_) return pg::Holds(admin_, database, false, exists, error);
  // The scope sets ado's data root to the program folder only for the length of this lookup.
  const ado::DataRootScope root(home_);
  *exists = ado::FindDatabaseFile(server_, database).has_value();
  return true;
}

bool DatabaseSite::LoginExists(const QString& login, bool* exists, QString* error) const {
  if (onServer_) return pg::Holds(admin_, login, true, exists, error);
  *exists = false;
  return true;
}

bool DatabaseSite::Create(const QString& database, const QString& login, QString* error) const {
  if (onServer_) return pg::CreateDatabase(admin_, database, error, login);
  // A folder database has no login: `login` is ignored, and CreateDatabase makes the file and any
  // missing parent folders.
  return CreateDatabase(Where(database), error);
}

bool DatabaseSite::Remove(const QString& database, QString* error) const {
  if (onServer_) return pg::DropDatabase(admin_, database, error);
  // Starts from the expected path, then prefers the file actually found, which may differ in case.
  QString path = Where(database);
  {
    const ado::DataRootScope root(home_);
    if (const auto found = ado::FindDatabaseFile(server_, database)) path = *found;
  }
  // The empty suffix is the database file itself; the others are SQLite's journal, WAL and
  // shared-memory files. Missing ones are skipped, so removing an absent database succeeds.
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    const QString p = path + QString::fromLatin1(suffix);
    if (QFileInfo::exists(p) && !QFile::remove(p)) {
      SetError(error, QStringLiteral("Cannot remove %1.").arg(p));
      return false;
    }
  }
  return true;
}

bool DatabaseSite::Replace(const QString& from, const QString& to, QString* error) const {
  if (onServer_) return pg::ReplaceDatabase(admin_, from, to, error);
  // The target and its side files go first, so the rename below never meets an existing file; only
  // the source's main file is renamed.
  if (!Remove(to, error)) return false;
  const QString source = Where(from), target = Where(to);
  if (QFile::rename(source, target)) return true;
  SetError(error, QStringLiteral("Cannot move %1 to %2.").arg(source, target));
  return false;
}

}  // namespace dbschema
