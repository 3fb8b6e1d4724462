#include "platform/ado/provider.h"

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>

#include "platform/ado/sqlite_handles.h"
#include "platform/ado/statement_cache.h"
#include "platform/runtime/app.h"
#include "platform/runtime/files.h"

namespace ado {

// ---- Where databases live -------------------------------------------------------------------

namespace {

QString& RootOverride() {
  static QString root;
  return root;
}

// A name that stays inside its folder.
bool PlainName(const QString& name) {
  return !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
         name != QLatin1String("..") && !name.contains(QChar(0));
}

// The entry of `dir` named `name` without regard to case (an exact match first).
std::optional<QString> FindEntry(const QDir& dir, const QString& name, QDir::Filters filter) {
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
  if (d.isEmpty() || !PlainName(s) || !PlainName(d)) return std::nullopt;
  QDir datos(DataRoot() + QStringLiteral("/datos"));
  QString folder = datos.path();
  if (!s.isEmpty()) {
    auto f = FindEntry(datos, s, QDir::Dirs);
    if (!f) return std::nullopt;
    folder = *f;
  }
  return FindEntry(QDir(folder), d + QStringLiteral(".db"), QDir::Files);
}

QString DatabaseFilePath(const QString& server, const QString& database) {
  if (auto existing = FindDatabaseFile(server, database)) return *existing;
  QDir datos(DataRoot() + QStringLiteral("/datos"));
  QString folder = datos.path();
  const QString s = server.trimmed();
  if (!s.isEmpty()) {
    auto f = FindEntry(datos, s, QDir::Dirs);
    folder = f ? *f : datos.filePath(s);
  }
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
    if (eq < 0 || (semi >= 0 && semi < eq)) {  // a part without "=": skipped
      if (semi < 0) break;
      i = semi + 1;
      continue;
    }
    const QString key = text.mid(i, eq - i).trimmed().toUpper();
    int j = eq + 1;
    while (j < n && text[j] == QLatin1Char(' ')) ++j;
    QString value;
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
    if (!key.isEmpty()) keys[key] = value;
  }
  return keys;
}

ProviderKind ProviderOf(const std::map<QString, QString>& keys) {
  auto it = keys.find(QStringLiteral("PROVIDER"));
  if (it == keys.end()) return ProviderKind::Unavailable;  // ODBC (DSN=) and the default
  const QString p = it->second.trimmed().toUpper();
  if (p == QLatin1String("SQLOLEDB") || p.startsWith(QLatin1String("SQLOLEDB.")))
    return ProviderKind::SqlServer;
  return ProviderKind::Unavailable;
}

// ---- SQLite failures ------------------------------------------------------------------------

namespace {

QString After(const QString& msg, const QString& prefix) {
  return msg.mid(prefix.size()).trimmed();
}

Error MapSqlite(int extended, const QString& msg) {
  const int primary = extended & 0xff;
  auto withDetail = [&](long native) {
    Error e = MakeProviderError(native);
    e.Description += QStringLiteral(" (") + msg + QStringLiteral(")");
    return e;
  };
  switch (extended) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_ROWID:
      return withDetail(kNativeDuplicateKey);
    case SQLITE_CONSTRAINT_NOTNULL:
      return withDetail(kNativeNotNull);
    default:
      break;
  }
  switch (primary) {
    case SQLITE_CONSTRAINT:  // foreign key, check, trigger
      return withDetail(kNativeConstraint);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return withDetail(kNativeBusy);
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
      return withDetail(kNativeCannotOpenDatabase);
    case SQLITE_TOOBIG:
      return withDetail(kNativeTruncated);
    default:
      break;
  }
  static const QRegularExpression nearToken(QStringLiteral("near \"(.*)\": syntax error"));
  if (msg.startsWith(QLatin1String("no such table:")))
    return MakeProviderError(
        kNativeInvalidObject,
        QStringLiteral("Invalid object name '%1'.").arg(After(msg, "no such table:")));
  if (msg.startsWith(QLatin1String("no such column:")))
    return MakeProviderError(
        kNativeInvalidColumn,
        QStringLiteral("Invalid column name '%1'.").arg(After(msg, "no such column:")));
  if (auto m = nearToken.match(msg); m.hasMatch())
    return MakeProviderError(kNativeSyntax,
                             QStringLiteral("Incorrect syntax near '%1'.").arg(m.captured(1)));
  if (msg.contains(QLatin1String("syntax error")) ||
      msg.contains(QLatin1String("incomplete input")) ||
      msg.contains(QLatin1String("unrecognized token")))
    return withDetail(kNativeSyntax);
  if (msg.startsWith(QLatin1String("cannot commit - no transaction")))
    return MakeProviderError(kNativeCommitNoTran);
  if (msg.startsWith(QLatin1String("cannot rollback - no transaction")))
    return MakeProviderError(kNativeRollbackNoTran);
  Error e = MakeProviderError(kNativeNone, msg);
  if (primary == SQLITE_ERROR) e.Number = kErrCommand;
  return e;
}

}  // namespace

