/*
 * Gives a connection its state and error rules over whichever Backend Open creates. Before
 * reaching the engine, a call clears Errors, checks that a backend exists and refuses work inside
 * a lost transaction, either in the entry point or through BeginProviderCall. The backend call
 * then goes through OnBackend, whose ProviderFailure becomes Fail's Errors entries and raised
 * error. Fail marks a lost session through Lose, and from then RefuseInLostTransaction blocks
 * calls until a COMMIT or ROLLBACK. OpenSchema builds its rows itself from the backend's catalog
 * into a Snapshot.
 */
#include "platform/ado/connection.h"

#include <QDir>

#include "platform/ado/pg_session.h"
#include "platform/ado/sqlite_session.h"
#include "platform/ado/translator.h"
#include "platform/runtime/err.h"
#include "platform/runtime/files.h"

namespace ado {

namespace {

const QString kSource = QStringLiteral("ADODB.Connection");

// The first of `names` present wins, so "DATABASE" is preferred over "INITIAL CATALOG"; none
// present gives an empty string, which Open treats as not given.
QString Key(const std::map<QString, QString>& keys, std::initializer_list<const char*> names) {
  for (const char* n : names) {
    auto it = keys.find(QString::fromLatin1(n));
    if (it != keys.end()) return it->second;
  }
  return {};
}

// Index `i` is the restriction's position. Restrictions {Empty, Empty, "clientes"} match table
// "CLIENTES" and any type, since index 3 lies beyond the vector.
bool Matches(const std::vector<rt::Variant>& restrictions, size_t i, const QString& value) {
  if (i >= restrictions.size()) return true;
  const QString* r = restrictions[i].As<QString>();
  if (!r) return true;  // Empty, Null or not a text: no restriction
  return r->compare(value, Qt::CaseInsensitive) == 0;
}

// Typed by the same declared-type parser as table columns, so the schema recordset's own columns
// describe themselves as a table's would.
ColumnInfo SchemaColumn(const char* name, const char* declType) {
  ColumnInfo c = DescribeDeclaredType(QString::fromLatin1(declType));
  c.name = QString::fromLatin1(name);
  return c;
}

// The PostgreSQL server a connection string's Server names: any name that is not a folder under
// datos/ (an empty one is datos/ itself).
std::optional<PgAddress> PgServerOf(const QString& server) {
  const QString s = server.trimmed();
  if (s.isEmpty()) return std::nullopt;
  // An existing folder of that name under datos/ means a file database, so a folder shadows a
  // PostgreSQL server of the same name.
  if (!rt::FindEntry(QDir(DataRoot() + QStringLiteral("/datos")), s, QDir::Dirs).isEmpty())
    return std::nullopt;
  return ParsePgServer(s);
}

}  // namespace

Connection::Connection() = default;

Connection::~Connection() = default;

template <typename Call>
auto Connection::OnBackend(Call&& call) {
  // Dereferences backend_ unchecked, so the caller must have checked the state first. Fail never
  // returns, so the return type is deduced from the try alone.
  try {
    return call(*backend_);
  } catch (const ProviderFailure& f) {
    Fail(f);
  }
}

std::unique_ptr<Backend> Connection::OpenBackend(const QString& server, const QString& database,
                                                 const QString& user, const QString& password) {
  // Both session constructors report failure by throwing ProviderFailure; Fail turns it into
  // Errors and a raised error, and backend_ is still empty at that point.
  try {
    if (const std::optional<PgAddress> address = PgServerOf(server))
      return std::make_unique<PgSession>(*address, database, user, password, commandTimeout_,
                                         std::chrono::milliseconds(connectionTimeoutMs_));
    return std::make_unique<SqliteSession>(server, database, commandTimeout_);
  } catch (const ProviderFailure& f) {
    Fail(f);
  }
}

void Connection::Open(const QString& connectionString, const QString& userId,
                      const QString& password, long options) {
  // Errors is cleared even when the call then raises 3705 for an already open connection.
  errors_.Clear();
  if (backend_) rt::Raise(kAdoObjectOpen, {}, kSource);
  const QString text = connectionString.isEmpty() ? connectionString_ : connectionString;
  const auto keys = ParseConnectionString(text);
  if (ProviderOf(keys) != ProviderKind::SqlServer)
    rt::Raise(kAdoProviderNotFound, QStringLiteral("provider not available on this system"),
              kSource);
  // An injected failed open fails before any engine is touched, as an unreachable server would.
  if (faults::TakeFailedOpen()) Fail({{MakeProviderError(kNativeServerNotFound)}});
  QString database = Key(keys, {"DATABASE", "INITIAL CATALOG"});
  // A string without a database keeps the one set through DefaultDatabase while closed.
  if (database.isEmpty()) database = database_;
  const QString server = Key(keys, {"SERVER", "DATA SOURCE", "ADDRESS"});
  // The arguments win over the string's login; a file database has no logins.
  const QString user = userId.isEmpty() ? Key(keys, {"UID", "USER ID"}) : userId;
  const QString pwd = password.isEmpty() ? Key(keys, {"PWD", "PASSWORD"}) : password;
  // The fields below are set only once the backend opened; a failing open leaves them as they were
  // and the connection closed.
  backend_ = OpenBackend(server, database, user, pwd);
  tranCount_ = 0;
  connectionString_ = text;
  server_ = server;
  database_ = database;
  user_ = user;
  (void)options;
}

// Besides COMMIT and ROLLBACK, Close is the only call that clears a lost transaction; destroying
// the backend rolls back what it had open.
void Connection::Close() {
  if (!backend_) rt::Raise(kAdoObjectClosed, {}, kSource);
  backend_.reset();
  tranCount_ = 0;
  transactionLost_ = false;
}

// The order matters: a closed connection raises 3709-style invalid state before a lost transaction
// is considered, and injected drops come last.
void Connection::BeginProviderCall() {
  errors_.Clear();
  if (!backend_) rt::Raise(kAdoConnectionInvalid, {}, kSource);
  // With no text this never returns true: it returns false or raises.
  RefuseInLostTransaction(nullptr);
  if (faults::TakeDroppedOperation()) Fail({{MakeProviderError(kNativeNetwork)}});
}

void Connection::Lose() {
  // The transaction counts as lost when either this connection's nesting count or the engine says
  // one was open. The counter is then reset, so a later BEGIN starts at level 1.
  if (tranCount_ > 0 || InTransaction()) transactionLost_ = true;
  // The server drops the transaction of a session it lost.
  if (backend_) backend_->DropTransaction();
  tranCount_ = 0;
}

// The batch is translated only to find its transaction statements; a text that does not translate
// leaves the list empty and is refused. A lone ROLLBACK clears the state and succeeds without
// running anything. A COMMIT, or a ROLLBACK among other statements ("UPDATE t ...; ROLLBACK" gives
// two), clears the state and still fails.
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
  // Reached whenever the call is not a lone ROLLBACK; Fail raises, so nothing follows.
  Error e = MakeProviderError(kNativeNetwork);
  e.Description +=
      QStringLiteral(" (The connection was lost inside a transaction: the server rolled it back.)");
  Fail({{e}});
}

