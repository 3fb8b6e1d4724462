#pragma once
// The engine below a Connection. A connection holds one backend, made at Open for the engine the
// connection string names, and asks it for everything that touches the database: a database
// file (SqliteSession, sqlite_session.h) or a session on a PostgreSQL server (PgSession,
// pg_session.h). The connection keeps what is the same on both: its state and properties,
// Errors, the transaction lost with a session, fault injection of whole calls, the shape of
// OpenSchema's rows. A backend reports failures by throwing ProviderFailure, the entries already
// mapped to the server's native errors; the connection turns them into Errors and raises.
//
// Row keys: a keyed snapshot (Snapshot::SetKeyed) carries one RowKey per row, by which an
// updatable recordset writes and deletes the very row version it read. A row another connection
// changed or deleted since is not found: UpdateRow gives nothing, DeleteRow false, and the
// recordset refuses as the server does ("Row cannot be located for updating...").

#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/ado/field.h"
#include "platform/ado/provider.h"
#include "platform/ado/snapshot.h"
#include "platform/runtime/err.h"
#include "platform/runtime/variant.h"

struct sqlite3;
typedef struct pg_conn PGconn;

namespace ado {

// What the open hook is told: the database just opened, on its engine (one of the two is set).
struct OpenedDatabase {
  sqlite3* file = nullptr;   // a database file
  PGconn* server = nullptr;  // a session on a PostgreSQL server
};

// Runs the open hook on a database just opened (nothing when none is installed): 0 when all is
// well; otherwise the hook's code (SQLite's result code on a file) and, in `error`, why.
int RunOpenHook(const OpenedDatabase& opened, QString* error);

// A column of a table or view, for OpenSchema(adSchemaColumns).
struct CatalogColumn {
  QString name;
  int ordinal = 0;  // 1-based
  bool nullable = true;
  std::optional<QString> defaultText;
  ColumnInfo info;
};

// A statement the translator refused: a syntax error of the server's (native 102).
ProviderFailure RefusedStatement(const rt::Error& error);

// The columns of `columns` that are columns of the base table (ColumnInfo::origin), by index.
std::vector<size_t> BaseColumns(const std::vector<ColumnInfo>& columns);

enum class TransactionStep { Begin, Commit, Rollback };
// The SQL Server text of a transaction step ("BEGIN TRANSACTION"...), as the connection sends it.
QString TransactionText(TransactionStep step);

class Backend {
 public:
  Backend() = default;
  virtual ~Backend() = default;  // closes; an open transaction is rolled back
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;

  // ---- Batches --------------------------------------------------------------------------------

  // Translates SQL Server text for the engine and runs its statements in order; returns the rows
  // of the first statement that returned columns and the rows changed. With `keyed`, a SELECT
  // over one table also reads each row's key. Transaction statements follow the server's
  // nesting, kept in `tranCount` between calls. Throws ProviderFailure at the first failure (a
  // statement the translator refuses is a syntax error, native 102).
  virtual BatchResult Run(const QString& sqlServerText, bool keyed, int& tranCount) = 0;

  // ---- Transactions ---------------------------------------------------------------------------

  // BEGIN (takes the write lock at once; inside a transaction only counts a level), COMMIT (ends
  // the outermost level) or ROLLBACK (ends them all), with `tranCount` as Run keeps it.
  virtual void Transaction(TransactionStep step, int& tranCount) = 0;
  virtual bool InTransaction() const = 0;
  // The session was lost: the transaction open on it is dropped, as the server drops it.
  virtual void DropTransaction() = 0;

  // ---- Catalog --------------------------------------------------------------------------------

  // Tables and views, by name, with "TABLE" or "VIEW".
  virtual std::vector<std::pair<QString, QString>> Objects() = 0;
  // The columns of a table or view named as Objects names it, in order.
  virtual std::vector<CatalogColumn> Columns(const QString& table) = 0;

  // ---- Rows of updatable recordsets -------------------------------------------------------------

  // `columns` are the recordset's columns that were assigned (ColumnInfo::origin names the base
  // column), `values` their values, converted to each column's type as the server converts them
  // (native 241/245 when one does not convert). InsertRow gives the new row's key when `keyed`
  // (a view has none); UpdateRow the row's new key, nothing when no row has `key` any more;
  // DeleteRow whether a row had it. ReadRow reads the row with `key` in the order of `columns`
  // (columns without an origin, and a row not found, read as Null).
  virtual RowKey InsertRow(const QString& table, const std::vector<ColumnInfo>& columns,
                           const std::vector<rt::Variant>& values, bool keyed) = 0;
  virtual std::optional<RowKey> UpdateRow(const QString& table,
                                          const std::vector<ColumnInfo>& columns,
                                          const std::vector<rt::Variant>& values, RowKey key) = 0;
  virtual bool DeleteRow(const QString& table, RowKey key) = 0;
  virtual std::vector<rt::Variant> ReadRow(const QString& table,
                                           const std::vector<ColumnInfo>& columns, RowKey key) = 0;

  // ---- Settings -------------------------------------------------------------------------------

  // Seconds a statement waits for a lock (0: no limit); see Connection::CommandTimeout.
  virtual void SetCommandTimeout(long seconds) = 0;
  // The same server (folder) and login, another database; throws ProviderFailure (4060) when it
  // cannot be opened, this one staying as it is.
  virtual std::unique_ptr<Backend> Reopen(const QString& database) const = 0;
};

}  // namespace ado
