#include "db/fixture.h"

#include <sqlite3.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QStringList>

#include "db/schema.h"
#include "platform/ado/sqlite_handles.h"
#include "platform/ado/translator.h"

namespace dbschema {
namespace {

QString QuoteName(const QString& name) {
  QString quoted = name;
  quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

int Bind(sqlite3_stmt* stmt, int index, const QVariant& value) {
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
      return sqlite3_bind_int64(stmt, index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
      return sqlite3_bind_double(stmt, index, value.toDouble());
    case QMetaType::QDate:
      return sqlite3_bind_text(stmt, index,
                               value.toDate().toString(Qt::ISODate).toUtf8().constData(), -1,
                               SQLITE_TRANSIENT);
    case QMetaType::QDateTime:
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
      return QVariant(
          QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                            sqlite3_column_bytes(stmt, column)));
  }
}

}  // namespace

QString DatabasePath(const QString& root, const QString& server, const QString& database) {
  return QDir::cleanPath(
      QDir(root).filePath(QStringLiteral("datos/%1/%2.db").arg(server, database)));
}

Fixture::Fixture(const QString& root, const QString& server, const QString& database)
    : path_(DatabasePath(root, server, database)) {
  if (!CreateDatabase(path_, &error_)) return;
  if (sqlite3_open_v2(path_.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) !=
      SQLITE_OK) {
    Fail();
    Close();
    return;
  }
  ado::RegisterSqlServerFunctions(db_);
}

Fixture::~Fixture() {
  Close();
}

void Fixture::Close() {
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

bool Fixture::Fail() {
  error_ = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("Out of memory.");
  return false;
}

bool Fixture::Insert(const QString& table, const Row& row) {
  if (!db_) return false;
  QStringList names;
  QStringList marks;
  for (const auto& [name, value] : row) {
    names << QuoteName(name);
    marks << QStringLiteral("?");
  }
  const QString sql =
      row.empty()
          ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QuoteName(table))
          : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(QuoteName(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
  ado::StatementHandle stmt;
  if (ado::Prepare(db_, sql.toUtf8().constData(), -1, stmt) != SQLITE_OK) return Fail();
  int index = 1;
  for (const auto& entry : row) {
    if (Bind(stmt.get(), index++, entry.second) != SQLITE_OK) {
      stmt.reset();
      return Fail();
    }
  }
  const bool done = sqlite3_step(stmt.get()) == SQLITE_DONE;
  if (!done) Fail();
  return done;
}

bool Fixture::Exec(const QString& sql) {
  if (!db_) return false;
  char* message = nullptr;
  if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
    error_ = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errmsg(db_));
    sqlite3_free(message);
    return false;
  }
  return true;
}

QVariant Fixture::Scalar(const QString& sql) {
  if (!db_) return {};
  ado::StatementHandle stmt;
  if (ado::Prepare(db_, sql.toUtf8().constData(), -1, stmt) != SQLITE_OK) {
    Fail();
    return {};
  }
  QVariant value;
  const int rc = sqlite3_step(stmt.get());
  if (rc == SQLITE_ROW) {
    value = ColumnValue(stmt.get(), 0);
  } else if (rc != SQLITE_DONE) {
    Fail();
  }
  return value;
}

}  // namespace dbschema