Error MapSqliteError(int code, const QString& msg) {
  return MapSqlite(code, msg);
}

ProviderFailure FailureFromSqlite(sqlite3* db, int rc, bool statement) {
  const int extended = db ? sqlite3_extended_errcode(db) : rc;
  const QString msg =
      db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
  ProviderFailure f;
  f.entries.push_back(MapSqlite(extended, msg));
  if (statement) f.entries.push_back(TerminatedNotice(f.entries.front().Number));
  return f;
}

// ---- Values ---------------------------------------------------------------------------------

rt::Variant ValueFromColumn(sqlite3_stmt* stmt, int col, const ColumnInfo& info) {
  sqlite3_value* v = sqlite3_column_value(stmt, col);
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
      return rt::Variant::Null();
    case SQLITE_INTEGER:
      return ValueFromInteger(sqlite3_value_int64(v), info);
    case SQLITE_FLOAT:
      return ValueFromDouble(sqlite3_value_double(v), info);
    case SQLITE_TEXT: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
      return ValueFromText(std::string_view(p, size_t(sqlite3_value_bytes(v))), info);
    }
    default: {  // BLOB: the bytes, one character each
      const auto* p = static_cast<const char*>(sqlite3_value_blob(v));
      return ValueFromBlob(std::string_view(p, size_t(sqlite3_value_bytes(v))));
    }
  }
}

// ---- Running statements ---------------------------------------------------------------------

