/*
 * Keeps the provider's process-wide state and the helpers both engines share. Database files are
 * found under a data root, which can be overridden process-wide or for the life of a
 * DataRootScope. Connection strings are parsed into a map of upper-case keys, from which
 * ProviderOf picks the engine. The file also holds the one installed batch progress callback and
 * builds the shared native failures. Fault injection keeps its counters, patterns and observer in
 * a single mutex-guarded State. An atomic flag in that State lets the per-statement check return
 * early without locking when nothing is registered.
 */
#include "platform/ado/provider.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>

#include "platform/runtime/app.h"
#include "platform/runtime/files.h"

namespace ado {

// ---- Where databases live -------------------------------------------------------------------

namespace {

// A function-local static holds the override; an empty string means DataRoot falls back to the
// program's folder.
QString& RootOverride() {
  static QString root;
  return root;
}

// A name that stays inside its folder.
bool PlainName(const QString& name) {
  // An empty name passes here. FindDatabaseFile rejects an empty database on its own, and an empty
  // server means the datos folder itself.
  return !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
         name != QLatin1String("..") && !name.contains(QChar(0));
}

// The entry of `dir` named `name` without regard to case (an exact match first).
std::optional<QString> FindEntry(const QDir& dir, const QString& name, QDir::Filters filter) {
  // rt::FindEntry reports "not found" as an empty path, which becomes nullopt here.
  QString path = rt::FindEntry(dir, name, filter);
  if (path.isEmpty()) return std::nullopt;
  return path;
}

}  // namespace

void SetDataRoot(const QString& programFolder) {
  RootOverride() = programFolder;
}

QString DataRoot() {
  if (!RootOverride().isEmpty()) return RootOverride();
  return rt::App::Path();
}

DataRootScope::DataRootScope(const QString& programFolder) : previous_(RootOverride()) {
  RootOverride() = programFolder;
}

DataRootScope::~DataRootScope() {
  RootOverride() = previous_;
}

std::optional<QString> FindDatabaseFile(const QString& server, const QString& database) {
  const QString s = server.trimmed();
  const QString d = database.trimmed();
  // Both names are trimmed before the checks, so " Ventas " and "Ventas" find the same file.
  if (d.isEmpty() || !PlainName(s) || !PlainName(d)) return std::nullopt;
  QDir datos(DataRoot() + QStringLiteral("/datos"));
  QString folder = datos.path();
  if (!s.isEmpty()) {
    auto f = FindEntry(datos, s, QDir::Dirs);
    if (!f) return std::nullopt;
    folder = *f;
  }
  // For example, server "main" and database "Ventas" give <root>/datos/<the folder matching main
  // in any case>/Ventas.db, or nothing if either is missing.
  return FindEntry(QDir(folder), d + QStringLiteral(".db"), QDir::Files);
}

QString DatabaseFilePath(const QString& server, const QString& database) {
  // An existing file is reused first, so a database whose name differs only in case from an
  // existing file maps to that file rather than a second one.
  if (auto existing = FindDatabaseFile(server, database)) return *existing;
  QDir datos(DataRoot() + QStringLiteral("/datos"));
  QString folder = datos.path();
  const QString s = server.trimmed();
  if (!s.isEmpty()) {
    auto f = FindEntry(datos, s, QDir::Dirs);
    // A server folder that does not exist yet is named exactly as given (trimmed).
    folder = f ? *f : datos.filePath(s);
  }
  // The folder is made even when the caller only wants the path.
  rt::MakeOwnerOnlyFolder(folder);
  return QDir(folder).filePath(database.trimmed() + QStringLiteral(".db"));
}

// ---- Connection strings ---------------------------------------------------------------------

std::map<QString, QString> ParseConnectionString(const QString& text) {
  std::map<QString, QString> keys;
  int i = 0;
  const int n = int(text.size());
  while (i < n) {
    const int eq = text.indexOf(QLatin1Char('='), i);
    const int semi = text.indexOf(QLatin1Char(';'), i);
    // A ';' before the next '=' means the current part has no '='; it is skipped up to that ';'.
    // With no ';' left, parsing ends.
    if (eq < 0 || (semi >= 0 && semi < eq)) {  // a part without "=": skipped
      if (semi < 0) break;
      i = semi + 1;
      continue;
    }
    // For example, "Provider=SQLOLEDB; Data Source = x;Password=\"a;b\"" gives PROVIDER=SQLOLEDB,
    // DATA SOURCE=x and PASSWORD=a;b.
    const QString key = text.mid(i, eq - i).trimmed().toUpper();
    int j = eq + 1;
    while (j < n && text[j] == QLatin1Char(' ')) ++j;
    QString value;
    // A quoted value is kept verbatim up to the matching quote and may hold ';'. An unclosed quote
    // takes the rest of the text. Anything between the closing quote and the next ';' is dropped.
    if (j < n && (text[j] == QLatin1Char('"') || text[j] == QLatin1Char('\''))) {
      const QChar quote = text[j];
      const int endQuote = text.indexOf(quote, j + 1);
      value = text.mid(j + 1, endQuote < 0 ? -1 : endQuote - j - 1);
      const int next = endQuote < 0 ? -1 : text.indexOf(QLatin1Char(';'), endQuote);
      i = next < 0 ? n : next + 1;
    } else {
      const int end = text.indexOf(QLatin1Char(';'), j);
      value = text.mid(j, end < 0 ? -1 : end - j).trimmed();
      i = end < 0 ? n : end + 1;
    }
    // Parts with an empty key are ignored; a key that repeats keeps its last value.
    if (!key.isEmpty()) keys[key] = value;
  }
  return keys;
}

ProviderKind ProviderOf(const std::map<QString, QString>& keys) {
  auto it = keys.find(QStringLiteral("PROVIDER"));
  if (it == keys.end()) return ProviderKind::Unavailable;  // ODBC (DSN=) and the default
  const QString p = it->second.trimmed().toUpper();
  // Both "SQLOLEDB" and a versioned "SQLOLEDB.1" select SQL Server.
  if (p == QLatin1String("SQLOLEDB") || p.startsWith(QLatin1String("SQLOLEDB.")))
    return ProviderKind::SqlServer;
  return ProviderKind::Unavailable;
}

// ---- Running statements ---------------------------------------------------------------------

namespace {
BatchProgress& TheBatchProgress() {
  static BatchProgress progress;
  return progress;
}
}  // namespace

void SetBatchProgress(BatchProgress progress) {
  TheBatchProgress() = std::move(progress);
}

// Returns a copy, so the caller invokes it without touching the stored one.
BatchProgress CurrentBatchProgress() {
  return TheBatchProgress();
}

// ---- What both engines raise alike ----------------------------------------------------------

ProviderFailure NativeFailure(long native) {
  ProviderFailure f;
  f.entries.push_back(MakeProviderError(native));
  // A lost connection (kNativeNetwork) gets only its own entry. Any other native also gets the
  // termination notice tied to the first entry's number.
  if (native != kNativeNetwork) f.entries.push_back(TerminatedNotice(f.entries[0].Number));
  return f;
}

[[noreturn]] void ConversionFailed(long native, const QString& value, const ColumnInfo& col) {
  ProviderFailure f;
  f.entries.push_back(MakeProviderError(
      native, QStringLiteral("Conversion failed when converting the value '%1' for column '%2'.")
                  .arg(value, col.origin.isEmpty() ? col.name : col.origin)));
  f.entries.push_back(TerminatedNotice(f.entries[0].Number));
  throw f;
}

// Seconds are the finest unit written; any milliseconds are dropped.
QByteArray IsoText(const QDateTime& d, bool dateOnly) {
  return d.toString(dateOnly ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd HH:mm:ss"))
      .toUtf8();
}

// ---- Fault injection ------------------------------------------------------------------------

namespace faults {
namespace {
// The mutex guards every member but anyStatement. That atomic flag is kept in step with the
// observer and the list so the hot path can test it without locking.
struct State {
  std::mutex mutex;
  std::atomic<bool> anyStatement{false};
  int droppedOperations = 0;
  int failedOpens = 0;
  struct StatementFault {
    QRegularExpression pattern;
    long native;
    int times;
  };
  std::vector<StatementFault> statements;
  std::function<void(const QString&)> observer;
};
State& Faults() {
  static State s;
  return s;
}
}  // namespace

void DropConnection(int operations) {
  std::lock_guard lock(Faults().mutex);
  // Negative counts are clamped to zero, so they disarm the fault rather than underflow.
  Faults().droppedOperations = std::max(0, operations);
}
void FailOpens(int opens) {
  std::lock_guard lock(Faults().mutex);
  Faults().failedOpens = std::max(0, opens);
}
void FailStatement(const QString& pattern, long nativeError, int times) {
  std::lock_guard lock(Faults().mutex);
  Faults().statements.push_back(
      {QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption), nativeError, times});
  Faults().anyStatement = true;
}
void OnStatement(std::function<void(const QString& statement)> observer) {
  std::lock_guard lock(Faults().mutex);
  Faults().observer = std::move(observer);
  // Clearing the observer leaves the flag set if statement patterns are still waiting.
  Faults().anyStatement = Faults().observer || !Faults().statements.empty();
}
void Reset() {
  std::lock_guard lock(Faults().mutex);
  Faults().observer = nullptr;
  Faults().droppedOperations = 0;
  Faults().failedOpens = 0;
  Faults().statements.clear();
  Faults().anyStatement = false;
}
bool TakeDroppedOperation() {
  std::lock_guard lock(Faults().mutex);
  if (Faults().droppedOperations <= 0) return false;
  --Faults().droppedOperations;
  return true;
}
bool AnyStatementFailure() {
  return Faults().anyStatement;
}
bool TakeFailedOpen() {
  std::lock_guard lock(Faults().mutex);
  if (Faults().failedOpens <= 0) return false;
  --Faults().failedOpens;
  return true;
}
std::optional<long> TakeStatementFailure(const QString& statement) {
  if (!Faults().anyStatement) return std::nullopt;
  std::function<void(const QString&)> observer;
  {
    std::lock_guard lock(Faults().mutex);
    observer = Faults().observer;
  }
  // The observer is copied under the lock and called outside it. It may call FailStatement or
  // Reset itself, and re-locking a std::mutex on the same thread would deadlock. A failure it
  // injects here is then found by the loop below.
  if (observer) observer(statement);
  std::lock_guard lock(Faults().mutex);
  auto& list = Faults().statements;
  // Patterns are tried in registration order, and the first match wins.
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (!it->pattern.match(statement).hasMatch()) continue;
    const long native = it->native;
    // A positive count is decremented and the entry removed when it reaches zero; for example,
    // times=2 fails twice. A count of -1 or 0 is never decremented, so it stays until Reset. The
    // function returns right after erase, so the invalid iterator is never used.
    if (it->times > 0 && --it->times == 0) list.erase(it);
    return native;
  }
  return std::nullopt;
}
}  // namespace faults

}  // namespace ado