void Connection::Fail(const ProviderFailure& failure) {
  // Only the first entry decides whether the session was lost and which error is raised; every
  // entry goes into Errors. Lose runs before raising so the lost state is in place for the
  // caller's next call.
  if (IsLostSession(failure.entries.front())) Lose();
  for (const Error& e : failure.entries) errors_.Add(e);
  const Error& first = failure.entries.front();
  rt::Raise(first.Number, first.Description, first.Source);
}

BatchResult Connection::Run(const QString& sqlServerText, bool keyed) {
  // tranCount_ is passed by reference so BEGIN, COMMIT and ROLLBACK statements inside a batch keep
  // the connection's nesting count.
  return OnBackend([&](Backend& b) { return b.Run(sqlServerText, keyed, tranCount_); });
}

RowKey Connection::InsertRow(const QString& table, const std::vector<ColumnInfo>& columns,
                             const std::vector<rt::Variant>& values, bool keyed) {
  return OnBackend([&](Backend& b) { return b.InsertRow(table, columns, values, keyed); });
}

std::optional<RowKey> Connection::UpdateRow(const QString& table,
                                            const std::vector<ColumnInfo>& columns,
                                            const std::vector<rt::Variant>& values, RowKey key) {
  return OnBackend([&](Backend& b) { return b.UpdateRow(table, columns, values, key); });
}

bool Connection::DeleteRow(const QString& table, RowKey key) {
  return OnBackend([&](Backend& b) { return b.DeleteRow(table, key); });
}

std::vector<rt::Variant> Connection::ReadRow(const QString& table,
                                             const std::vector<ColumnInfo>& columns, RowKey key) {
  return OnBackend([&](Backend& b) { return b.ReadRow(table, columns, key); });
}

void Connection::RunTransaction(TransactionStep step) {
  // The text is built first so the lost-transaction check can tell a COMMIT from a ROLLBACK:
  // RollbackTrans after a lost session returns quietly.
  const QString statement = TransactionText(step);
  errors_.Clear();
  if (!backend_) rt::Raise(kAdoConnectionInvalid, {}, kSource);
  if (RefuseInLostTransaction(&statement)) return;
  if (faults::TakeDroppedOperation()) DropStatement(statement);
  OnBackend([&](Backend& b) { b.Transaction(step, tranCount_); });
}

