#include "db/schema.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include "db/ledger.h"
#include "db/pg_schema.h"
#include "db/schema_sql.h"
#include "platform/ado/connection.h"
#include "platform/ado/translator.h"
#include "platform/runtime/files.h"

namespace dbschema {
namespace {

// Every error out-parameter in this file is optional; a null pointer simply drops the text.
void SetError(QString* error, const QString& text) {
  if (error) *error = text;
}

// Reads the message of the latest failure on `db`; it only means something right after a call on
// that connection failed.
QString LastError(sqlite3* db) {
  return QString::fromUtf8(sqlite3_errmsg(db));
}

}  // namespace

const char* SchemaSql() {
  return kSchemaSql;
}

bool ApplySchema(sqlite3* db, QString* error) {
  if (!db) {
    SetError(error, QStringLiteral("No database connection."));
    return false;
  }
  // Registered before the DDL runs, because the schema text names the SQLSERVER collation, which
  // the connection does not have until this call.
  ado::RegisterSqlServerFunctions(db);
  // A savepoint rather than BEGIN: it nests inside a transaction the caller already holds, and
  // starts one when there is none.
  if (sqlite3_exec(db, "SAVEPOINT apply_schema", nullptr, nullptr, nullptr) != SQLITE_OK) {
    SetError(error, LastError(db));
    return false;
  }
  // sqlite3_exec allocates `message` on failure; the failure path frees it, whichever of the three
  // steps set it.
  char* message = nullptr;
  const QString version = QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion);
  // The three steps short-circuit: the ledger runs only after the schema succeeded, and the
  // version only after both. When ApplyLedger fails, `message` stays null and the error text
  // ApplyLedger wrote is kept.
  if (sqlite3_exec(db, kSchemaSql, nullptr, nullptr, &message) != SQLITE_OK ||
      !ApplyLedger(db, error) ||
      sqlite3_exec(db, version.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
    if (message) SetError(error, QString::fromUtf8(message));
    sqlite3_free(message);
    // Undoes every step back to the savepoint and then drops the savepoint, so the connection is
    // left as it was before the call.
    sqlite3_exec(db, "ROLLBACK TO apply_schema; RELEASE apply_schema", nullptr, nullptr, nullptr);
    return false;
  }
  // Releasing the outermost savepoint commits; if that fails, the work is undone the same way.
  if (sqlite3_exec(db, "RELEASE apply_schema", nullptr, nullptr, nullptr) != SQLITE_OK) {
    SetError(error, LastError(db));
    sqlite3_exec(db, "ROLLBACK TO apply_schema; RELEASE apply_schema", nullptr, nullptr, nullptr);
    return false;
  }
  return true;
}

bool CreateDatabase(const QString& path, QString* error) {
  const QFileInfo info(path);
  if (path.isEmpty() || info.fileName().isEmpty()) {
    SetError(error, QStringLiteral("No database file name given."));
    return false;
  }
  // Checked here for a clear message; the NewOnly open below still refuses a file that appears
  // between the two checks.
  if (info.exists()) {
    SetError(error, QStringLiteral("The database file %1 already exists.").arg(path));
    return false;
  }
  if (!rt::MakeOwnerOnlyFolder(info.absolutePath())) {
    SetError(error, QStringLiteral("Cannot create the folder %1.").arg(info.absolutePath()));
    return false;
  }
  // Claim the name atomically: a file that appears meanwhile is never overwritten.
  QFile claim(path);
  if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly, rt::kOwnerOnlyFile)) {
    SetError(
        error,
        QStringLiteral("Cannot create the database file %1: %2").arg(path, claim.errorString()));
    return false;
  }
  // Only the name is needed; closing leaves an empty file, which SQLite opens as a new database.
  claim.close();

  sqlite3* db = nullptr;
  bool ok =
      sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
  if (!ok) {
    SetError(error, db ? LastError(db) : QStringLiteral("Cannot open %1.").arg(path));
  } else {
    ok = ApplySchema(db, error);
  }
  // The close runs on every path, also after a failed open. A close failure becomes the reported
  // error only when nothing failed before it.
  if (sqlite3_close(db) != SQLITE_OK && ok) {
    SetError(error, LastError(db));
    ok = false;
  }
  // Removes what this call made: the file exists only because the claim above created it.
  if (!ok) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
  }
  return ok;
}

int UpgradeOpenedDatabase(const ado::OpenedDatabase& opened, QString* error) {
  // The server upgrade reports no code of its own, so its failure is given as SQLITE_ERROR.
  if (opened.server) return pg::UpgradeDatabase(opened.server, error) ? 0 : SQLITE_ERROR;
  int code = SQLITE_OK;
  return UpgradeDatabase(opened.file, error, &code) ? SQLITE_OK : code;
}

// The one table that only a server's database holds (db/pg/schema.sql), as the connections
// should know it: its columns, their types and that they hold no NULL.
constexpr char kServerOnlySql[] =
    "CREATE TABLE VERSION_ESQUEMA (unica BOOLEAN NOT NULL PRIMARY KEY, version INTEGER NOT NULL);";

// The three texts, in order: the file schema, the ledger, and the table only a server holds.
void DeclareReferenceSchema() {
  ado::SetReferenceSchema({QString::fromUtf8(kSchemaSql), QString::fromUtf8(kLedgerSql),
                           QString::fromUtf8(kServerOnlySql)});
}

}  // namespace dbschema
