/*
 * Builds test databases, either as a SQLite file under the program folder or as a freshly created
 * PostgreSQL database, and gives tests one small interface to insert rows, run statements and read
 * a single value. The constructor opens exactly one of the two connections, and each operation
 * dispatches on pg_ first, then db_. A failed step records its message in error_ through Fail,
 * which reads it from whichever connection is open. The server database is dropped by the
 * destructor only when this fixture created it, which created_ records.
 */
#include "db/fixture.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QStringList>
#include <atomic>
#include <memory>
#include <optional>

#include "db/pg_schema.h"
#include "db/schema.h"
#include "platform/ado/sqlite_handles.h"
#include "platform/ado/translator.h"

namespace dbschema {
namespace {

QString QuoteName(const QString& name) {
  QString quoted = name;
  // Embedded double quotes are doubled, so a"b becomes "a""b".
  quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

int Bind(sqlite3_stmt* stmt, int index, const QVariant& value) {
  // Invalid and null variants both bind as SQL NULL.
  if (!value.isValid() || value.isNull()) return sqlite3_bind_null(stmt, index);
  switch (value.typeId()) {
    case QMetaType::Bool:
      return sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
      // Every listed integer kind binds as a 64-bit integer; unlisted kinds, such as unsigned
      // 64-bit, fall to the text branch.
      return sqlite3_bind_int64(stmt, index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
      return sqlite3_bind_double(stmt, index, value.toDouble());
    case QMetaType::QDate:
      // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because the temporary
      // QByteArray ends with the statement.
      return sqlite3_bind_text(stmt, index,
                               value.toDate().toString(Qt::ISODate).toUtf8().constData(), -1,
                               SQLITE_TRANSIENT);
    case QMetaType::QDateTime:
      // Seconds precision with a blank separator; milliseconds are dropped.
      return sqlite3_bind_text(
          stmt, index,
          value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8().constData(),
          -1, SQLITE_TRANSIENT);
    default:
      return sqlite3_bind_text(stmt, index, value.toString().toUtf8().constData(), -1,
                               SQLITE_TRANSIENT);
  }
}

QVariant ColumnValue(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
      return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
      return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_NULL:
      return QVariant(QMetaType(QMetaType::QString));  // valid but null
    default:
      // Anything else, blobs included, is read as UTF-8 text of the column's byte length.
      return QVariant(
          QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                            sqlite3_column_bytes(stmt, column)));
  }
}

using PgResult = std::unique_ptr<PGresult, decltype(&PQclear)>;

// A value as a PostgreSQL text parameter (nothing for NULL), as Bind gives it to SQLite.
std::optional<QByteArray> PgText(const QVariant& value) {
  // Nothing means a null pointer in the parameter array, which libpq sends as NULL.
  if (!value.isValid() || value.isNull()) return std::nullopt;
  switch (value.typeId()) {
    case QMetaType::Bool:
      return QByteArray(value.toBool() ? "1" : "0");
    case QMetaType::Double:
    case QMetaType::Float:
      // Seventeen significant digits let a double round-trip through its text exactly.
      return QByteArray::number(value.toDouble(), 'g', 17);
    case QMetaType::QDate:
      return value.toDate().toString(Qt::ISODate).toUtf8();
    case QMetaType::QDateTime:
      return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    default:
      return value.toString().toUtf8();
  }
}

// A value of a PostgreSQL result as ColumnValue reads SQLite's: integers, decimals, else text.
QVariant PgValue(const PGresult* r, int row, int column) {
  // NULL comes back as a null QString variant, the same as ColumnValue gives for SQLite.
  if (PQgetisnull(r, row, column)) return QVariant(QMetaType(QMetaType::QString));
  const QString text = QString::fromUtf8(PQgetvalue(r, row, column));
  switch (PQftype(r, column)) {
    case 20:  // int8
    case 21:  // int2
    case 23:  // int4
      return QVariant(text.toLongLong());
    case 700:   // float4
    case 701:   // float8
    case 1700:  // numeric
      return QVariant(text.toDouble());
    default:
      return QVariant(text);
  }
}

}  // namespace

QString DatabasePath(const QString& root, const QString& server, const QString& database) {
  // cleanPath collapses doubled separators and "." parts, so the same database always maps to the
  // same path string.
  return QDir::cleanPath(
      QDir(root).filePath(QStringLiteral("datos/%1/%2.db").arg(server, database)));
}

Fixture::Fixture(const QString& root, const QString& server, const QString& database,
                 const QString& pgAdmin)
    : server_(server), database_(database), pgAdmin_(pgAdmin) {
  // The server branch never sets path_, which stays empty there.
  if (onServer()) {
    OpenOnServer();
    return;
  }
  path_ = DatabasePath(root, server, database);
  // CreateDatabase fills error_ on failure; db_ stays null, so ok() reports false.
  if (!CreateDatabase(path_, &error_)) return;
  // The open does not ask SQLite to create the file, so it needs the file CreateDatabase made.
  if (sqlite3_open_v2(path_.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) !=
      SQLITE_OK) {
    // sqlite3_open_v2 usually returns a handle even on failure, so Fail can read its message
    // before Close releases it.
    Fail();
    Close();
    return;
  }
  ado::RegisterSqlServerFunctions(db_);
}

bool Fixture::OpenOnServer() {
  // The program's connections read its columns as the reference schema declares them; so do
  // those of the tests that open this database.
  DeclareReferenceSchema();
  // The process id together with a process-wide counter keeps names apart across concurrent
  // processes and fixtures; database "X" in process 42 becomes "X_42_1" for the first fixture.
  static std::atomic<int> counter{0};
  database_ = QStringLiteral("%1_%2_%3").arg(database_).arg(getpid()).arg(++counter);
  // Host and port are taken from the administrator string; without a port, server_ is just the
  // host.
  const QString host =
      QRegularExpression(QStringLiteral("host=(\\S+)")).match(pgAdmin_).captured(1);
  const QString port =
      QRegularExpression(QStringLiteral("port=(\\d+)")).match(pgAdmin_).captured(1);
  server_ = port.isEmpty() ? host : host + u':' + port;
  if (host.isEmpty()) {
    error_ = QStringLiteral("The server's connection string names no host: ") + pgAdmin_;
    return false;
  }
  // created_ is set only once the database exists, so the destructor drops nothing it did not
  // make.
  if (!pg::CreateDatabase(pgAdmin_, database_, &error_)) return false;
  created_ = true;
  pg_ = PQconnectdb(pg::Conninfo(pgAdmin_, pg::ServerName(database_)).toUtf8().constData());
  if (PQstatus(pg_) != CONNECTION_OK) {
    Fail();
    Close();
    return false;
  }
  // The client encoding matches the UTF-8 that every statement and parameter is converted to.
  PQsetClientEncoding(pg_, "UTF8");
  return true;
}

QString Fixture::ConnectionString() const {
  // On a server the login is the database's own name; on SQLite it is a fixed login. %3 fills both
  // UId and Pwd.
  const QString login = onServer() ? database_ : QStringLiteral("sa");
  return QStringLiteral("PROVIDER=SQLOLEDB;Server=%1;Database=%2;UId=%3;Pwd=%3;")
      .arg(server_, database_, login);
}

Fixture::~Fixture() {
  // The connection is closed before the drop, because PostgreSQL refuses to drop a database that
  // still has open connections.
  Close();
  QString error;
  if (created_) pg::DropDatabase(pgAdmin_, database_, &error);
}

void Fixture::Close() {
  // Nulling the pointers makes Close repeatable, since the destructor calls it again after an
  // explicit Close.
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
  if (pg_) PQfinish(pg_);
  pg_ = nullptr;
}

bool Fixture::Fail() {
  if (pg_) {
    error_ = QString::fromUtf8(PQerrorMessage(pg_)).trimmed();
    return false;
  }
  // A null db_ here means sqlite3_open_v2 could not allocate a handle.
  error_ = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("Out of memory.");
  return false;
}

bool Fixture::Insert(const QString& table, const Row& row) {
  if (pg_) return InsertOnServer(table, row);
  if (!db_) return false;
  QStringList names;
  QStringList marks;
  for (const auto& [name, value] : row) {
    names << QuoteName(name);
    marks << QStringLiteral("?");
  }
  // An empty row inserts a row of column defaults.
  const QString sql =
      row.empty()
          ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QuoteName(table))
          : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(QuoteName(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
  ado::StatementHandle stmt;
  if (ado::Prepare(db_, sql.toUtf8().constData(), -1, stmt) != SQLITE_OK) return Fail();
  // SQLite parameters are numbered from 1, in the row's order.
  int index = 1;
  for (const auto& entry : row) {
    if (Bind(stmt.get(), index++, entry.second) != SQLITE_OK) {
      stmt.reset();
      return Fail();
    }
  }
  // One step is enough for an INSERT; any result other than SQLITE_DONE is a failure.
  const bool done = sqlite3_step(stmt.get()) == SQLITE_DONE;
  if (!done) Fail();
  return done;
}

// The server folds unquoted names to lower case, as its schema's names are: they go unquoted.
bool Fixture::InsertOnServer(const QString& table, const Row& row) {
  QStringList names;
  QStringList marks;
  std::vector<std::optional<QByteArray>> texts;
  std::vector<const char*> values;
  for (const auto& [name, value] : row) {
    names << name;
    // Placeholders are numbered by position: $1, $2, and so on.
    marks << QStringLiteral("$%1").arg(names.size());
    texts.push_back(PgText(value));
  }
  // The pointers are taken after `texts` has stopped growing, so they refer to its final elements.
  for (const auto& t : texts) values.push_back(t ? t->constData() : nullptr);
  const QString sql =
      row.empty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                  : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
  // Parameters go as text with their types left to the server; the result is cleared when `r` goes
  // out of scope.
  const PgResult r(PQexecParams(pg_, sql.toUtf8().constData(), static_cast<int>(values.size()),
                                nullptr, values.data(), nullptr, nullptr, 0),
                   &PQclear);
  // Fail always returns false, so the expression is the insert's outcome, with error_ set when it
  // fails.
  return PQresultStatus(r.get()) == PGRES_COMMAND_OK || Fail();
}

bool Fixture::Exec(const QString& sql) {
  if (pg_) {
    const PgResult r(PQexec(pg_, sql.toUtf8().constData()), &PQclear);
    const ExecStatusType s = PQresultStatus(r.get());
    // TUPLES_OK is also accepted, so statements that return rows count as success.
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK || Fail();
  }
  if (!db_) return false;
  char* message = nullptr;
  if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
    // The message sqlite3_exec allocated is preferred; otherwise the connection's last error is
    // used.
    error_ = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errmsg(db_));
    sqlite3_free(message);
    return false;
  }
  return true;
}

QVariant Fixture::Scalar(const QString& sql) {
  if (pg_) {
    const PgResult r(PQexec(pg_, sql.toUtf8().constData()), &PQclear);
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
      Fail();
      return {};
    }
    // An empty result gives an invalid QVariant, as the SQLite branch does.
    return PQntuples(r.get()) > 0 ? PgValue(r.get(), 0, 0) : QVariant();
  }
  if (!db_) return {};
  ado::StatementHandle stmt;
  if (ado::Prepare(db_, sql.toUtf8().constData(), -1, stmt) != SQLITE_OK) {
    Fail();
    return {};
  }
  QVariant value;
  // Only the first row is stepped; the rest of the result is discarded with the statement.
  const int rc = sqlite3_step(stmt.get());
  if (rc == SQLITE_ROW) {
    value = ColumnValue(stmt.get(), 0);
  } else if (rc != SQLITE_DONE) {
    Fail();
  }
  return value;
}

}  // namespace dbschema
