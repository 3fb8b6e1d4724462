#pragma once
// A database file of the embedded SQLite engine, below ado::Connection (the Backend of a
// connection whose Server names a folder under <program folder>/datos/). It opens the file
// without creating it, gives the handle the SQL Server collation, LIKE and functions, runs the
// open hook, and runs batches through its statement cache (statement_cache.h): each shape
// translated and prepared once, its literals bound.
//
// Keyed snapshots carry, per row, the rowid and a version of the row: a hash of the stored
// values of every column of the table, as read. An update or delete by that key touches the row
// only while its values are still those that were read: a row changed or deleted by another
// connection since is not found ("Row cannot be located..."), never silently overwritten.
//
// The free functions below are the engine's pieces that tests and the fuzz target use on a
// handle of their own.

#include <QString>
#include <memory>
#include <vector>

#include "platform/ado/backend.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ado {

class StatementCache;
struct BatchPlan;

// Runs the statements in order; throws ProviderFailure at the first failure (the statements
// before it stay done). With `keyed`, a SELECT over one table also reads each row's key.
// Transaction statements follow the server: BEGIN TRAN[SACTION] takes the write lock at once
// (BEGIN IMMEDIATE) or, inside a transaction, only counts a nesting level; COMMIT ends the
// outermost level; ROLLBACK ends them all; COMMIT or ROLLBACK with no transaction fail with
// 3902/3903. `tranCount` keeps the nesting level between calls.
BatchResult RunStatements(sqlite3* db, const std::vector<QString>& statements, bool keyed = false,
                          int* tranCount = nullptr);
// RunStatements for a batch planned by `cache` (StatementCache::Plan): a statement of a shape
// SQLite can take with parameters runs as the shape's statement, prepared once, with its
// literals bound; any other runs as translated.
BatchResult RunBatch(sqlite3* db, StatementCache& cache, const BatchPlan& plan, bool keyed = false,
                     int* tranCount = nullptr);

// The error of a SQLite result code (extended or primary) with SQLite's text.
Error MapSqliteError(int code, const QString& msg);
// The entries for a SQLite failure: the mapped error, and the 3621 notice when `statement`.
ProviderFailure FailureFromSqlite(sqlite3* db, int rc, bool statement);

// A value as read from a result column of the given ADO type.
rt::Variant ValueFromColumn(sqlite3_stmt* stmt, int col, const ColumnInfo& info);

// Binds a value assigned to a field, converted to the column's type as the server converts it:
// dates as ISO text, day-first date text into date columns, "True"/"False" into BIT, numeric
// text into numeric columns. Throws ProviderFailure (native 241/245) when the text does not
// convert.
void BindValue(sqlite3_stmt* stmt, int index, const rt::Variant& v, const ColumnInfo& col);

class SqliteSession : public Backend {
 public:
  // Opens <program folder>/datos/<server>/<database>.db (names compared without regard to case).
  // Throws ProviderFailure: 4060 when it is missing or is no database, 1222 when it stays locked
  // by another connection's write beyond `commandTimeout`, the open hook's failure mapped as
  // SQLite's code it returned.
  SqliteSession(const QString& server, const QString& database, long commandTimeout);
  ~SqliteSession() override;

  BatchResult Run(const QString& sqlServerText, bool keyed, int& tranCount) override;
  void Transaction(TransactionStep step, int& tranCount) override;
  bool InTransaction() const override;
  void DropTransaction() override;
  std::vector<std::pair<QString, QString>> Objects() override;
  std::vector<CatalogColumn> Columns(const QString& table) override;
  RowKey InsertRow(const QString& table, const std::vector<ColumnInfo>& columns,
                   const std::vector<rt::Variant>& values, bool keyed) override;
  std::optional<RowKey> UpdateRow(const QString& table, const std::vector<ColumnInfo>& columns,
                                  const std::vector<rt::Variant>& values, RowKey key) override;
  bool DeleteRow(const QString& table, RowKey key) override;
  std::vector<rt::Variant> ReadRow(const QString& table, const std::vector<ColumnInfo>& columns,
                                   RowKey key) override;
  void SetCommandTimeout(long seconds) override;
  std::unique_ptr<Backend> Reopen(const QString& database) const override;

 private:
  // The version of the row with `rowid` as stored now (`version`: VersionExpression of the
  // table); 0 when there is no such row.
  int64_t VersionOf(const QString& table, const QString& version, int64_t rowid);

  sqlite3* db_ = nullptr;
  // Translations and prepared statements of db_, by statement shape.
  std::unique_ptr<StatementCache> statements_;
  QString server_;
  long timeout_ = 30;
};

}  // namespace ado
