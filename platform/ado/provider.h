#pragma once
// The provider below the ADO objects: where databases live, connection strings, running
// translated statements on SQLite, mapping SQLite failures to SQL Server native errors, and
// fault injection for tests.

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/ado/errors.h"
#include "platform/ado/field.h"
#include "platform/ado/snapshot.h"
#include "platform/runtime/variant.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ado {

// ---- Where databases live -------------------------------------------------------------------

// The program folder; databases are <root>/datos/<Server>/<Database>.db. Defaults to the
// program's folder (rt::App::Path()). An empty path restores the default.
void SetDataRoot(const QString& programFolder);
QString DataRoot();
// The program folder set for as long as it lives; the one set before comes back after.
class DataRootScope {
 public:
  explicit DataRootScope(const QString& programFolder);
  ~DataRootScope();
  DataRootScope(const DataRootScope&) = delete;
  DataRootScope& operator=(const DataRootScope&) = delete;

 private:
  QString previous_;
};

// The file of a database: Server and Database compare without regard to case. Returns nothing
// when the folder or the file does not exist, or when a name is not a plain name (path
// separators, "..").
std::optional<QString> FindDatabaseFile(const QString& server, const QString& database);
// Where a new database of that name would go (the server folder found without regard to case,
// else created, owner-only, with the name as given). Used to create databases; never by Open.
QString DatabaseFilePath(const QString& server, const QString& database);

// ---- Connection strings ---------------------------------------------------------------------

// "key=value;" pairs; keys compare without regard to case and blanks around them; values are
// trimmed. Keys are returned in upper case.
std::map<QString, QString> ParseConnectionString(const QString& text);

enum class ProviderKind { SqlServer, Unavailable };
// SQLOLEDB (any version suffix) is the SQLite backend; OraOLEDB, Jet, ODBC (DSN=) and any other
// provider are not available on this system.
ProviderKind ProviderOf(const std::map<QString, QString>& keys);

// ---- Running statements ---------------------------------------------------------------------

// A provider failure: the entries for Errors, first one first.
struct ProviderFailure {
  std::vector<Error> entries;
};

struct BatchResult {
  std::optional<Snapshot> rowset;  // the first statement that returned columns
  long recordsAffected = 0;        // rows changed by INSERT, UPDATE and DELETE
};

// Told, before each statement of a batch of several, how many are done and how many there are:
// a long batch can show its progress. Installed by whoever shows it, for the time it does.
using BatchProgress = std::function<void(size_t done, size_t total)>;
void SetBatchProgress(BatchProgress progress);
// The one installed now (empty when none); the PostgreSQL session tells it too.
BatchProgress CurrentBatchProgress();

// Runs the statements in order; throws ProviderFailure at the first failure (the statements
// before it stay done). With `keyed`, a SELECT over one table also reads each row's rowid.
// Transaction statements follow the server: BEGIN TRAN[SACTION] takes the write lock at once
// (BEGIN IMMEDIATE) or, inside a transaction, only counts a nesting level; COMMIT ends the
// outermost level; ROLLBACK ends them all; COMMIT or ROLLBACK with no transaction fail with
// 3902/3903. `tranCount` keeps the nesting level between calls.
BatchResult RunStatements(sqlite3* db, const std::vector<QString>& statements, bool keyed = false,
                          int* tranCount = nullptr);

// The error of a SQLite result code (extended or primary) with SQLite's text.
Error MapSqliteError(int code, const QString& msg);
// The entries for a SQLite failure: the mapped error, and the 3621 notice when `statement`.
ProviderFailure FailureFromSqlite(sqlite3* db, int rc, bool statement);

// A value as read from a result column of the given ADO type.
rt::Variant ValueFromColumn(struct sqlite3_stmt* stmt, int col, const ColumnInfo& info);

class StatementCache;
struct BatchPlan;
// RunStatements for a batch planned by `cache` (StatementCache::Plan): a statement of a shape
// SQLite can take with parameters runs as the shape's statement, prepared once, with its
// literals bound; any other runs as translated.
BatchResult RunBatch(sqlite3* db, StatementCache& cache, const BatchPlan& plan, bool keyed = false,
                     int* tranCount = nullptr);

// Binds a value assigned to a field, converted to the column's type as the server converts it:
// dates as ISO text, day-first date text into date columns, "True"/"False" into BIT, numeric
// text into numeric columns. Throws ProviderFailure (native 241/245) when the text does not
// convert.
void BindValue(struct sqlite3_stmt* stmt, int index, const rt::Variant& v, const ColumnInfo& col);

// What both engines raise alike: a failure of one native error, with the 3621 notice unless it
// is a lost connection; a value that does not convert to its column's type (native 241/245,
// naming the column); a date as the ISO text both engines store ("yyyy-MM-dd[ HH:mm:ss]").
ProviderFailure NativeFailure(long native);
[[noreturn]] void ConversionFailed(long native, const QString& value, const ColumnInfo& col);
QByteArray IsoText(const QDateTime& d, bool dateOnly);

// A date stored as text: ISO ("yyyy-MM-dd[ HH:mm[:ss[.fff]]]") or day-first ("dd/mm/yy[yy]
// [hh:mm[:ss]]").
std::optional<QDateTime> ParseStoredDate(const QString& text);

// ---- Fault injection for tests --------------------------------------------------------------
// Process-wide, so that connections made deep inside the system's code are affected too.

namespace faults {
// The next `operations` provider calls on open connections (Execute, Recordset.Open, Update,
// Delete, OpenSchema, the Trans calls, DefaultDatabase) fail as a lost connection: native 11,
// SQLState 08S01, number -2147467259. A transaction open on the connection is rolled back, as
// the server does when the link drops.
void DropConnection(int operations);
// The next `opens` Opens fail as an unreachable server (native 17, SQLState 08001).
void FailOpens(int opens);
// Statements matching `pattern` (a regular expression, case-insensitive, matched against each
// statement as sent to SQLite) fail with `nativeError`, `times` times (-1: until Reset).
void FailStatement(const QString& pattern, long nativeError = kNativeConstraint, int times = 1);
// Called with each statement just before it runs, as sent to the engine (either engine), where
// a test can end the session or inject a failure of that very statement; empty removes it.
void OnStatement(std::function<void(const QString& statement)> observer);
// Removes every injected fault and the observer.
void Reset();

// Used by the provider: consumes one fault when due.
bool TakeDroppedOperation();
bool AnyStatementFailure();  // whether a statement failure is waiting
bool TakeFailedOpen();
std::optional<long> TakeStatementFailure(const QString& statement);
}  // namespace faults

}  // namespace ado
