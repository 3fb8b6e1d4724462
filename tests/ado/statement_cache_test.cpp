// Statements prepared once per shape: a planned batch runs exactly the translator's text, with
// the literals that became parameters bound to values that store and compare as the literals
// would; a shape's statement follows the schema.

#include "platform/ado/statement_cache.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QStringList>

#include "ado_support.h"
#include "db/schema.h"
#include "platform/ado/translator.h"

namespace {

using adotest::Home;

// The statements of a batch as a plan gives them, literals in place, or the error it raised.
QStringList Planned(ado::StatementCache& cache, const QString& batch) {
  QStringList out;
  try {
    const ado::BatchPlan plan = cache.Plan(batch);
    for (size_t i = 0; i < plan.statements.size(); ++i) out << plan.Text(i);
  } catch (const rt::Error& e) {
    out << QStringLiteral("error: ") + e.Description();
  }
  return out;
}

QStringList Translated(const QString& batch) {
  QStringList out;
  try {
    for (const QString& s : ado::TranslateBatch(batch)) out << s;
  } catch (const rt::Error& e) {
    out << QStringLiteral("error: ") + e.Description();
  }
  return out;
}

TEST(StatementCache, PlannedStatementsAreTheTranslatorsText) {
  const QString nul = QStringLiteral("INSERT INTO t (b) VALUES ('a") + QChar(0) +
                      QStringLiteral("b')\rINSERT INTO t (b) VALUES ('c')");
  const QString longLiteral = QStringLiteral(
                                  "INSERT INTO t (a, b) VALUES (1, '%1')\r"
                                  "INSERT INTO t (a, b) VALUES (2, '%2')\r")
                                  .arg(QString(3000, QLatin1Char('x')), QString(10, u'y'));
  const QStringList batches = {
      // Runs of one shape, each ended by a keyword, a ";" or the end of the text.
      "BEGIN TRANSACTION \r\r\rINSERT INTO t (a, b, c) VALUES (1, 'A1', 1.5)\r"
      "INSERT INTO t (a, b, c) VALUES (2, 'A2', -2.5)\rinsert INTO t (a, b, c) VALUES (3, "
      "'O''Neil', .5)\rINSERT INTO t (a, b, c) VALUES (4, N'ñandú', 1e3)\r",
      "UPDATE t SET b = 'x' WHERE a = 1;UPDATE t SET b = 'y' WHERE a = 2; update t SET b = 'z' "
      "WHERE a = 3",
      "INSERT INTO t VALUES (1)\rDELETE FROM t WHERE a = 1\rINSERT INTO t VALUES (2)\r"
      "INSERT INTO t VALUES (3);INSERT INTO t VALUES (4)\rINSERT INTO t VALUES (5) ",
      "INSERT INTO t VALUES (1, 'x') INSERT INTO t VALUES (2, 'y') SELECT * FROM t",
      "-- note\rINSERT INTO t VALUES (1) /* one */\rINSERT INTO t VALUES (2) /* two */",
      // Literals that keep their text: result columns, TOP, ORDER BY and GROUP BY terms,
      // CONVERT and CAST, string aliases, hexadecimal and oversized numbers, NUL.
      "SELECT TOP 2 a, 'lit' AS k, 5 FROM t WHERE b = 'x' ORDER BY 1, 2",
      "SELECT TOP (30) PERCENT a FROM t WHERE b = N'x' GROUP BY a HAVING COUNT(*) > 1 ORDER BY 1",
      "SELECT a FROM t WHERE CONVERT(NVARCHAR(10), d, 103) = '01/02/2026' AND CAST(c AS "
      "NUMERIC(18,4)) > 2.5",
      "SELECT a AS 'Nombre' FROM t WHERE b = 'x'",
      "SELECT a FROM t WHERE b IN (SELECT TOP 1 b FROM t WHERE a = 2 ORDER BY 1) AND c = 3",
      "INSERT INTO t (a, c) VALUES (0x1F, 9223372036854775808)",
      nul,
      // Rewrites around literals: OR chains, + and -, LIKE, DDL.
      "SELECT a FROM t WHERE b = 'x' OR b = 'y' OR b = 'z'",
      "SELECT a FROM t WHERE b + 'x' = 'yx' AND c + 1 > 2 AND 1 + 2 = 3 AND d - 1 < 5",
      "DELETE FROM t WHERE b LIKE 'a%' ESCAPE '\\' OR b IS NULL",
      "CREATE TABLE u (a INT DEFAULT 5, b VARCHAR(10) DEFAULT 'x')",
      "BEGIN TRAN\rCOMMIT TRAN",
      // Text that looks like a placeholder, an open literal, a statement longer than a window.
      QStringLiteral("SELECT '") + QChar(0xE000) + QStringLiteral("0', a FROM t WHERE b = 'x'"),
      "SELECT TOP 31415926530 a FROM t WHERE b = 'x'",
      "SELECT a FROM t WHERE b = 'x",
      longLiteral,
      // Shapes that follow one another, in cycles and out of them: each statement read by the
      // pattern of the shape that followed the one before, or split anew when it differs.
      "INSERT INTO t VALUES (1)\rUPDATE t SET b = 'x' WHERE a = 1\rDELETE FROM t WHERE a = 2\r"
      "INSERT INTO t VALUES (3)\rUPDATE t SET b = 'y' WHERE a = 3\rDELETE FROM t WHERE a = 4\r"
      "INSERT INTO t VALUES (5)\rDELETE FROM t WHERE a = 6\rUPDATE t SET b = 'z' WHERE a = 7\r"
      "INSERT INTO t VALUES (8);UPDATE t SET b = 'w' WHERE a = 0x1F;DELETE FROM t WHERE a = 9",
      "SELECT a FROM t WHERE b = 'x'\rSELECT TOP 1 a FROM t WHERE b = 'y'\r"
      "SELECT a FROM t WHERE b = 'x' ORDER BY 1\rSELECT TOP 2 a FROM t WHERE b = 'y'\r"
      "SELECT a FROM t WHERE b = 'z'",
  };
  for (const QString& batch : batches) {
    ado::StatementCache cache;
    const QStringList expected = Translated(batch);
    EXPECT_EQ(Planned(cache, batch), expected) << batch.toStdString();
    EXPECT_EQ(Planned(cache, batch), expected) << batch.toStdString() << " (shapes known)";
  }
}

TEST(StatementCache, ARunOfOneShapeIsTranslatedOnceWithParameters) {
  ado::StatementCache cache;
  const ado::BatchPlan plan = cache.Plan(
      "INSERT INTO t (a, b) VALUES (1, 'x')\rINSERT INTO t (a, b) VALUES (2, 'y')\r"
      "SELECT TOP 5 'k', a FROM t WHERE LTRIM(b) = 'x' ORDER BY 1");
  ASSERT_EQ(plan.statements.size(), 3u);
  EXPECT_EQ(plan.statements[0].shape, plan.statements[1].shape);
  EXPECT_EQ(plan.statements[0].shape->sql, "INSERT INTO t (a, b) VALUES (?, ?)");
  EXPECT_EQ(cache.Size(), 2u);
  // Only the compared literal of the SELECT is a parameter, and it keeps the collation.
  const ado::StatementShape& select = *plan.statements[2].shape;
  EXPECT_EQ(select.parameters, 1);
  EXPECT_TRUE(select.sql.contains("? COLLATE SQLSERVER")) << select.sql.toStdString();
}

// A literal compared with a date column becomes a parameter inside its conversion to a date, as
// the translator converts the literal itself.
TEST(StatementCache, AValueComparedWithADateColumnIsBoundInsideItsConversion) {
  dbschema::DeclareReferenceSchema();
  const QString sql = QStringLiteral(
      "SELECT COUNT(*) FROM V_MV_STOCK_QUARNEL WHERE FECHA = '20261211' AND NROLOTE = '20240131'");
  ado::StatementCache cache;
  const ado::BatchPlan plan = cache.Plan(sql);
  ASSERT_EQ(plan.statements.size(), 1u);
  const ado::StatementShape& shape = *plan.statements[0].shape;
  EXPECT_EQ(shape.parameters, 2);
  EXPECT_EQ(shape.sql,
            "SELECT COUNT(*) FROM V_MV_STOCK_QUARNEL WHERE FECHA = ss_asdate(?) AND NROLOTE = ? "
            "COLLATE SQLSERVER");
  EXPECT_EQ(Planned(cache, sql), Translated(sql));
}

// A batch cycling through more shapes than a save usually holds keeps every shape: the second
// pass reads each statement with the shape the first pass made for it.
TEST(StatementCache, ABatchCyclingThroughAHundredShapesKeepsEachShape) {
  ado::StatementCache cache;
  QString batch;
  for (int i = 0; i < 300; ++i)
    batch += QStringLiteral("INSERT INTO t%1 (a, b) VALUES (%2, 'x%2')\r").arg(i % 100).arg(i);
  const ado::BatchPlan plan = cache.Plan(batch);
  ASSERT_EQ(plan.statements.size(), 300u);
  for (size_t i = 100; i < 300; ++i)
    ASSERT_EQ(plan.statements[i].shape, plan.statements[i - 100].shape) << i;
  EXPECT_EQ(cache.Size(), 100u);
  QStringList texts;
  for (size_t i = 0; i < plan.statements.size(); ++i) texts << plan.Text(i);
  EXPECT_EQ(texts, Translated(batch));
}

// The same INSERTs through the connection (literals bound) and as text on raw SQLite store the
// same values with the same storage classes, whatever the column's affinity.
TEST(StatementCache, BoundLiteralsStoreWhatTheirTextStores) {
  Home h;
  const char* columns = "(i INTEGER, k INTEGER, n NUMERIC(18,4), r REAL, s VARCHAR(20), x)";
  h.Make("Main",
         (std::string("CREATE TABLE a ") + columns + "; CREATE TABLE b " + columns + ";").c_str());
  const QStringList rows = {
      "0, 7, 0.1, 'O''Neil', 1e3",
      "-5, 2.50, 1.005, '', .5",
      "2147483648, 123456789.1234, 0.30000000000000004, ' ', 1.5e-7",
      "9223372036854775807, '12', 12345678901234567.5, N'ñandú', 'x'",
      "3, '0012.50', 1e308, '😀', 00042",
      "4, 99999999999999.9999, 4.35, '12', 7.0",
  };
  QString batch;
  for (int i = 0; i < rows.size(); ++i)
    batch += QStringLiteral("INSERT INTO a VALUES (%1, %2)\r").arg(i).arg(rows[i]);
  auto cnn = h.Open();
  cnn->Execute(batch);

  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(ado::DatabaseFilePath("SRV", "Main").toUtf8().constData(), &raw),
            SQLITE_OK);
  QString same = batch;
  same.replace("INSERT INTO a ", "INSERT INTO b ");
  for (const QString& s : ado::TranslateBatch(same))
    ASSERT_EQ(sqlite3_exec(raw, s.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(raw,
                               "SELECT a.i, quote(a.n), quote(a.r), quote(a.s), quote(a.x), "
                               "quote(b.n), quote(b.r), quote(b.s), quote(b.x) FROM a JOIN b "
                               "ON a.i = b.i WHERE NOT (a.k IS b.k AND a.n IS b.n AND a.r IS b.r "
                               "AND a.s IS b.s AND a.x IS b.x AND typeof(a.n) = typeof(b.n) AND "
                               "typeof(a.r) = typeof(b.r) AND typeof(a.x) = typeof(b.x))",
                               -1, &st, nullptr),
            SQLITE_OK);
  while (sqlite3_step(st) == SQLITE_ROW) {
    QStringList differ;
    for (int i = 0; i < 9; ++i)
      differ << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
    ADD_FAILURE() << "row " << differ.join(" | ").toStdString();
  }
  sqlite3_finalize(st);
  sqlite3_close(raw);
  auto count = cnn->Execute("SELECT COUNT(*) FROM a");
  EXPECT_EQ(count->Fields(0).Value().ToLong(), rows.size());
}

// A SELECT run again with other literals reuses its statement: names, order and the server's
// comparison stay those of the text.
TEST(StatementCache, ASelectOfOneShapeKeepsNamesOrderAndCollation) {
  Home h;
  h.Make("Main",
         "CREATE TABLE t (k INTEGER, s VARCHAR(10));"
         "INSERT INTO t VALUES (1, 'ABC'), (2, 'abc  '), (3, 'Xyz');");
  auto cnn = h.Open();
  for (const char* literal : {"'abc'", "'ABC   '", "'xyz'"}) {
    SCOPED_TRACE(literal);
    auto rs = cnn->Execute(
        QStringLiteral("SELECT 'k' AS tag, k, 5 FROM t WHERE LTRIM(RTRIM(s)) = %1 ORDER BY 2 DESC")
            .arg(literal));
    EXPECT_EQ(rs->Fields(0).Name(), "tag");
    EXPECT_EQ(rs->Fields(2).Name(), "5");
    QStringList keys;
    for (; !rs->EOF_(); rs->MoveNext()) keys << rs->Fields("k").Value().ToString();
    EXPECT_EQ(keys,
              QString::fromLatin1(literal) == "'xyz'" ? QStringList{"3"} : QStringList({"2", "1"}));
  }
}

TEST(StatementCache, AShapesStatementFollowsTheSchema) {
  Home h;
  h.Make("Main", "CREATE TABLE t (k INTEGER, s VARCHAR(10));");
  auto cnn = h.Open();
  cnn->Execute("INSERT INTO t (k, s) VALUES (1, 'a')");
  cnn->Execute("DROP TABLE t");
  cnn->Execute("CREATE TABLE t (s VARCHAR(10), k INTEGER)");
  cnn->Execute("INSERT INTO t (k, s) VALUES (2, 'b')");
  auto rs = cnn->Execute("SELECT * FROM t");
  EXPECT_EQ(rs->Fields(0).Value().ToString(), "b");
  EXPECT_EQ(rs->Fields(1).Value().ToLong(), 2);
  rs->Close();
  cnn->Execute("DROP TABLE t");
  EXPECT_NE(adotest::RaisedNumber([&] { cnn->Execute("INSERT INTO t (k, s) VALUES (3, 'c')"); }),
            0);
  ASSERT_GE(cnn->Errors().Count(), 1);
  EXPECT_EQ(cnn->Errors().Item(0).NativeError, ado::kNativeInvalidObject);
}

}  // namespace