namespace {

// "SELECT <rest>" as "SELECT rowid AS __ado_rowid, <rest>"; empty when not a plain SELECT.
QByteArray WithRowid(const QString& sql) {
  static const QRegularExpression sel(QStringLiteral("^\\s*SELECT\\s+(?!DISTINCT\\b|ALL\\b)"),
                                      QRegularExpression::CaseInsensitiveOption);
  const auto m = sel.match(sql);
  if (!m.hasMatch()) return {};
  return (QStringLiteral("SELECT rowid AS __ado_rowid, ") + sql.mid(m.capturedEnd())).toUtf8();
}

QString ColumnText(const char* p) {
  return p ? QString::fromUtf8(p) : QString();
}

// Prepares the keyed form of a SELECT when every column comes from one table that has rowids.
StatementHandle PrepareKeyed(sqlite3* db, const QString& sql) {
  const QByteArray keyed = WithRowid(sql);
  if (keyed.isEmpty()) return nullptr;
  StatementHandle st;
  if (Prepare(db, keyed.constData(), int(keyed.size()), st) != SQLITE_OK || !st) return nullptr;
  const QString table = ColumnText(sqlite3_column_table_name(st.get(), 0));
  bool single = !table.isEmpty();
  for (int i = 1; single && i < sqlite3_column_count(st.get()); ++i) {
    const QString t = ColumnText(sqlite3_column_table_name(st.get(), i));
    if (!t.isEmpty() && t.compare(table, Qt::CaseInsensitive) != 0) single = false;
  }
  if (!single) return nullptr;
  return st;
}

// Reads every row of `st` into a snapshot through its producer API. Each cell is read as one
// sqlite3_value: one call into SQLite for the value and its storage class.
Snapshot ReadRows(sqlite3_stmt* st, bool keyed, int& rc) {
  Snapshot s;
  s.SetKeyed(keyed);
  const int first = keyed ? 1 : 0;
  // The columns are read after the first step: a kept statement that another connection's
  // change of the schema made SQLite prepare again describes its new columns only then.
  rc = sqlite3_step(st);
  const int n = sqlite3_column_count(st);
  for (int i = first; i < n; ++i) {
    ColumnInfo c = DescribeDeclaredType(ColumnText(sqlite3_column_decltype(st, i)));
    c.name = ColumnText(sqlite3_column_name(st, i));
    c.table = ColumnText(sqlite3_column_table_name(st, i));
    c.origin = ColumnText(sqlite3_column_origin_name(st, i));
    s.AddColumn(std::move(c));
  }
  for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
    if (keyed) s.AppendRowid(sqlite3_column_int64(st, 0));
    for (int i = first; i < n; ++i) {
      sqlite3_value* v = sqlite3_column_value(st, i);
      switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
          s.AppendNull();
          break;
        case SQLITE_INTEGER:
          s.AppendInteger(sqlite3_value_int64(v));
          break;
        case SQLITE_FLOAT:
          s.AppendDouble(sqlite3_value_double(v));
          break;
        case SQLITE_TEXT: {
          const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
          s.AppendText(std::string_view(p, size_t(sqlite3_value_bytes(v))));
          break;
        }
        default: {
          const auto* p = static_cast<const char*>(sqlite3_value_blob(v));
          s.AppendBlob(std::string_view(p, size_t(sqlite3_value_bytes(v))));
          break;
        }
      }
    }
  }
  s.Finish();
  return s;
}

[[noreturn]] void Throw(ProviderFailure f) {
  throw f;
}

}  // namespace

namespace {

enum class Tran { None, Begin, Commit, Rollback };

// A statement whose first keyword is BEGIN, COMMIT, END or ROLLBACK.
Tran ClassifyTransaction(const QString& sql) {
  static const QRegularExpression begin(
      QStringLiteral("^\\s*BEGIN(?:\\s+(?:IMMEDIATE|DEFERRED|EXCLUSIVE))?"
                     "(?:\\s+TRAN(?:SACTION)?(?:\\s+\\w+)?)?\\s*;?\\s*$"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression commit(
      QStringLiteral("^\\s*(COMMIT|END|ROLLBACK)(?:\\s+(?:TRAN|TRANSACTION|WORK))?(?:\\s+\\w+)?"
                     "\\s*;?\\s*$"),
      QRegularExpression::CaseInsensitiveOption);
  if (begin.match(sql).hasMatch()) return Tran::Begin;
  const auto m = commit.match(sql);
  if (!m.hasMatch() || m.captured(0).contains(QLatin1String(" TO "), Qt::CaseInsensitive))
    return Tran::None;
  return m.captured(1).compare(QLatin1String("ROLLBACK"), Qt::CaseInsensitive) == 0 ? Tran::Rollback
                                                                                    : Tran::Commit;
}

void Exec(sqlite3* db, const char* sql) {
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) Throw(FailureFromSqlite(db, rc, true));
}

[[noreturn]] void ThrowNative(long native) {
  Throw(NativeFailure(native));
}

// Runs a transaction statement with the server's nesting rules.
void RunTransaction(sqlite3* db, Tran kind, int& count) {
  if (sqlite3_get_autocommit(db)) count = 0;  // SQLite may have rolled back on its own
  switch (kind) {
    case Tran::Begin:
      if (count == 0) Exec(db, "BEGIN IMMEDIATE");
      ++count;
      break;
    case Tran::Commit:
      if (count == 0) ThrowNative(kNativeCommitNoTran);
      if (count == 1) Exec(db, "COMMIT");
      --count;
      break;
    case Tran::Rollback:
      if (count == 0) ThrowNative(kNativeRollbackNoTran);
      Exec(db, "ROLLBACK");
      count = 0;
      break;
    case Tran::None:
      break;
  }
}

}  // namespace

namespace {
BatchProgress& TheBatchProgress() {
  static BatchProgress progress;
  return progress;
}
}  // namespace

void SetBatchProgress(BatchProgress progress) {
  TheBatchProgress() = std::move(progress);
}

BatchProgress CurrentBatchProgress() {
  return TheBatchProgress();
}

namespace {

// Runs the statements of a batch one by one into `result`, with the server's transaction
// nesting kept in `count`.
class Runner {
 public:
  Runner(sqlite3* db, bool keyed, int* tranCount, size_t statements)
      : db_(db),
        keyed_(keyed),
        count_(tranCount ? *tranCount : localCount_),
        progress_(statements > 1 ? TheBatchProgress() : BatchProgress()),
        total_(statements) {}

