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

namespace {

QDateTime Wall(const QDate& d, const QTime& t) {
  return QDateTime(d, t, Qt::UTC);
}

// ISO text as SQLite's date functions write it: "yyyy-MM-dd", "yyyy-MM-dd HH:mm[:ss[.fff]]"
// (also with "T").
std::optional<QDateTime> ParseIso(const QString& s) {
  static const QRegularExpression iso(
      QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ "
                     "T](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,3})\\d*)?)?)?$"));
  const auto m = iso.match(s);
  if (!m.hasMatch()) return std::nullopt;
  const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  QTime t(0, 0);
  if (!m.captured(4).isEmpty()) {
    const QString ms = m.captured(7).leftJustified(3, QLatin1Char('0'));
    t = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
              m.captured(7).isEmpty() ? 0 : ms.toInt());
  }
  if (!d.isValid() || !t.isValid()) return std::nullopt;
  return Wall(d, t);
}

// Day-first text as the system writes it: "dd/mm/yyyy" or "dd/mm/yy", with "hh:mm[:ss]".
// Two-digit years below 30 are 20xx, as the language reads them.
std::optional<QDateTime> ParseDayFirst(const QString& s) {
  static const QRegularExpression dmy(QStringLiteral(
      "^(\\d{1,2})/(\\d{1,2})/(\\d{4}|\\d{2})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
  const auto m = dmy.match(s.trimmed());
  if (!m.hasMatch()) return std::nullopt;
  int year = m.captured(3).toInt();
  if (m.captured(3).size() == 2) year += year < 30 ? 2000 : 1900;
  const QDate d(year, m.captured(2).toInt(), m.captured(1).toInt());
  QTime t(0, 0);
  if (!m.captured(4).isEmpty())
    t = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
  if (!d.isValid() || !t.isValid()) return std::nullopt;
  return Wall(d, t);
}

bool IsTextType(int t) {
  return t == adChar || t == adWChar || t == adVarChar || t == adVarWChar || t == adLongVarChar ||
         t == adLongVarWChar || t == adGUID;
}
bool IsDateType(int t) {
  return t == adDate || t == adDBTimeStamp;
}

rt::Variant FromInteger(sqlite3_int64 v) {
  if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
    return rt::Variant(int32_t(v));
  return rt::Variant(double(v));
}

}  // namespace

std::optional<QDateTime> ParseStoredDate(const QString& s) {
  if (auto d = ParseIso(s.trimmed())) return d;
  return ParseDayFirst(s);
}

rt::Variant ValueFromColumn(sqlite3_stmt* stmt, int col, const ColumnInfo& info) {
  const int t = info.type;
  switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_NULL:
      return rt::Variant::Null();
    case SQLITE_INTEGER: {
      const sqlite3_int64 v = sqlite3_column_int64(stmt, col);
      if (info.inferred) return FromInteger(v);
      if (t == adBoolean) return rt::Variant(v != 0);
      if (t == adCurrency) return rt::Variant(rt::Currency::FromRaw(v * rt::Currency::kScale));
      if (t == adDouble || t == adSingle || t == adNumeric || t == adDecimal)
        return rt::Variant(double(v));
      if ((t == adSmallInt || t == adUnsignedTinyInt) && v >= -32768 && v <= 32767)
        return rt::Variant::Integer(int16_t(v));
      if (IsTextType(t)) return rt::Variant(QString::number(v));
      return FromInteger(v);
    }
    case SQLITE_FLOAT: {
      const double d = sqlite3_column_double(stmt, col);
      if (info.inferred) return rt::Variant(d);
      if (t == adBoolean) return rt::Variant(d != 0);
      if (t == adCurrency && std::isfinite(d) && std::fabs(d) < 9.2e14)
        return rt::Variant(rt::Currency::FromRaw(std::llround(d * rt::Currency::kScale)));
      if ((t == adInteger || t == adSmallInt || t == adBigInt) && d == std::floor(d) &&
          std::fabs(d) < 2147483648.0)
        return rt::Variant(int32_t(d));
      return rt::Variant(d);
    }
    case SQLITE_TEXT: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
      const QString s = QString::fromUtf8(p, sqlite3_column_bytes(stmt, col));
      if (info.inferred) {
        if (auto d = ParseIso(s)) return rt::Variant(*d);
        return rt::Variant(s);
      }
      if (t == adBoolean) {
        const QString l = s.trimmed().toLower();
        if (l == QLatin1String("true")) return rt::Variant(true);
        if (l == QLatin1String("false")) return rt::Variant(false);
        bool ok = false;
        const double d = l.toDouble(&ok);
        if (ok) return rt::Variant(d != 0);
      }
      if (IsDateType(t)) {
        if (auto d = ParseStoredDate(s)) return rt::Variant(*d);
      }
      return rt::Variant(s);
    }
    default: {  // BLOB: the bytes, one character each
      const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, col));
      return rt::Variant(QString::fromLatin1(p, sqlite3_column_bytes(stmt, col)));
    }
  }
}

