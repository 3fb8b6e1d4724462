#include "platform/ado/sqlite_session.h"

#include <sqlite3.h>

#include <QRegularExpression>
#include <QStringList>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/ado/sqlite_handles.h"
#include "platform/ado/sqltree.h"
#include "platform/ado/statement_cache.h"
#include "platform/ado/translator.h"
#include "platform/runtime/err.h"

namespace ado {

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
  // Raised by the SQL Server functions of the file engine (sqlfunctions.cpp) in the server's
  // words: the server's native numbers.
  if (msg.startsWith(QLatin1String("Conversion failed when converting date and/or time")))
    return MakeProviderError(kNativeDateConversion, msg);
  if (msg.startsWith(QLatin1String("Conversion failed when converting")))
    return MakeProviderError(kNativeValueConversion, msg);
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

// "SELECT <rest>" as "SELECT rowid AS __ado_rowid, <version> <rest>"; empty when not a plain
// SELECT.
QByteArray WithRowid(const QString& sql, const QString& version = {}) {
  static const QRegularExpression sel(QStringLiteral("^\\s*SELECT\\s+(?!DISTINCT\\b|ALL\\b)"),
                                      QRegularExpression::CaseInsensitiveOption);
  const auto m = sel.match(sql);
  if (!m.hasMatch()) return {};
  return (QStringLiteral("SELECT rowid AS __ado_rowid, ") + version + sql.mid(m.capturedEnd()))
      .toUtf8();
}

QString ColumnText(const char* p) {
  return p ? QString::fromUtf8(p) : QString();
}

QString QuotedName(const QString& name) {
  QString q = name;
  q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + q + QLatin1Char('"');
}

// The columns of `table` as stored, by name.
QStringList StoredColumns(sqlite3* db, const QString& table) {
  QStringList names;
  StatementHandle st;
  if (Prepare(db, "SELECT name FROM pragma_table_info(?)", -1, st) != SQLITE_OK) return names;
  const QByteArray t = table.toUtf8();
  sqlite3_bind_text(st.get(), 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
  while (sqlite3_step(st.get()) == SQLITE_ROW)
    names << ColumnText(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
  return names;
}

// The version of a row of `table`, as an expression over its stored values.
QString VersionExpression(sqlite3* db, const QString& table) {
  QStringList names = StoredColumns(db, table);
  if (names.isEmpty()) return {};
  for (QString& n : names) n = QuotedName(n);
  return QStringLiteral("ado_row_version(") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The version of a row: a hash of the storage class and bytes of each stored value, eight bytes
// at a time.
class VersionHash {
 public:
  void Add(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (; n >= 8; b += 8, n -= 8) {
      uint64_t word;
      std::memcpy(&word, b, 8);
      Mix(word);
    }
    uint64_t tail = n;  // the tail's length tells "a" from "a\0"
    for (size_t i = 0; i < n; ++i) tail = (tail << 8) | b[i];
    Mix(tail);
  }
  void Mix(uint64_t word) {
    h_ = (h_ ^ word) * 0x9E3779B97F4A7C15ULL;
    h_ ^= h_ >> 29;
  }
  int64_t Value() const { return int64_t(h_); }

 private:
  uint64_t h_ = 14695981039346656037ULL;
};

void RowVersion(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  VersionHash h;
  for (int i = 0; i < argc; ++i) {
    const int type = sqlite3_value_type(argv[i]);
    switch (type) {
      case SQLITE_INTEGER:
        h.Mix(uint64_t(type));
        h.Mix(uint64_t(sqlite3_value_int64(argv[i])));
        break;
      case SQLITE_FLOAT: {
        h.Mix(uint64_t(type));
        h.Mix(std::bit_cast<uint64_t>(sqlite3_value_double(argv[i])));
        break;
      }
      case SQLITE_TEXT:
      case SQLITE_BLOB: {
        const void* p = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(argv[i]))
                                            : sqlite3_value_blob(argv[i]);
        const int n = sqlite3_value_bytes(argv[i]);
        h.Mix(uint64_t(type) << 32 | uint32_t(n));
        if (p) h.Add(p, size_t(n));
        break;
      }
      default:
        h.Mix(uint64_t(type));
        break;
    }
  }
  sqlite3_result_int64(ctx, h.Value());
}

// Prepares the keyed form of a SELECT when every column comes from one table that has rowids:
// the rowid and the row's version, then the SELECT's own columns.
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
  const QString version = VersionExpression(db, table);
  if (version.isEmpty()) return nullptr;
  const QByteArray versioned = WithRowid(sql, version + QStringLiteral(" AS __ado_version, "));
  if (Prepare(db, versioned.constData(), int(versioned.size()), st) != SQLITE_OK) return nullptr;
  return st;
}

// ---- Which result columns yield dates ----------------------------------------------------------
//
// SQLite declares a type only for a result column that is a column; an expression's values are
// text, and a date is ISO text like any other. Whether an expression yields dates is read from
// the statement as SQLite runs it: a column declared as a date (SQLite resolves the name in the
// statement's FROM), getdate(), CONVERT to a date (ss_todate), CAST to a date, a date moved by
// days, and IFNULL, COALESCE, MAX, MIN, NULLIF, CASE and scalar subqueries over those. Literals
// and every other function (LTRIM, substr, CONVERT to text...) yield text. Asked only of a
// column whose first value looks like a date, so a statement is read this way rarely.

namespace sq = sqltree;

// One SELECT of a compound: its result columns and its FROM and WHERE clauses.
struct SelectArm {
  std::vector<sq::Nodes> items;
  sq::Nodes from;
};

bool EndsSelectList(const sq::Node& n) {
  return sq::In(sq::Upper(n), {u"FROM", u"WHERE", u"GROUP", u"HAVING", u"ORDER", u"LIMIT",
                               u"WINDOW", u"UNION", u"EXCEPT", u"INTERSECT"});
}
bool EndsFrom(const sq::Node& n) {
  return sq::In(sq::Upper(n), {u"GROUP", u"HAVING", u"ORDER", u"LIMIT", u"WINDOW", u"UNION",
                               u"EXCEPT", u"INTERSECT"});
}

// The SELECTs of one level of a statement, in order.
std::vector<SelectArm> SelectArms(const sq::Nodes& v) {
  std::vector<SelectArm> arms;
  const int n = sq::Size(v);
  for (int i = 0; i < n;) {
    if (!sq::IsWord(v[i], u"SELECT")) {
      ++i;
      continue;
    }
    i = sq::NextSig(v, i);
    if (i < n && sq::In(sq::Upper(v[i]), {u"DISTINCT", u"ALL"})) ++i;
    SelectArm arm;
    arm.items.emplace_back();
    for (; i < n && !EndsSelectList(v[i]); ++i) {
      if (sq::IsKind(v[i], sq::K::Comma))
        arm.items.emplace_back();
      else
        arm.items.back().push_back(v[i]);
    }
    for (; i < n && !EndsFrom(v[i]); ++i) arm.from.push_back(v[i]);
    arms.push_back(std::move(arm));
  }
  return arms;
}

class DateColumns {
 public:
  explicit DateColumns(sqlite3* db) : db_(db) {}

  // Whether result column `column` of `sql` (a SELECT, possibly compound) yields dates.
  bool Column(const QString& sql, int column) {
    for (const SelectArm& arm : SelectArms(sq::Build(TokenizeSql(sql)))) {
      int at = 0;
      for (const sq::Nodes& item : arm.items) {
        // "*" and "t.*" stand for as many columns as they give.
        const sq::Nodes e = sq::Trimmed(item);
        const bool star = !e.empty() && sq::IsOp(e.back(), u"*") &&
                          (e.size() == 1 || sq::IsKind(e[e.size() - 2], sq::K::Dot));
        if (star) {
          StatementHandle st = Probe(sq::Render(e), arm.from);
          const int count = st ? sqlite3_column_count(st.get()) : 0;
          if (column < at + count) {
            if (DeclaredDate(st.get(), column - at)) return true;
            break;
          }
          at += count;
          continue;
        }
        if (at++ == column) {
          if (Yields(item, arm.from, 0)) return true;
          break;
        }
      }
    }
    return false;
  }

 private:
  // The statement "SELECT <columns> <from>", prepared; null when SQLite refuses it.
  StatementHandle Probe(const QString& columns, const sq::Nodes& from) {
    const QByteArray sql = (QStringLiteral("SELECT ") + columns + u' ' + sq::Render(from)).toUtf8();
    StatementHandle st;
    if (Prepare(db_, sql.constData(), int(sql.size()), st) != SQLITE_OK) return nullptr;
    return st;
  }
  static bool DeclaredDate(sqlite3_stmt* st, int column) {
    const char* declared = st ? sqlite3_column_decltype(st, column) : nullptr;
    return declared && IsDateType(DescribeDeclaredType(QString::fromUtf8(declared)).type);
  }

  // `item` without its alias ("x AS a", "x a").
  static sq::Nodes WithoutAlias(const sq::Nodes& item) {
    sq::Nodes e = sq::Trimmed(item);
    const int last = sq::Size(e) - 1;
    if (last < 1) return e;
    const sq::Node& name = e[last];
    const bool isName =
        sq::IsKind(name, sq::K::QuotedName) || (sq::IsKind(name, sq::K::Word) && !name.keyword);
    if (!isName) return e;
    const int before = sq::PrevSig(e, last);
    if (sq::IsWord(e[before], u"AS")) return sq::Trimmed(sq::Slice(e, 0, before));
    if (sq::IsKind(e[before], sq::K::Dot) || sq::IsKind(e[before], sq::K::Operator)) return e;
    return sq::Trimmed(sq::Slice(e, 0, last));
  }

  bool Yields(const sq::Nodes& item, const sq::Nodes& from, int depth) {
    if (depth > 64) return false;
    const sq::Nodes e = WithoutAlias(item);
    const int count = sq::SigCount(e);
    if (count == 0) return false;
    const int first = sq::FirstSig(e);
    const sq::Node& head = e[first];
    if (count == 1 && head.group) {
      const int inner = sq::FirstSig(head.kids);
      if (inner < sq::Size(head.kids) && sq::IsWord(head.kids[inner], u"SELECT")) {
        for (const SelectArm& arm : SelectArms(head.kids))
          if (!arm.items.empty() && Yields(arm.items[0], arm.from, depth + 1)) return true;
        return false;
      }
      return Yields(head.kids, from, depth + 1);
    }
    const bool word = sq::IsKind(head, sq::K::Word) && !head.keyword;
    const bool name = word || sq::IsKind(head, sq::K::QuotedName);
    // A column, or table.column: its declared type, SQLite resolving the name.
    if ((count == 1 && name) ||
        (count == 3 && name && sq::IsKind(e[sq::NextSig(e, first)], sq::K::Dot))) {
      StatementHandle st = Probe(sq::Render(e), from);
      return DeclaredDate(st.get(), 0);
    }
    if (sq::IsWord(head, u"CASE")) {
      // Any THEN or ELSE branch.
      for (int i = first; i < sq::Size(e); ++i) {
        if (!sq::In(sq::Upper(e[i]), {u"THEN", u"ELSE"})) continue;
        sq::Nodes branch;
        int k = i + 1;
        for (; k < sq::Size(e) && !sq::In(sq::Upper(e[k]), {u"WHEN", u"ELSE", u"END"}); ++k)
          branch.push_back(e[k]);
        if (Yields(branch, from, depth + 1)) return true;
        i = k - 1;
      }
      return false;
    }
    const int call = sq::NextSig(e, first);
    if (count != 2 || !word || !e[call].group) return false;
    const QString& fn = head.up;
    if (sq::In(fn, {u"GETDATE", u"SS_TODATE"})) return true;
    const std::vector<sq::Nodes> args = sq::SplitArgs(e[call].kids);
    auto arg = [&](size_t k) { return k < args.size() && Yields(args[k], from, depth + 1); };
    if (sq::In(fn, {u"IFNULL", u"MAX", u"MIN", u"NULLIF"})) return arg(0);
    if (sq::In(fn, {u"COALESCE", u"SS_ADD"})) {
      for (size_t k = 0; k < args.size(); ++k)
        if (arg(k)) return true;
      return false;
    }
    if (fn == u"SS_SUB") return arg(0) && !arg(1);  // a date less a date is a number of days
    if (fn == u"CAST") {
      const sq::Nodes& kids = e[call].kids;
      for (int i = sq::Size(kids) - 1; i >= 0; --i) {
        if (!sq::IsWord(kids[i], u"AS")) continue;
        const QString type = sq::Render(sq::Slice(kids, i + 1, sq::Size(kids))).trimmed();
        return IsDateType(DescribeDeclaredType(type).type);
      }
    }
    return false;
  }

  sqlite3* db_;
};

// Reads every row of `st` into a snapshot through its producer API. Each cell is read as one
// sqlite3_value: one call into SQLite for the value and its storage class.
Snapshot ReadRows(sqlite3_stmt* st, bool keyed, int& rc) {
  Snapshot s;
  s.SetKeyed(keyed);
  const int first = keyed ? 2 : 0;  // the rowid and the row's version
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
    if (keyed) s.AppendRowid(sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1));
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
  s.Finish([&](size_t column) {
    return DateColumns(sqlite3_db_handle(st))
        .Column(ColumnText(sqlite3_sql(st)), first + int(column));
  });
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

// Runs the statements of a batch one by one into `result`, with the server's transaction
// nesting kept in `count`.
class Runner {
 public:
  Runner(sqlite3* db, bool keyed, int* tranCount, size_t statements)
      : db_(db),
        keyed_(keyed),
        count_(tranCount ? *tranCount : localCount_),
        progress_(statements > 1 ? CurrentBatchProgress() : BatchProgress()),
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
      BindText(st, index, rt::Decimal::FromScaled(c->Raw(), 4).ToString().toUtf8());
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
// ---- The session ----------------------------------------------------------------------------

namespace {

// The command time-out as the handle's busy time-out.
void ApplyTimeout(sqlite3* db, long seconds) {
  sqlite3_busy_timeout(db, seconds == 0 ? INT_MAX : int(std::min(seconds, 2000000L) * 1000));
}

}  // namespace

SqliteSession::SqliteSession(const QString& server, const QString& database, long commandTimeout)
    : server_(server), timeout_(commandTimeout) {
  const auto path = FindDatabaseFile(server, database);
  if (!path)
    throw ProviderFailure{{MakeProviderError(
        kNativeCannotOpenDatabase,
        QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.")
            .arg(database))}};
  sqlite3* db = nullptr;
  // A connection is used by one thread at a time: SQLite's own locking of the handle is left
  // out (every call into SQLite took a mutex).
  int rc = sqlite3_open_v2(path->toUtf8().constData(), &db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  DatabaseHandle owner(db);  // closed on every failure below
  if (rc == SQLITE_OK) {
    // Before the first statement: a file busy with another workstation's write waits as every
    // other call does.
    ApplyTimeout(db, timeout_);
    // Touch the file so that a file that is not a database fails here, not later.
    rc = sqlite3_exec(db, "PRAGMA foreign_keys = ON; SELECT count(*) FROM sqlite_master;", nullptr,
                      nullptr, nullptr);
  }
  if (rc != SQLITE_OK) {
    ProviderFailure f = FailureFromSqlite(db, rc, false);
    // Still locked when the time-out ran out is a lock time-out (1222), not a missing database.
    if (f.entries.front().NativeError != kNativeBusy)
      f.entries.front().NativeError = kNativeCannotOpenDatabase;
    throw f;
  }
  // Write-ahead logging: workstations read while another commits, and a commit costs one sync;
  // FULL syncs that too, so a saved document survives a power cut. A file that cannot switch
  // now (another workstation is writing) keeps its journal and switches at a later open.
  sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;", nullptr, nullptr,
               nullptr);
  RegisterSqlServerFunctions(db);
  sqlite3_create_function_v2(db, "ado_row_version", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                             &RowVersion, nullptr, nullptr, nullptr);
  QString why;
  rc = RunOpenHook({db, nullptr}, &why);
  if (rc != SQLITE_OK) throw ProviderFailure{{MapSqliteError(rc, why)}};
  db_ = owner.release();
  statements_ = std::make_unique<StatementCache>();
}

SqliteSession::~SqliteSession() {
  statements_.reset();  // its prepared statements first
  sqlite3_close_v2(db_);
}

std::unique_ptr<Backend> SqliteSession::Reopen(const QString& database) const {
  return std::make_unique<SqliteSession>(server_, database, timeout_);
}

BatchResult SqliteSession::Run(const QString& sqlServerText, bool keyed, int& tranCount) {
  BatchPlan plan;
  try {
    plan = statements_->Plan(sqlServerText);
  } catch (const rt::Error& e) {
    throw RefusedStatement(e);
  }
  return RunBatch(db_, *statements_, plan, keyed, &tranCount);
}

void SqliteSession::Transaction(TransactionStep step, int& tranCount) {
  RunStatements(db_, {TransactionText(step)}, false, &tranCount);
}

bool SqliteSession::InTransaction() const {
  return !sqlite3_get_autocommit(db_);
}

void SqliteSession::DropTransaction() {
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteSession::SetCommandTimeout(long seconds) {
  timeout_ = seconds;
  ApplyTimeout(db_, seconds);
}

// ---- Catalog --------------------------------------------------------------------------------

std::vector<std::pair<QString, QString>> SqliteSession::Objects() {
  std::vector<std::pair<QString, QString>> objects;
  StatementHandle handle;
  const char* sql =
      "SELECT name, type FROM sqlite_master WHERE type IN ('table', 'view') "
      "AND substr(name, 1, 7) <> 'sqlite_' ORDER BY name";
  int rc = Prepare(db_, sql, -1, handle);
  sqlite3_stmt* st = handle.get();
  while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
    objects.emplace_back(
        ColumnText(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
        ColumnText(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))).toUpper());
    rc = SQLITE_OK;
  }
  if (rc != SQLITE_DONE && rc != SQLITE_OK) throw FailureFromSqlite(db_, rc, false);
  return objects;
}

std::vector<CatalogColumn> SqliteSession::Columns(const QString& table) {
  std::vector<CatalogColumn> columns;
  StatementHandle handle;
  int rc = Prepare(db_, "SELECT cid, name, type, \"notnull\", dflt_value FROM pragma_table_info(?)",
                   -1, handle);
  if (rc != SQLITE_OK) throw FailureFromSqlite(db_, rc, false);
  sqlite3_stmt* st = handle.get();
  const QByteArray t = table.toUtf8();
  sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    CatalogColumn c;
    c.name = ColumnText(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    c.ordinal = sqlite3_column_int(st, 0) + 1;
    c.nullable = sqlite3_column_int(st, 3) == 0;
    if (sqlite3_column_type(st, 4) != SQLITE_NULL)
      c.defaultText = ColumnText(reinterpret_cast<const char*>(sqlite3_column_text(st, 4)));
    c.info =
        DescribeDeclaredType(ColumnText(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))));
    columns.push_back(std::move(c));
  }
  if (rc != SQLITE_DONE) throw FailureFromSqlite(db_, rc, false);
  return columns;
}