  BatchResult result;

  // Before each statement: the progress, an injected failure (matched against `text()`, the
  // statement as translated with its literals) and the transaction statements. False when
  // nothing is left to run.
  template <typename Text>
  bool Begin(const Text& text, Verb verb) {
    if (progress_) progress_(done_++, total_);
    if (faults::AnyStatementFailure()) {
      if (auto native = faults::TakeStatementFailure(text())) Throw(NativeFailure(*native));
    }
    const Tran kind = verb.transaction ? ClassifyTransaction(text()) : Tran::None;
    if (kind == Tran::None) return true;
    RunTransaction(db_, kind, count_);
    return false;
  }

  // A statement as text (several SQLite statements may follow one another in it).
  void RunText(const QString& text, Verb verb) {
    const QByteArray utf8 = text.toUtf8();
    const char* tail = utf8.constData();
    const char* end = tail + utf8.size();
    while (tail < end) {
      StatementHandle st;
      bool withRowid = false;
      const char* next = nullptr;
      if (keyed_ && !result.rowset && verb.select && tail == utf8.constData()) {
        st = PrepareKeyed(db_, text);
        withRowid = st != nullptr;
        next = end;
      }
      if (!st) {
        const int rc = Prepare(db_, tail, int(end - tail), st, &next);
        if (rc != SQLITE_OK) Throw(FailureFromSqlite(db_, rc, true));
      }
      tail = next;
      if (!st) break;  // only blanks or comments were left
      Step(st.get(), withRowid, VerbOf(FirstKeyword(ColumnText(sqlite3_sql(st.get())))));
    }
  }

  // A prepared statement with its parameters bound: reset and unbound on every way out, so it
  // holds no lock and points at no literal once done.
  void RunPrepared(sqlite3_stmt* st, Verb verb) {
    struct Reset {
      sqlite3_stmt* st;
      ~Reset() {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
      }
    } reset{st};
    Step(st, false, verb);
  }

 private:
  void Step(sqlite3_stmt* st, bool withRowid, Verb verb) {
    int rc = SQLITE_OK;
    if (sqlite3_column_count(st) > 0 && !result.rowset) {
      Snapshot s = ReadRows(st, withRowid, rc);
      if (rc != SQLITE_DONE) Throw(FailureFromSqlite(db_, rc, true));
      result.rowset = std::move(s);
    } else {
      while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      }
      if (rc != SQLITE_DONE) Throw(FailureFromSqlite(db_, rc, true));
    }
    if (verb.changesRows) result.recordsAffected += long(sqlite3_changes64(db_));
  }