// What the statement as written gives: its translation run on SQLite itself, the first column of
// each row as quote() shows it.
QString AsWritten(sqlite3* raw, const QString& statement) {
  QStringList rows;
  for (const QString& s : ado::TranslateBatch(statement)) {
    sqlite3_stmt* st = nullptr;
    const QByteArray text = s.toUtf8();
    if (sqlite3_prepare_v2(raw, text.constData(), -1, &st, nullptr) != SQLITE_OK) {
      rows << QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(raw));
      continue;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
      sqlite3_value* v = sqlite3_column_value(st, 0);
      rows << (sqlite3_value_type(v) == SQLITE_NULL
                   ? QStringLiteral("NULL")
                   : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v))));
    }
    sqlite3_finalize(st);
  }
  return rows.join(u'\n');
}

// ... and through the connection, whose cache binds the literals of a kept statement.
QString Cached(ado::Connection& cnn, const QString& statement) {
  QStringList rows;
  try {
    auto rs = cnn.Execute(statement);
    if (rs->State() != ado::adStateOpen) return {};
    for (; !rs->EOF_(); rs->MoveNext()) {
      const rt::Variant v = rs->Fields(0).Value();
      rows << (v.IsNull() ? QStringLiteral("NULL") : v.ToString());
    }
  } catch (const rt::Error& e) {
    rows << QStringLiteral("error: ") + e.Description();
  }
  return rows.join(u'\n');
}