// ---- Rows of updatable recordsets -----------------------------------------------------------

namespace {

// Prepares `sql`, binds `values` to its first parameters and runs it to its end.
void RunRowStatement(sqlite3* db, const QString& sql, const std::vector<ColumnInfo>& columns,
                     const std::vector<rt::Variant>& values,
                     const std::vector<int64_t>& keys = {}) {
  const QByteArray utf8 = sql.toUtf8();
  StatementHandle st;
  int rc = Prepare(db, utf8.constData(), int(utf8.size()), st);
  if (rc != SQLITE_OK) throw FailureFromSqlite(db, rc, true);
  for (size_t k = 0; k < values.size(); ++k) BindValue(st.get(), int(k + 1), values[k], columns[k]);
  for (size_t k = 0; k < keys.size(); ++k)
    sqlite3_bind_int64(st.get(), int(values.size() + k + 1), keys[k]);
  rc = sqlite3_step(st.get());
  if (rc != SQLITE_DONE) throw FailureFromSqlite(db, rc, true);
}

}  // namespace

int64_t SqliteSession::VersionOf(const QString& table, const QString& version, int64_t rowid) {
  const QByteArray sql = (QStringLiteral("SELECT ") + version + QStringLiteral(" FROM ") +
                          QuotedName(table) + QStringLiteral(" WHERE rowid = ?"))
                             .toUtf8();
  StatementHandle st;
  int rc = Prepare(db_, sql.constData(), int(sql.size()), st);
  if (rc != SQLITE_OK) throw FailureFromSqlite(db_, rc, false);
  sqlite3_bind_int64(st.get(), 1, rowid);
  rc = sqlite3_step(st.get());
  if (rc == SQLITE_ROW) return sqlite3_column_int64(st.get(), 0);
  if (rc != SQLITE_DONE) throw FailureFromSqlite(db_, rc, false);
  return 0;
}