// ---- Running statements ---------------------------------------------------------------------

namespace {

// The first keyword of a statement, upper case (blanks and "--" comments skipped).
QString FirstKeyword(const QString& sql) {
  int i = 0;
  const int n = int(sql.size());
  for (;;) {
    while (i < n && sql[i].isSpace()) ++i;
    if (i + 1 < n && sql[i] == QLatin1Char('-') && sql[i + 1] == QLatin1Char('-')) {
      while (i < n && sql[i] != QLatin1Char('\n')) ++i;
      continue;
    }
    break;
  }
  int j = i;
  while (j < n && sql[j].isLetter()) ++j;
  return sql.mid(i, j - i).toUpper();
}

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

Snapshot ReadRows(sqlite3* db, sqlite3_stmt* st, bool keyed, int& rc) {
  Snapshot s;
  s.keyed = keyed;
  const int first = keyed ? 1 : 0;
  const int n = sqlite3_column_count(st);
  for (int i = first; i < n; ++i) {
    ColumnInfo c = DescribeDeclaredType(ColumnText(sqlite3_column_decltype(st, i)));
    c.name = ColumnText(sqlite3_column_name(st, i));
    c.table = ColumnText(sqlite3_column_table_name(st, i));
    c.origin = ColumnText(sqlite3_column_origin_name(st, i));
    s.columns.push_back(std::move(c));
  }
  const int cols = int(s.columns.size());
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    std::vector<rt::Variant> row;
    row.reserve(size_t(cols));
    for (int i = 0; i < cols; ++i) row.push_back(ValueFromColumn(st, i + first, s.columns[i]));
    s.rows.push_back(std::move(row));
    if (keyed) s.rowids.push_back(sqlite3_column_int64(st, 0));
  }
  // Columns without a declared type take the type of their first non-null value.
  for (int i = 0; i < cols; ++i) {
    ColumnInfo& c = s.columns[size_t(i)];
    if (!c.inferred) continue;
    long longest = 0;
    bool typed = false;
    for (const auto& row : s.rows) {
      const rt::Variant& v = row[size_t(i)];
      if (v.IsNull()) continue;
      if (!typed) {
        typed = true;
        if (v.As<int32_t>())
          c.type = adInteger, c.definedSize = 4;
        else if (v.As<double>())
          c.type = adDouble, c.definedSize = 8;
        else if (v.As<rt::DateValue>())
          c.type = adDBTimeStamp, c.definedSize = 16;
      }
      if (const QString* str = v.As<QString>()) longest = std::max(longest, long(str->size()));
    }
    if (c.type == adVarWChar) c.definedSize = longest;
  }
  // One base table for every column that has one.
  for (const ColumnInfo& c : s.columns) {
    if (c.table.isEmpty()) continue;
    if (s.baseTable.isEmpty()) {
      s.baseTable = c.table;
    } else if (s.baseTable.compare(c.table, Qt::CaseInsensitive) != 0) {
      s.baseTable.clear();
      break;
    }
  }
  (void)db;
  return s;
}

[[noreturn]] void Throw(ProviderFailure f) {
  throw f;
}

}  // namespace