// A statement gives through the cache exactly what it gives as written: words that SQLite reads
// as parameters ahead of the literals, numbers that SQLite reads a unit in the last place away
// from the nearest double, and a lone half of a surrogate pair in a text.
TEST(StatementCache, GivesWhatTheStatementAsWrittenGives) {
  Home h;
  h.Make("Main",
         "CREATE TABLE t (k INTEGER, s VARCHAR(10), r REAL);"
         "INSERT INTO t VALUES (1, 'a', 52.0679786), (2, 'b', 4.19269501), (3, 'c', 1e-7),"
         "(4, 'd', 72.36572958), (5, 'e', 12345678901234567.5), (6, 'f', 58.87784160);");
  auto cnn = h.Open();
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(ado::DatabaseFilePath("SRV", "Main").toUtf8().constData(), &raw),
            SQLITE_OK);
  ado::RegisterSqlServerFunctions(raw);
  const QString lone = QString(QChar(0xD800));
  const QStringList statements = {
      // Parameter-like words before the literals.
      "SELECT COUNT(*) FROM t WHERE @x IS NULL AND s = 'a'",
      "SELECT COUNT(*) FROM t WHERE $x IS NULL AND s = 'a'",
      "SELECT COUNT(*) FROM t WHERE :x IS NULL AND s = 'a'",
      "SELECT COUNT(*) FROM t WHERE ? IS NULL AND s = 'a'",
      "SELECT COUNT(*) FROM t WHERE ?2 IS NULL AND k = 1 AND s = 'a'",
      // Numbers as SQLite reads their text.
      "SELECT k FROM t WHERE r = 52.0679786",
      "SELECT k FROM t WHERE r = 4.19269501",
      "SELECT k FROM t WHERE r = 72.36572958 OR r = 58.87784160",
      "SELECT k FROM t WHERE r = 1e-7 OR r = 12345678901234567.5",
      // A lone half of a surrogate pair.
      "SELECT COUNT(*) FROM t WHERE s = 'x" + lone + "y'",
  };
  for (const QString& statement : statements) {
    SCOPED_TRACE(statement.toStdString());
    EXPECT_EQ(Cached(*cnn, statement), AsWritten(raw, statement));
    EXPECT_EQ(Cached(*cnn, statement), AsWritten(raw, statement)) << "again";
  }
  // Writes: row k through the cache, row k + 100 as written; both read the same.
  const QStringList writes = {
      "UPDATE t SET s = 'z' WHERE @y IS NULL AND k = %1",
      "INSERT INTO t (k, s, r) VALUES (%1, 'w', 51.39832151349)",
      "INSERT INTO t (k, s, r) VALUES (%1, 'x" + lone + "y', 1.5)",
  };
  int k = 10;
  for (const QString& write : writes) {
    SCOPED_TRACE(write.toStdString());
    ++k;
    for (int row : {k, k + 100}) {
      const QString copy = QStringLiteral("INSERT INTO t (k, s) VALUES (%1, 'a')").arg(row);
      cnn->Execute(copy);
    }
    Cached(*cnn, write.arg(k));
    for (const QString& s : ado::TranslateBatch(write.arg(k + 100)))
      ASSERT_EQ(sqlite3_exec(raw, s.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    // Each row of k has its equal (same bytes, same double) among the rows of k + 100.
    const QString same =
        "SELECT COUNT(*) FROM t a, t b WHERE a.k = %1 AND b.k = %2 AND a.s IS b.s AND a.r IS b.r";
    EXPECT_EQ(AsWritten(raw, same.arg(k).arg(k + 100)),
              AsWritten(raw, QStringLiteral("SELECT COUNT(*) FROM t WHERE k = %1").arg(k)));
  }
  sqlite3_close(raw);
}

// A kept SELECT reads its columns after its first step: another connection that changes the
// table changes what the next run of the same shape reads.
TEST(StatementCache, AKeptSelectReadsTheColumnsAsTheyAreNow) {
  Home h;
  h.Make("Main",
         "CREATE TABLE t (k INTEGER, s VARCHAR(10), b BIT);"
         "INSERT INTO t VALUES (1, 'a', 1), (2, 'b', 0);");
  auto cnn = h.Open();
  auto other = h.Open();
  auto fields = [](ado::Connection& c, const QString& sql) {
    auto rs = c.Execute(sql);
    QStringList out;
    for (long i = 0; i < rs->Fields().Count(); ++i)
      out << rs->Fields(i).Name() + "=" + rt::TypeName(rs->Fields(i).Value()) + ":" +
                 rs->Fields(i).Value().Text();
    return out.join(u' ');
  };
  EXPECT_EQ(fields(*cnn, "SELECT * FROM t WHERE k = 1"), "k=Long:1 s=String:a b=Boolean:True");
  other->Execute("ALTER TABLE t ADD z VARCHAR(5) NULL DEFAULT ('n')");
  EXPECT_EQ(fields(*cnn, "SELECT * FROM t WHERE k = 2"),
            "k=Long:2 s=String:b b=Boolean:False z=String:n");
  other->Execute("DROP TABLE t");
  other->Execute("CREATE TABLE t (b INT, k INTEGER, s VARCHAR(10))");
  other->Execute("INSERT INTO t VALUES (5, 1, 'c')");
  EXPECT_EQ(fields(*cnn, "SELECT * FROM t WHERE k = 1"), "b=Long:5 k=Long:1 s=String:c");
}