RowKey SqliteSession::InsertRow(const QString& table, const std::vector<ColumnInfo>& columns,
                                const std::vector<rt::Variant>& values, bool keyed) {
  QString sql = QStringLiteral("INSERT INTO ") + QuotedName(table);
  if (columns.empty()) {
    sql += QStringLiteral(" DEFAULT VALUES");
  } else {
    QStringList names, marks;
    for (const ColumnInfo& c : columns) {
      names << QuotedName(c.origin);
      marks << QStringLiteral("?");
    }
    sql += QStringLiteral(" (%1) VALUES (%2)").arg(names.join(", "), marks.join(", "));
  }
  RunRowStatement(db_, sql, columns, values);
  const int64_t rowid = sqlite3_last_insert_rowid(db_);
  if (!keyed) return {rowid, 0};
  return {rowid, VersionOf(table, VersionExpression(db_, table), rowid)};
}

std::optional<RowKey> SqliteSession::UpdateRow(const QString& table,
                                               const std::vector<ColumnInfo>& columns,
                                               const std::vector<rt::Variant>& values, RowKey key) {
  QStringList sets;
  for (const ColumnInfo& c : columns) sets << QuotedName(c.origin) + QStringLiteral(" = ?");
  // The row as it was read: its rowid and its values unchanged since.
  const QString version = VersionExpression(db_, table);
  RunRowStatement(db_,
                  QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ? AND %3 = ?")
                      .arg(QuotedName(table), sets.join(", "), version),
                  columns, values, {key.id, key.version});
  if (sqlite3_changes(db_) == 0) return std::nullopt;
  return RowKey{key.id, VersionOf(table, version, key.id)};
}

