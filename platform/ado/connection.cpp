#include "platform/ado/connection.h"

#include <sqlite3.h>

#include <QDir>
#include <climits>

#include "platform/ado/pg_session.h"
#include "platform/ado/sqlite_handles.h"
#include "platform/ado/statement_cache.h"
#include "platform/ado/translator.h"
#include "platform/runtime/err.h"
#include "platform/runtime/files.h"

namespace ado {

namespace {

const QString kSource = QStringLiteral("ADODB.Connection");

QString Key(const std::map<QString, QString>& keys, std::initializer_list<const char*> names) {
  for (const char* n : names) {
    auto it = keys.find(QString::fromLatin1(n));
    if (it != keys.end()) return it->second;
  }
  return {};
}

bool Matches(const std::vector<rt::Variant>& restrictions, size_t i, const QString& value) {
  if (i >= restrictions.size()) return true;
  const QString* r = restrictions[i].As<QString>();
  if (!r) return true;  // Empty, Null or not a text: no restriction
  return r->compare(value, Qt::CaseInsensitive) == 0;
}

ColumnInfo SchemaColumn(const char* name, const char* declType) {
  ColumnInfo c = DescribeDeclaredType(QString::fromLatin1(declType));
  c.name = QString::fromLatin1(name);
  return c;
}

rt::Variant TextOrNull(const unsigned char* p) {
  if (!p) return rt::Variant::Null();
  return rt::Variant(QString::fromUtf8(reinterpret_cast<const char*>(p)));
}

// The PostgreSQL server a connection string's Server names: any name that is not a folder under
// datos/ (an empty one is datos/ itself).
std::optional<PgAddress> PgServerOf(const QString& server) {
  const QString s = server.trimmed();
  if (s.isEmpty()) return std::nullopt;
  if (!rt::FindEntry(QDir(DataRoot() + QStringLiteral("/datos")), s, QDir::Dirs).isEmpty())
    return std::nullopt;
  return ParsePgServer(s);
}

OpenHook& TheOpenHook() {
  static OpenHook hook;
  return hook;
}

}  // namespace

void SetOpenHook(OpenHook hook) {
  TheOpenHook() = std::move(hook);
}

Connection::Connection() = default;

Connection::~Connection() {
  CloseHandle();
}

void Connection::CloseHandle() {
  statements_.reset();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void Connection::Open(const QString& connectionString, const QString& userId,
                      const QString& password, long options) {
  errors_.Clear();
  if (db_ || pg_) rt::Raise(kAdoObjectOpen, {}, kSource);
  const QString text = connectionString.isEmpty() ? connectionString_ : connectionString;
  const auto keys = ParseConnectionString(text);
  if (ProviderOf(keys) != ProviderKind::SqlServer)
    rt::Raise(kAdoProviderNotFound, QStringLiteral("provider not available on this system"),
              kSource);
  if (faults::TakeFailedOpen()) Fail({{MakeProviderError(kNativeServerNotFound)}});
  QString database = Key(keys, {"DATABASE", "INITIAL CATALOG"});
  if (database.isEmpty()) database = database_;
  const QString server = Key(keys, {"SERVER", "DATA SOURCE", "ADDRESS"});
  // The arguments win over the string's login; a file database has no logins.
  const QString user = userId.isEmpty() ? Key(keys, {"UID", "USER ID"}) : userId;
  const QString pwd = password.isEmpty() ? Key(keys, {"PWD", "PASSWORD"}) : password;
  if (const std::optional<PgAddress> address = PgServerOf(server)) {
    try {
      pg_ = std::make_unique<PgSession>(*address, database, user, pwd, commandTimeout_);
    } catch (const ProviderFailure& f) {
      Fail(f);
    }
  } else {
    db_ = OpenFile(server, database);
    statements_ = std::make_unique<StatementCache>();
  }
  tranCount_ = 0;
  connectionString_ = text;
  server_ = server;
  database_ = database;
  user_ = user;
  (void)options;
}

sqlite3* Connection::OpenFile(const QString& server, const QString& database) {
  const auto path = FindDatabaseFile(server, database);
  if (!path)
    Fail({{MakeProviderError(
        kNativeCannotOpenDatabase,
        QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.")
            .arg(database))}});
  sqlite3* db = nullptr;
  // A connection is used by one thread at a time: SQLite's own locking of the handle is left
  // out (every call into SQLite took a mutex).
  int rc = sqlite3_open_v2(path->toUtf8().constData(), &db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  DatabaseHandle owner(db);  // closed on every failure below
  if (rc == SQLITE_OK) {
    // Before the first statement: a file busy with another workstation's write waits as every
    // other call does.
    ApplyTimeout(db);
    // Touch the file so that a file that is not a database fails here, not later.
    rc = sqlite3_exec(db, "PRAGMA foreign_keys = ON; SELECT count(*) FROM sqlite_master;", nullptr,
                      nullptr, nullptr);
  }
  if (rc != SQLITE_OK) {
    ProviderFailure f = FailureFromSqlite(db, rc, false);
    // Still locked when the time-out ran out is a lock time-out (1222), not a missing database.
    if (f.entries.front().NativeError != kNativeBusy)
      f.entries.front().NativeError = kNativeCannotOpenDatabase;
    owner.reset();
    Fail(f);
  }
  // Write-ahead logging: workstations read while another commits, and a commit costs one sync;
  // FULL syncs that too, so a saved document survives a power cut. A file that cannot switch
  // now (another workstation is writing) keeps its journal and switches at a later open.
  sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;", nullptr, nullptr,
               nullptr);
  RegisterSqlServerFunctions(db);
  if (const OpenHook& hook = TheOpenHook()) {
    QString why;
    rc = hook(db, &why);
    if (rc != SQLITE_OK) {
      ProviderFailure f;
      f.entries.push_back(MapSqliteError(rc, why));
      owner.reset();
      Fail(f);
    }
  }
  return owner.release();
}

void Connection::ApplyTimeout(sqlite3* db) const {
  if (!db) return;
  sqlite3_busy_timeout(
      db, commandTimeout_ == 0 ? INT_MAX : int(std::min(commandTimeout_, 2000000L) * 1000));
}

void Connection::Close() {
  if (!db_ && !pg_) rt::Raise(kAdoObjectClosed, {}, kSource);
  if (db_) CloseHandle();
  pg_.reset();
  tranCount_ = 0;
  transactionLost_ = false;
}

void Connection::BeginProviderCall() {
  errors_.Clear();
  if (!db_ && !pg_) rt::Raise(kAdoConnectionInvalid, {}, kSource);
  RefuseInLostTransaction(nullptr);
  if (faults::TakeDroppedOperation()) Fail({{MakeProviderError(kNativeNetwork)}});
}

void Connection::Lose() {
  if (tranCount_ > 0 || InTransaction()) transactionLost_ = true;
  // The server drops the transaction of a session it lost.
  if (pg_) pg_->DropTransaction();
  if (db_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  tranCount_ = 0;
}

bool Connection::RefuseInLostTransaction(const QString* text) {
  if (!transactionLost_) return false;
  bool rollback = false;
  if (text) {
    // Only the transaction statements matter here: what the batch would do is not run.
    std::vector<QString> statements;
    rt::Try([&] { statements = TranslateBatch(*text, SqlTarget::Postgres); });
    for (const QString& s : statements) {
      if (s == QLatin1String("COMMIT") || s == QLatin1String("ROLLBACK")) {
        transactionLost_ = false;
        rollback = s == QLatin1String("ROLLBACK") && statements.size() == 1;
        break;
      }
    }
  }
  if (rollback) return true;
  Error e = MakeProviderError(kNativeNetwork);
  e.Description +=
      QStringLiteral(" (The connection was lost inside a transaction: the server rolled it back.)");
  Fail({{e}});
}

void Connection::Fail(const ProviderFailure& failure) {
  if (IsLostSession(failure.entries.front())) Lose();
  for (const Error& e : failure.entries) errors_.Add(e);
  const Error& first = failure.entries.front();
  rt::Raise(first.Number, first.Description, first.Source);
}

BatchResult Connection::Run(const QString& sqlServerText, bool keyed) {
  // A statement the translator refuses is a syntax error of the server's.
  auto refused = [this](const rt::Error& e) {
    Fail({{MakeProviderError(kNativeSyntax, e.Description())}});
  };
  BatchPlan plan;
  try {
    plan = pg_ ? pg_->Plan(sqlServerText) : statements_->Plan(sqlServerText);
  } catch (const rt::Error& e) {
    refused(e);
  }
  try {
    if (pg_) return pg_->Run(plan, keyed, tranCount_);
    return RunBatch(db_, *statements_, plan, keyed, &tranCount_);
  } catch (const ProviderFailure& f) {
    Fail(f);
  }
}

void Connection::RunTransaction(const QString& statement) {
  errors_.Clear();
  if (!db_ && !pg_) rt::Raise(kAdoConnectionInvalid, {}, kSource);
  if (RefuseInLostTransaction(&statement)) return;
  if (faults::TakeDroppedOperation()) DropStatement(statement);
  try {
    if (pg_) {
      pg_->Run(TranslateBatch(statement, SqlTarget::Postgres), false, tranCount_);
    } else {
      RunStatements(db_, {statement}, false, &tranCount_);
    }
  } catch (const ProviderFailure& f) {
    Fail(f);
  }
}

std::shared_ptr<Recordset> Connection::Execute(const QString& commandText, long* recordsAffected,
                                               long options) {
  errors_.Clear();
  if (!db_ && !pg_) rt::Raise(kAdoConnectionInvalid, {}, kSource);
  if (RefuseInLostTransaction(&commandText)) {
    if (recordsAffected) *recordsAffected = 0;
    return std::make_shared<Recordset>();
  }
  if (faults::TakeDroppedOperation()) DropStatement(commandText);
  BatchResult result = Run(commandText, false);
  if (recordsAffected) *recordsAffected = result.recordsAffected;
  auto rs = std::make_shared<Recordset>();
  if (result.rowset && !(options != -1 && (options & adExecuteNoRecords)))
    rs->Attach(std::move(*result.rowset), commandText, Self());
  return rs;
}

std::shared_ptr<Connection> Connection::Self() {
  return weak_from_this().lock();
}

long Connection::BeginTrans() {
  RunTransaction(QStringLiteral("BEGIN TRANSACTION"));
  return tranCount_;
}

void Connection::CommitTrans() {
  RunTransaction(QStringLiteral("COMMIT TRANSACTION"));
}

void Connection::RollbackTrans() {
  RunTransaction(QStringLiteral("ROLLBACK TRANSACTION"));
}

void Connection::DropStatement(const QString& text) {
  Lose();
  // A COMMIT or ROLLBACK sent on the lost link ended the transaction with it.
  RefuseInLostTransaction(&text);
  Fail({{MakeProviderError(kNativeNetwork)}});
}

bool Connection::InTransaction() const {
  if (transactionLost_) return true;
  if (pg_) return pg_->InTransaction();
  return db_ && !sqlite3_get_autocommit(db_);
}

void Connection::CursorLocation(int location) {
  if (location != adUseServer && location != adUseClient)
    rt::Raise(kAdoInvalidArgument,
              QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or "
                             "are in conflict with one another."),
              kSource);
  cursorLocation_ = location;
}

void Connection::CommandTimeout(long seconds) {
  if (seconds < 0)
    rt::Raise(kAdoInvalidArgument,
              QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or "
                             "are in conflict with one another."),
              kSource);
  commandTimeout_ = seconds;
  ApplyTimeout(db_);
  if (pg_) pg_->SetCommandTimeout(seconds);
}

void Connection::DefaultDatabase(const QString& name) {
  if (!db_ && !pg_) {
    database_ = name;
    return;
  }
  BeginProviderCall();
  if (name.trimmed().compare(database_, Qt::CaseInsensitive) == 0) return;
  if (InTransaction())
    Fail({{MakeProviderError(kNativeNone, QStringLiteral("The database cannot be changed while a "
                                                         "transaction is open."))}});
  if (pg_) {
    try {
      pg_ = pg_->Reopen(name);
    } catch (const ProviderFailure& f) {
      Fail(f);
    }
  } else {
    sqlite3* db = OpenFile(server_, name);
    CloseHandle();
    db_ = db;
    statements_ = std::make_unique<StatementCache>();
  }
  tranCount_ = 0;
  database_ = name.trimmed();
}

void Connection::ConnectionString(const QString& text) {
  if (db_ || pg_) rt::Raise(kAdoObjectOpen, {}, kSource);
  connectionString_ = text;
}

std::shared_ptr<Recordset> Connection::OpenSchema(int schema,
                                                  const std::vector<rt::Variant>& restrictions) {
  if (schema != adSchemaTables && schema != adSchemaColumns) {
    errors_.Clear();
    rt::Raise(kAdoNotUpdatable,
              QStringLiteral("Object or provider is not capable of performing requested "
                             "operation."),
              kSource);
  }
  BeginProviderCall();
  // Tables and views, by name.
  std::vector<std::pair<QString, QString>> objects;
  if (pg_) {
    try {
      objects = pg_->Objects();
    } catch (const ProviderFailure& f) {
      Fail(f);
    }
  } else {
    StatementHandle handle;
    const char* sql =
        "SELECT name, type FROM sqlite_master WHERE type IN ('table', 'view') "
        "AND substr(name, 1, 7) <> 'sqlite_' ORDER BY name";
    int rc = Prepare(db_, sql, -1, handle);
    sqlite3_stmt* st = handle.get();
    while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
      objects.emplace_back(
          QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
          QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))).toUpper());
      rc = SQLITE_OK;
    }
    handle.reset();
    if (rc != SQLITE_DONE && rc != SQLITE_OK) Fail(FailureFromSqlite(db_, rc, false));
  }
  const rt::Variant catalog(database_);
  const rt::Variant owner(QStringLiteral("dbo"));
  Snapshot s;
  if (schema == adSchemaTables) {
    for (const auto& [name, type] : {std::pair{"TABLE_CATALOG", "NVARCHAR(128)"},
                                     {"TABLE_SCHEMA", "NVARCHAR(128)"},
                                     {"TABLE_NAME", "NVARCHAR(128)"},
                                     {"TABLE_TYPE", "NVARCHAR(32)"},
                                     {"DESCRIPTION", "NVARCHAR(255)"}})
      s.AddColumn(SchemaColumn(name, type));
    for (const auto& [name, type] : objects) {
      if (!Matches(restrictions, 2, name) || !Matches(restrictions, 3, type)) continue;
      s.AppendRow({catalog, owner, rt::Variant(name), rt::Variant(type), rt::Variant::Null()});
    }
  } else {
    for (const auto& [name, type] : {std::pair{"TABLE_CATALOG", "NVARCHAR(128)"},
                                     {"TABLE_SCHEMA", "NVARCHAR(128)"},
                                     {"TABLE_NAME", "NVARCHAR(128)"},
                                     {"COLUMN_NAME", "NVARCHAR(128)"},
                                     {"ORDINAL_POSITION", "INTEGER"},
                                     {"COLUMN_HASDEFAULT", "BIT"},
                                     {"COLUMN_DEFAULT", "NVARCHAR(255)"},
                                     {"IS_NULLABLE", "BIT"},
                                     {"DATA_TYPE", "SMALLINT"},
                                     {"CHARACTER_MAXIMUM_LENGTH", "INTEGER"},
                                     {"NUMERIC_PRECISION", "SMALLINT"},
                                     {"NUMERIC_SCALE", "SMALLINT"}})
      s.AddColumn(SchemaColumn(name, type));
    // One row of the result for a column of `table`.
    auto add = [&](const QString& table, const QString& column, int ordinal,
                   const rt::Variant& defaultValue, bool nullable, const ColumnInfo& info) {
      const bool text = IsTextType(info.type);
      const bool numeric = info.type == adNumeric || info.type == adDecimal;
      s.AppendRow({catalog, owner, rt::Variant(table), rt::Variant(column),
                   rt::Variant(int32_t(ordinal)), rt::Variant(!defaultValue.IsNull()), defaultValue,
                   rt::Variant(nullable),
                   rt::Variant::Integer(int16_t(info.type == adEmpty ? adVarWChar : info.type)),
                   text ? rt::Variant(int32_t(info.definedSize)) : rt::Variant::Null(),
                   numeric ? rt::Variant::Integer(int16_t(info.precision)) : rt::Variant::Null(),
                   numeric ? rt::Variant::Integer(int16_t(info.scale)) : rt::Variant::Null()});
    };
    StatementHandle handle;
    if (db_)
      Prepare(db_, "SELECT cid, name, type, \"notnull\", dflt_value FROM pragma_table_info(?)", -1,
              handle);
    sqlite3_stmt* st = handle.get();
    for (const auto& object : objects) {
      const QString& table = object.first;
      if (!Matches(restrictions, 2, table)) continue;
      if (pg_) {
        std::vector<PgSession::ObjectColumn> columns;
        try {
          columns = pg_->Columns(table.toLower());
        } catch (const ProviderFailure& f) {
          Fail(f);
        }
        for (const PgSession::ObjectColumn& c : columns) {
          if (!Matches(restrictions, 3, c.name)) continue;
          add(table, c.name, c.ordinal,
              c.defaultText ? rt::Variant(*c.defaultText) : rt::Variant::Null(), c.nullable,
              c.info);
        }
        continue;
      }
      const QByteArray t = table.toUtf8();
      sqlite3_reset(st);
      sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
      while (sqlite3_step(st) == SQLITE_ROW) {
        const QString column =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        if (!Matches(restrictions, 3, column)) continue;
        add(table, column, sqlite3_column_int(st, 0) + 1, TextOrNull(sqlite3_column_text(st, 4)),
            sqlite3_column_int(st, 3) == 0,
            DescribeDeclaredType(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)))));
      }
    }
  }
  s.Finish();
  auto rs = std::make_shared<Recordset>();
  rs->Attach(std::move(s), QString(), Self());
  return rs;
}

}  // namespace ado