namespace {

enum class Tran { None, Begin, Commit, Rollback };

Tran ClassifyTransaction(const QString& sql, const QString& keyword) {
  if (keyword != QLatin1String("BEGIN") && keyword != QLatin1String("COMMIT") &&
      keyword != QLatin1String("END") && keyword != QLatin1String("ROLLBACK"))
    return Tran::None;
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
  ProviderFailure f;
  f.entries.push_back(MakeProviderError(native));
  f.entries.push_back(TerminatedNotice(f.entries[0].Number));
  Throw(f);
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

BatchResult RunStatements(sqlite3* db, const std::vector<QString>& statements, bool keyed,
                          int* tranCount) {
  BatchResult result;
  int localCount = 0;
  int& count = tranCount ? *tranCount : localCount;
  const BatchProgress progress = statements.size() > 1 ? TheBatchProgress() : BatchProgress();
  size_t done = 0;
  for (const QString& text : statements) {
    if (progress) progress(done++, statements.size());
    if (auto native = faults::TakeStatementFailure(text)) {
      ProviderFailure f;
      f.entries.push_back(MakeProviderError(*native));
      if (*native != kNativeNetwork) f.entries.push_back(TerminatedNotice(f.entries[0].Number));
      Throw(f);
    }
    const QString keyword = FirstKeyword(text);
    if (const Tran kind = ClassifyTransaction(text, keyword); kind != Tran::None) {
      RunTransaction(db, kind, count);
      continue;
    }
    const QByteArray utf8 = text.toUtf8();
    const char* tail = utf8.constData();
    const char* end = tail + utf8.size();
    while (tail < end) {
      StatementHandle st;
      bool withRowid = false;
      const char* next = nullptr;
      if (keyed && !result.rowset && keyword == QLatin1String("SELECT") &&
          tail == utf8.constData()) {
        st = PrepareKeyed(db, text);
        withRowid = st != nullptr;
        next = end;
      }
      if (!st) {
        const int rc = Prepare(db, tail, int(end - tail), st, &next);
        if (rc != SQLITE_OK) Throw(FailureFromSqlite(db, rc, true));
      }
      tail = next;
      if (!st) break;  // only blanks or comments were left
      const QString kw = FirstKeyword(ColumnText(sqlite3_sql(st.get())));
      int rc = SQLITE_OK;
      if (sqlite3_column_count(st.get()) > 0 && !result.rowset) {
        Snapshot s = ReadRows(db, st.get(), withRowid, rc);
        if (rc != SQLITE_DONE) Throw(FailureFromSqlite(db, rc, true));
        result.rowset = std::move(s);
      } else {
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) Throw(FailureFromSqlite(db, rc, true));
      }
      if (kw == QLatin1String("INSERT") || kw == QLatin1String("UPDATE") ||
          kw == QLatin1String("DELETE") || kw == QLatin1String("REPLACE"))
        result.recordsAffected += long(sqlite3_changes64(db));
    }
  }
  return result;
}

// ---- Binding assigned values ----------------------------------------------------------------

namespace {

QByteArray IsoText(const QDateTime& d, bool dateOnly) {
  return d.toString(dateOnly ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd HH:mm:ss"))
      .toUtf8();
}

void BindText(sqlite3_stmt* st, int index, const QByteArray& text) {
  sqlite3_bind_text(st, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

[[noreturn]] void ConversionFailed(long native, const QString& value, const ColumnInfo& col) {
  ProviderFailure f;
  f.entries.push_back(MakeProviderError(
      native, QStringLiteral("Conversion failed when converting the value '%1' for column '%2'.")
                  .arg(value, col.origin.isEmpty() ? col.name : col.origin)));
  f.entries.push_back(TerminatedNotice(f.entries[0].Number));
  Throw(f);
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
void Reset() {
  std::lock_guard lock(Faults().mutex);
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
bool TakeFailedOpen() {
  std::lock_guard lock(Faults().mutex);
  if (Faults().failedOpens <= 0) return false;
  --Faults().failedOpens;
  return true;
}
std::optional<long> TakeStatementFailure(const QString& statement) {
  if (!Faults().anyStatement) return std::nullopt;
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