std::shared_ptr<Recordset> Connection::Execute(const QString& commandText, long* recordsAffected,
                                               long options) {
  errors_.Clear();
  if (!backend_) rt::Raise(kAdoConnectionInvalid, {}, kSource);
  // A lone ROLLBACK after a lost session succeeds as a closed recordset with 0 rows affected.
  if (RefuseInLostTransaction(&commandText)) {
    if (recordsAffected) *recordsAffected = 0;
    return std::make_shared<Recordset>();
  }
  if (faults::TakeDroppedOperation()) DropStatement(commandText);
  BatchResult result = Run(commandText, false);
  if (recordsAffected) *recordsAffected = result.recordsAffected;
  auto rs = std::make_shared<Recordset>();
  // -1 is the default and has every bit set, so without the first test it would count as
  // adExecuteNoRecords (128) and drop the rows.
  if (result.rowset && !(options != -1 && (options & adExecuteNoRecords)))
    rs->Attach(std::move(*result.rowset), commandText, Self());
  return rs;
}

std::shared_ptr<Connection> Connection::Self() {
  return weak_from_this().lock();
}

long Connection::BeginTrans() {
  RunTransaction(TransactionStep::Begin);
  // The level after the step: 1 for an outermost BEGIN, 2 for one nested inside it.
  return tranCount_;
}

void Connection::CommitTrans() {
  RunTransaction(TransactionStep::Commit);
}

void Connection::RollbackTrans() {
  RunTransaction(TransactionStep::Rollback);
}

void Connection::DropStatement(const QString& text) {
  // Lose first marks an open transaction lost. RefuseInLostTransaction then raises its longer
  // message for a non-transaction text, or clears the state for a COMMIT or ROLLBACK, after which
  // the plain network error is raised anyway.
  Lose();
  // A COMMIT or ROLLBACK sent on the lost link ended the transaction with it.
  RefuseInLostTransaction(&text);
  Fail({{MakeProviderError(kNativeNetwork)}});
}

bool Connection::InTransaction() const {
  // A lost transaction counts as open until COMMIT, ROLLBACK or Close ends it, even though the
  // engine dropped it.
  if (transactionLost_) return true;
  return backend_ && backend_->InTransaction();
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
  // Kept while closed too; OpenBackend passes it to the next backend it makes.
  commandTimeout_ = seconds;
  if (backend_) backend_->SetCommandTimeout(seconds);
}

void Connection::DefaultDatabase(const QString& name) {
  // While closed the name is only stored, and the next Open uses it when its string names no
  // database.
  if (!backend_) {
    database_ = name;
    return;
  }
  BeginProviderCall();
  // Names compare trimmed and without regard to case, so "Ventas " on database "ventas" changes
  // nothing.
  if (name.trimmed().compare(database_, Qt::CaseInsensitive) == 0) return;
  if (InTransaction())
    Fail({{MakeProviderError(kNativeNone, QStringLiteral("The database cannot be changed while a "
                                                         "transaction is open."))}});
  // Reopen runs before the assignment, so the current backend is replaced only once the new
  // database opened; a failure leaves it open.
  backend_ = OnBackend([&](Backend& b) { return b.Reopen(name); });
  tranCount_ = 0;
  database_ = name.trimmed();
}

void Connection::ConnectionString(const QString& text) {
  if (backend_) rt::Raise(kAdoObjectOpen, {}, kSource);
  connectionString_ = text;
}

std::shared_ptr<Recordset> Connection::OpenSchema(int schema,
                                                  const std::vector<rt::Variant>& restrictions) {
  // Unsupported schemas raise before any provider call, so they fail the same whether the
  // connection is open or not.
  if (schema != adSchemaTables && schema != adSchemaColumns) {
    errors_.Clear();
    rt::Raise(kAdoNotUpdatable,
              QStringLiteral("Object or provider is not capable of performing requested "
                             "operation."),
              kSource);
  }
  BeginProviderCall();
  // Tables and views, by name.
  const std::vector<std::pair<QString, QString>> objects =
      OnBackend([](Backend& b) { return b.Objects(); });
  // Every row reports the open database as its catalog and "dbo" as its owner, whatever the
  // engine.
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
      // Only the table and type restrictions (indices 2 and 3) filter; catalog and schema are
      // accepted and ignored. {Empty, Empty, Empty, "VIEW"} lists views only.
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
      // A column with no known type reports adVarWChar. The length is given only for text types,
      // and precision and scale only for numeric and decimal, others reading Null.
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
    for (const auto& object : objects) {
      const QString& table = object.first;
      // The table restriction is tested before asking for the columns, so the catalog is queried
      // only for matching tables.
      if (!Matches(restrictions, 2, table)) continue;
      const std::vector<CatalogColumn> columns =
          OnBackend([&](Backend& b) { return b.Columns(table); });
      for (const CatalogColumn& c : columns) {
        if (!Matches(restrictions, 3, c.name)) continue;
        add(table, c.name, c.ordinal,
            c.defaultText ? rt::Variant(*c.defaultText) : rt::Variant::Null(), c.nullable, c.info);
      }
    }
  }
  // Finish runs before Attach, which gets no command text as the rows come from no statement.
  s.Finish();
  auto rs = std::make_shared<Recordset>();
  rs->Attach(std::move(s), QString(), Self());
  return rs;
}

}  // namespace ado