bool SqliteSession::DeleteRow(const QString& table, RowKey key) {
  RunRowStatement(db_,
                  QStringLiteral("DELETE FROM %1 WHERE rowid = ? AND %2 = ?")
                      .arg(QuotedName(table), VersionExpression(db_, table)),
                  {}, {}, {key.id, key.version});
  return sqlite3_changes(db_) > 0;
}

std::vector<rt::Variant> SqliteSession::ReadRow(const QString& table,
                                                const std::vector<ColumnInfo>& columns,
                                                RowKey key) {
  std::vector<rt::Variant> row(columns.size(), rt::Variant::Null());
  const std::vector<size_t> which = BaseColumns(columns);
  if (which.empty()) return row;
  QStringList names;
  for (size_t i : which) names << QuotedName(columns[i].origin);
  const QByteArray sql = (QStringLiteral("SELECT ") + names.join(", ") + QStringLiteral(" FROM ") +
                          QuotedName(table) + QStringLiteral(" WHERE rowid = ?"))
                             .toUtf8();
  StatementHandle st;
  int rc = Prepare(db_, sql.constData(), int(sql.size()), st);
  if (rc != SQLITE_OK) throw FailureFromSqlite(db_, rc, false);
  sqlite3_bind_int64(st.get(), 1, key.id);
  rc = sqlite3_step(st.get());
  if (rc == SQLITE_ROW) {
    for (size_t k = 0; k < which.size(); ++k)
      row[which[k]] = ValueFromColumn(st.get(), int(k), columns[which[k]]);
  } else if (rc != SQLITE_DONE) {
    throw FailureFromSqlite(db_, rc, false);
  }
  return row;
}

}  // namespace ado
