// The statement cache against the statement as written: a batch run through a plan (shapes
// prepared once, literals bound) and the same batch run as TranslateBatch writes it, each on its
// own copy of a small database, give the same rows, the same records affected, the same error
// and leave the same data.

#include <sqlite3.h>

#include <QStringList>
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "platform/ado/snapshot.h"
#include "platform/ado/sqlite_session.h"
#include "platform/ado/statement_cache.h"
#include "platform/ado/translator.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/err.h"

namespace {

const char* kFixture =
    "CREATE TABLE t (k INTEGER, s VARCHAR(10) COLLATE SQLSERVER, r REAL, n NUMERIC(18,4), "
    "d DATETIME, b BIT);"
    "INSERT INTO t VALUES (1, 'a', 52.0679786, 1.5, '2026-12-12', 1), (2, 'B ', 4.19269501, 2, "
    "'2026-12-13 10:00:00', 0), (3, NULL, 1e-7, NULL, NULL, NULL), (4, 'ñ', -0.5, 300, "
    "'2026-01-01', 1);"
    "CREATE TABLE u (a TEXT, b INT);";

sqlite3* Fresh() {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  ado::RegisterSqlServerFunctions(db);
  sqlite3_exec(db, kFixture, nullptr, nullptr, nullptr);
  return db;
}

QString Describe(const ado::Snapshot& s) {
  QStringList rows;
  QStringList names;
  for (const ado::ColumnInfo& c : s.Columns()) names << c.name + ":" + QString::number(c.type);
  rows << names.join(u',');
  for (size_t r = 0; r < s.RowCount(); ++r) {
    QStringList cells;
    for (size_t c = 0; c < s.ColumnCount(); ++c) {
      const rt::Variant v = s.Value(r, c);
      cells << rt::TypeName(v) + "=" +
                   (v.IsNull() || v.IsEmpty() ? QString()
                    : v.As<double>()          ? QString::number(*v.As<double>(), 'g', 17)
                                              : v.Text());
    }
    rows << cells.join(u'|');
  }
  return rows.join(u'\n');
}

QString Dump(sqlite3* db) {
  QString out;
  sqlite3_stmt* st = nullptr;
  for (const char* sql : {"SELECT quote(k), quote(s), quote(r), quote(n), quote(d), quote(b), "
                          "r, typeof(r) FROM t ORDER BY rowid",
                          "SELECT quote(a), quote(b) FROM u ORDER BY rowid"}) {
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return "no table";
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        if (sqlite3_column_type(st, i) == SQLITE_FLOAT)
          out += QString::number(sqlite3_column_double(st, i), 'g', 17);
        else
          out += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
        out += u'|';
      }
      out += u'\n';
    }
    sqlite3_finalize(st);
  }
  return out;
}

struct Outcome {
  QString rows;
  long affected = 0;
  QString error;
};

template <typename Run>
Outcome RunOn(sqlite3* db, Run run) {
  Outcome o;
  try {
    ado::BatchResult r = run();
    o.affected = r.recordsAffected;
    if (r.rowset) o.rows = Describe(*r.rowset);
  } catch (const ado::ProviderFailure& f) {
    o.error = QString::number(f.entries.front().NativeError);
  } catch (const rt::Error& e) {
    o.error = QStringLiteral("refused");
  }
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 2048) return 0;
  const QString text = fuzz::TextOf(data, size);
  // What differs from one run to the next whatever the cache does.
  for (const char* word : {"random", "now", "current_"})
    if (text.contains(QLatin1String(word), Qt::CaseInsensitive)) return 0;
  rt::ScopedClock clock(QDateTime(QDate(2026, 12, 12), QTime(14, 3, 5)));
  std::vector<QString> written;
  try {
    written = ado::TranslateBatch(text);
  } catch (const rt::Error&) {
    return 0;
  }
  // The plan's text is the translator's.
  ado::StatementCache cache;
  ado::BatchPlan plan;
  try {
    plan = cache.Plan(text);
  } catch (const rt::Error&) {
    std::abort();  // the translator took it
  }
  if (plan.statements.size() != written.size()) std::abort();
  for (size_t i = 0; i < written.size(); ++i)
    if (plan.Text(i) != written[i]) std::abort();

  // Run twice through the cache (the second time every shape is kept) and once as written.
  sqlite3* cached = Fresh();
  sqlite3* plain = Fresh();
  int tranA = 0, tranB = 0;
  Outcome a = RunOn(cached, [&] { return ado::RunBatch(cached, cache, plan, false, &tranA); });
  Outcome b = RunOn(plain, [&] { return ado::RunStatements(plain, written, false, &tranB); });
  const bool same = a.rows == b.rows && a.affected == b.affected && a.error == b.error &&
                    Dump(cached) == Dump(plain);
  if (!same) {
    std::fprintf(stderr, "cache: %s\n[%ld] %s\nas written: %s\n[%ld] %s\n",
                 a.error.toUtf8().constData(), a.affected, a.rows.toUtf8().constData(),
                 b.error.toUtf8().constData(), b.affected, b.rows.toUtf8().constData());
  }
  cache.Clear();
  plan = {};
  sqlite3_close_v2(cached);
  sqlite3_close_v2(plain);
  if (!same) std::abort();
  return 0;
}