  sqlite3* db_;
  bool keyed_;
  int localCount_ = 0;
  int& count_;
  BatchProgress progress_;
  size_t total_;
  size_t done_ = 0;
};

}  // namespace

BatchResult RunStatements(sqlite3* db, const std::vector<QString>& statements, bool keyed,
                          int* tranCount) {
  Runner run(db, keyed, tranCount, statements.size());
  for (const QString& text : statements) {
    const Verb verb = VerbOf(FirstKeyword(text));
    if (run.Begin([&] { return text; }, verb)) run.RunText(text, verb);
  }
  return std::move(run.result);
}

BatchResult RunBatch(sqlite3* db, StatementCache& cache, const BatchPlan& plan, bool keyed,
                     int* tranCount) {
  Runner run(db, keyed, tranCount, plan.statements.size());
  for (size_t i = 0; i < plan.statements.size(); ++i) {
    StatementShape& shape = *plan.statements[i].shape;
    const Verb verb =
        shape.byValue ? VerbOf(FirstKeyword(plan.statements[i].translated)) : shape.verb;
    if (!run.Begin([&] { return plan.Text(i); }, verb)) continue;
    // The keyed read of an updatable recordset prepares its own form of the SELECT.
    const bool keyedRead = keyed && !run.result.rowset && verb.select;
    if (!shape.byValue && shape.reusable && !keyedRead) {
      if (sqlite3_stmt* st = cache.Prepared(db, shape)) {
        plan.Bind(i, st);
        run.RunPrepared(st, verb);
        continue;
      }
    }
    run.RunText(plan.Text(i), verb);
  }
  return std::move(run.result);
}

// ---- Binding assigned values ----------------------------------------------------------------

