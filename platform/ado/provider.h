#pragma once
// The provider below the ADO objects, what both engines share: where databases live, connection
// strings, the results and failures of batches, and fault injection for tests. The engines
// themselves are backends (backend.h).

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
// SQLOLEDB (any version suffix) is available (a database file or a PostgreSQL server, as the
// Server names); OraOLEDB, Jet, ODBC (DSN=) and any other provider are not on this system.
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
// a long batch can show its progress. Installed by whoever shows it, for the time it does. On a
// server, statements sent ahead inside a transaction count as done when the server answers them,
// and the count is told again every tenth of a second while an answer is awaited, so that whoever
// shows it keeps painting.
using BatchProgress = std::function<void(size_t done, size_t total)>;
void SetBatchProgress(BatchProgress progress);
// The one installed now (empty when none); the PostgreSQL session tells it too.
BatchProgress CurrentBatchProgress();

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