namespace {

void BindText(sqlite3_stmt* st, int index, const QByteArray& text) {
  sqlite3_bind_text(st, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// "12.5" for 125000 x 10^-4: exact, "." decimal, no trailing zeros.
QByteArray CurrencyText(int64_t raw) {
  const bool negative = raw < 0;
  const uint64_t mag = negative ? uint64_t(0) - uint64_t(raw) : uint64_t(raw);
  QByteArray text = QByteArray::number(qulonglong(mag / 10000));
  QByteArray frac = QByteArray::number(qulonglong(mag % 10000)).rightJustified(4, '0');
  while (frac.endsWith('0')) frac.chop(1);
  if (!frac.isEmpty()) text += '.' + frac;
  return negative ? '-' + text : text;
}

bool IsNumericType(int t) {
  return t == adSmallInt || t == adInteger || t == adBigInt || t == adUnsignedTinyInt ||
         t == adSingle || t == adDouble || t == adCurrency || t == adNumeric || t == adDecimal;
}
bool IsIntegerType(int t) {
  return t == adSmallInt || t == adInteger || t == adBigInt || t == adUnsignedTinyInt;
}

void BindNumber(sqlite3_stmt* st, int index, double d, const ColumnInfo& col) {
  if (IsIntegerType(col.type) && std::isfinite(d) && std::fabs(d) < 9.2e18)
    sqlite3_bind_int64(st, index, sqlite3_int64(std::nearbyint(d)));
  else if (col.type == adBoolean)
    sqlite3_bind_int(st, index, d != 0 ? 1 : 0);
  else if (IsTextType(col.type))
    BindText(st, index, QString::number(d, 'g', 15).toUtf8());
  else
    sqlite3_bind_double(st, index, d);
}

}  // namespace

ProviderFailure NativeFailure(long native) {
  ProviderFailure f;
  f.entries.push_back(MakeProviderError(native));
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

QByteArray IsoText(const QDateTime& d, bool dateOnly) {
  return d.toString(dateOnly ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd HH:mm:ss"))
      .toUtf8();
}

void BindValue(sqlite3_stmt* st, int index, const rt::Variant& v, const ColumnInfo& col) {
  const int t = col.type;
  if (v.IsEmpty() || v.IsNull()) {
    sqlite3_bind_null(st, index);
  } else if (const bool* b = v.As<bool>()) {
    if (IsTextType(t))
      BindText(st, index, *b ? "1" : "0");
    else
      sqlite3_bind_int(st, index, *b ? 1 : 0);
  } else if (const int16_t* i = v.As<int16_t>()) {
    BindNumber(st, index, *i, col);
  } else if (const int32_t* l = v.As<int32_t>()) {
    if (IsTextType(t))
      BindText(st, index, QByteArray::number(*l));
    else if (t == adBoolean)
      sqlite3_bind_int(st, index, *l != 0);
    else
      sqlite3_bind_int64(st, index, *l);
  } else if (const double* d = v.As<double>()) {
    BindNumber(st, index, *d, col);
  } else if (const rt::Currency* c = v.As<rt::Currency>()) {
    if (IsIntegerType(t) || t == adBoolean)
      BindNumber(st, index, c->ToDouble(), col);
    else if (IsTextType(t) || t == adNumeric || t == adDecimal || t == adCurrency)
      BindText(st, index, CurrencyText(c->Raw()));
    else
      sqlite3_bind_double(st, index, c->ToDouble());
  } else if (const rt::Decimal* dec = v.As<rt::Decimal>()) {
    if (IsIntegerType(t) || t == adBoolean || t == adDouble || t == adSingle)
      BindNumber(st, index, dec->ToDouble(), col);
    else
      BindText(st, index, dec->ToString().toUtf8());
  } else if (const rt::DateValue* date = v.As<rt::DateValue>()) {
    BindText(st, index, IsoText(date->value, t == adDate && date->value.time() == QTime(0, 0)));
  } else if (const QString* s = v.As<QString>()) {
    if (IsDateType(t)) {
      if (s->trimmed().isEmpty()) {  // the server reads "" as its zero date
        BindText(st, index, t == adDate ? "1900-01-01" : "1900-01-01 00:00:00");
        return;
      }
      const auto d = ParseStoredDate(*s);
      if (!d) ConversionFailed(kNativeDateConversion, *s, col);
      BindText(st, index, IsoText(*d, t == adDate && d->time() == QTime(0, 0)));
    } else if (t == adBoolean) {
      const QString l = s->trimmed().toLower();
      bool ok = false;
      const double d = l.toDouble(&ok);
      if (l == QLatin1String("true") || (ok && d != 0))
        sqlite3_bind_int(st, index, 1);
      else if (l == QLatin1String("false") || ok)
        sqlite3_bind_int(st, index, 0);
      else
        ConversionFailed(kNativeValueConversion, *s, col);
    } else if (IsNumericType(t)) {
      const QString trimmed = s->trimmed();
      bool ok = false;
      const double d = trimmed.toDouble(&ok);
      if (trimmed.isEmpty() && IsIntegerType(t))
        sqlite3_bind_int(st, index, 0);  // the server reads "" as 0 for integers
      else if (!ok)
        ConversionFailed(kNativeValueConversion, *s, col);
      else if (IsIntegerType(t) || t == adDouble || t == adSingle)
        BindNumber(st, index, d, col);
      else
        BindText(st, index, trimmed.toUtf8());  // exact decimal text; numeric affinity keeps it
    } else {
      BindText(st, index, s->toUtf8());
    }
  } else {
    ConversionFailed(kNativeValueConversion, rt::TypeName(v), col);
  }
}

// ---- Fault injection ------------------------------------------------------------------------

namespace faults {
namespace {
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
  if (observer) observer(statement);
  std::lock_guard lock(Faults().mutex);
  auto& list = Faults().statements;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (!it->pattern.match(statement).hasMatch()) continue;
    const long native = it->native;
    if (it->times > 0 && --it->times == 0) list.erase(it);
    return native;
  }
  return std::nullopt;
}
}  // namespace faults

}  // namespace ado
