// The PostgreSQL rewrite of the statement shapes the system sends. The text is what the server
// receives; the shapes run on a server in corpus_pg_test.cpp.

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "db/schema.h"
#include "db/schema_sql.h"
#include "platform/ado/translator.h"
#include "platform/runtime/err.h"
#include "support/raises.h"
#include "support/testutil.h"

namespace {

using ado::SqlTarget;

// As the program translates: with the reference schema declared (it tells which columns hold
// no NULL).
QString Pg(const QString& sql) {
  // The reference schema is declared before every translation so that the ORDER BY rewrite knows
  // which columns hold no NULL; the expected texts below that keep a plain ORDER BY depend on it.
  dbschema::DeclareReferenceSchema();
  return ado::TranslateStatement(sql, SqlTarget::Postgres);
}

// Each case pairs a name, which shows in the trace of a failure, with an input as SQL Server takes
// it and the exact text the server must receive. The whole strings are compared, so spaces left
// where a hint or a TOP was taken out count too.
struct Case {
  const char* name;
  const char* sqlServer;
  const char* postgres;
};

// In the first case, `with(nolock)` and `dbo.` go, the bracketed names become lower-case quoted
// names, and `TOP 1` leaves two blanks and becomes a trailing `LIMIT 1`. In the LIKE cases, a
// pattern ending in `%` gives a regular expression with no end anchor (`'A0%'` to `'^A0'`). A
// pattern that does not end so gets ` *$`, which lets trailing blanks match (`'x'` to `'^x *$'`).
const Case kCases[] = {
    {"hints, TOP, names",
     "SELECT TOP 1 * FROM dbo.[V_TA_Deposito] with(nolock) WHERE [IdDeposito] = '0001'",
     "SELECT  * FROM \"v_ta_deposito\"   WHERE \"iddeposito\" = '0001' LIMIT 1"},
    {"quoted name", "SELECT \"Total\" FROM T", "SELECT \"total\" FROM T"},
    {"ISNULL and + of text", "SELECT isnull(a,'') + '-' + b AS x FROM T",
     "SELECT COALESCE(a,'') + '-' + b AS x FROM T"},
    {"+ of unknown types stays", "SELECT a + b FROM T", "SELECT a + b FROM T"},
    {"LEN", "SELECT LEN(LTRIM(a)) FROM T", "SELECT length(rtrim(CAST(LTRIM(a) AS text))) FROM T"},
    {"CONVERT to int truncates", "SELECT CONVERT(INT,NUMERO) AS N FROM T",
     "SELECT CAST(trunc(CAST(NUMERO AS numeric)) AS integer) AS N FROM T"},
    {"CONVERT date to text with a style", "SELECT CONVERT(NVARCHAR(10), FECHA, 103) FROM T",
     "SELECT substr(to_char(CAST(FECHA AS timestamp), 'DD/MM/YYYY'), 1, 10) FROM T"},
    {"CONVERT month-first text to a date", "SELECT CONVERT(DATETIME, '12/31/2026', 101)",
     "SELECT CAST(to_timestamp('12/31/2026', 'MM/DD/YY HH24:MI:SS.MS') AS timestamp)"},
    {"CONVERT to money", "SELECT CONVERT(MONEY, x) FROM T",
     "SELECT CAST(x AS numeric(19,4)) FROM T"},
    {"GETDATE", "SELECT GETDATE() AS Fecha", "SELECT LOCALTIMESTAMP(3) AS Fecha"},
    {"CHARINDEX", "SELECT CHARINDEX('b', a) FROM T",
     "SELECT strpos(lower(a) COLLATE \"default\", lower('b')) FROM T"},
    {"CHARINDEX from a position", "SELECT CHARINDEX('b', a, 3) FROM T",
     "SELECT COALESCE(NULLIF(strpos(substr(lower(a), GREATEST(3, 1)) COLLATE \"default\", "
     "lower('b')), 0) + GREATEST(3, 1) - 1, 0) FROM T"},
    {"literal compared with a computed value",
     "SELECT * FROM T WHERE LTRIM(RTRIM(a)) ='x' AND b = 'y' AND t.c = 'z'",
     "SELECT * FROM T WHERE LTRIM(RTRIM(a)) ='x' COLLATE sqlserver AND b = 'y' AND t.c = 'z'"},
    {"LIKE: the value matched as text", "SELECT * FROM T WHERE a LIKE 'A0%' AND b NOT LIKE c + '%'",
     "SELECT * FROM T WHERE CAST(a AS text) ~* '^A0' COLLATE \"default\" AND CAST(b AS text) NOT "
     "ILIKE c COLLATE \"default\" + '%'"},
    {"LIKE after a qualified name, a call and an expression",
     "SELECT * FROM T WHERE t.a LIKE 'x' OR LTRIM(b) LIKE 'y' OR (c) LIKE 'z' OR d + e LIKE 'w'",
     "SELECT * FROM T WHERE CAST(t.a AS text) ~* '^x *$' COLLATE \"default\" OR CAST(LTRIM(b) AS "
     "text) ~* '^y *$' COLLATE \"default\" OR CAST((c) AS text) ~* '^z *$' COLLATE \"default\" OR "
     "d + e ~* '^w *$' COLLATE \"default\""},
    {"LIKE with classes and an escaped wildcard",
     "SELECT * FROM T WHERE a LIKE '[A-B]0[%]%' AND b NOT LIKE 'x.[_]'",
     "SELECT * FROM T WHERE CAST(a AS text) ~* '^[a-b]0[\\u0025]' COLLATE \"default\" AND CAST(b "
     "AS text) !~* '^x\\.[\\u005f] *$' COLLATE \"default\""},
    {"LIKE classes the server's expressions would refuse",
     "SELECT * FROM T WHERE a LIKE '[z-a][^z-a][[:alpha:]]'",
     "SELECT * FROM T WHERE CAST(a AS text) ~* "
     "'^[^\\U00000001-\\U0010ffff].[\\u005b\\u003aalpha\\u003a]"
     "\\] *$' COLLATE \"default\""},
    {"LIKE with a backslash", "SELECT * FROM T WHERE a LIKE 'C:\\%'",
     "SELECT * FROM T WHERE CAST(a AS text) ~* '^C:\\\\' COLLATE \"default\""},
    {"N'..'", "INSERT INTO T VALUES (N'año')", "INSERT INTO T VALUES ('año')"},
    {"OR chain", "SELECT * FROM T WHERE (a ='1' OR a ='2' OR a = '3')",
     "SELECT * FROM T WHERE (a IN ('1','2','3'))"},
    {"TOP n PERCENT", "SELECT TOP 50 PERCENT a FROM T ORDER BY a",
     "SELECT  a FROM T ORDER BY a NULLS FIRST LIMIT (SELECT CAST(ceil(COUNT(*) * 50 / 100.0) AS "
     "bigint) FROM "
     "(SELECT  a FROM T) AS top_percent)"},
    {"TOP in a UNION member", "SELECT TOP 1 a FROM T UNION SELECT b FROM U",
     "SELECT * FROM (SELECT  a FROM T LIMIT 1) top_rows UNION SELECT b FROM U"},
    {"transactions", "BEGIN TRANSACTION", "BEGIN"},
    {"commit", "COMMIT TRAN", "COMMIT"},
    {"rollback", "ROLLBACK TRANSACTION", "ROLLBACK"},
    {"new column",
     "ALTER TABLE dbo.V_MA_ARTICULOS ADD Color NVARCHAR(20) Null CONSTRAINT DF_Color DEFAULT "
     "('Rojo')",
     "ALTER TABLE V_MA_ARTICULOS ADD Color VARCHAR(20) COLLATE sqlserver Null CONSTRAINT DF_Color "
     "DEFAULT ('Rojo')"},
    {"new date and bit columns", "ALTER TABLE T ADD F DATETIME NULL, B BIT NOT NULL DEFAULT 0",
     "ALTER TABLE T ADD F TIMESTAMP(3) NULL, B SMALLINT NOT NULL DEFAULT 0"},
    {"ORDER BY: NULLs first ascending and last descending",
     "SELECT a FROM T ORDER BY a, LTRIM(b) DESC, c ASC, 2 NULLS LAST",
     "SELECT a FROM T ORDER BY a NULLS FIRST, LTRIM(b) DESC NULLS LAST, c ASC NULLS FIRST, 2 "
     "NULLS LAST"},
    {"ORDER BY over columns that hold no NULL, as an index serves it",
     "SELECT TOP 1 NUMERO FROM V_MV_STOCK_QUARNEL WHERE TC = 'TRP' ORDER BY CONVERT(INT,NUMERO) "
     "DESC, id",
     "SELECT  NUMERO FROM V_MV_STOCK_QUARNEL WHERE TC = 'TRP' ORDER BY "
     "CAST(trunc(CAST(NUMERO AS numeric)) AS integer) DESC, id LIMIT 1"},
    {"ORDER BY: columns of a join by their tables",
     "SELECT p.IdPosicion FROM MA_POSICIONES AS p INNER JOIN ac_saldoslayout s ON s.IdPosicion = "
     "p.IdPosicion ORDER BY p.IdPosicion, s.NroLote DESC, IdArticulo",
     "SELECT p.IdPosicion FROM MA_POSICIONES AS p INNER JOIN ac_saldoslayout s ON s.IdPosicion = "
     "p.IdPosicion ORDER BY p.IdPosicion, s.NroLote DESC NULLS LAST, IdArticulo NULLS FIRST"},
    {"ORDER BY after an outer join, a result alias, a subquery",
     "SELECT x.Descripcion AS IdDeposito FROM V_TA_DEPOSITO d LEFT JOIN MA_POSICIONES x ON "
     "x.IdDeposito = d.IdDeposito WHERE d.IdDeposito IN (SELECT IdDeposito FROM V_TA_DEPOSITO "
     "ORDER BY IdDeposito) ORDER BY d.IdDeposito",
     "SELECT x.Descripcion AS IdDeposito FROM V_TA_DEPOSITO d LEFT JOIN MA_POSICIONES x ON "
     "x.IdDeposito = d.IdDeposito WHERE d.IdDeposito IN (SELECT IdDeposito FROM V_TA_DEPOSITO "
     "ORDER BY IdDeposito) ORDER BY d.IdDeposito NULLS FIRST"},
};

// Every shape is checked on its own, so one failing case does not hide the others, and
// SCOPED_TRACE names the one that failed.
TEST(TranslatorPg, RewritesTheShapesTheSystemSends) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Pg(QString::fromUtf8(c.sqlServer)), QString::fromUtf8(c.postgres));
  }
}

// The translator's list of the columns that hold no NULL is the reference schema's: ordering by
// a column keeps the plain form exactly when the column is NOT NULL or of the primary key.
TEST(TranslatorPg, OrderByKnowsTheColumnsOfTheReferenceSchema) {
  // Both schema texts are read as one, and `--` comments are removed first so that a word inside a
  // comment is not taken for a column or a constraint.
  QString schema = QString::fromUtf8(kPgSchemaSql) + QString::fromUtf8(kPgLedgerSql);
  schema.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
  // A table's body runs lazily from its opening parenthesis to the first line that holds only
  // `);`. DotMatchesEverything lets the body span lines, and the laziness stops each match at its
  // own table.
  const QRegularExpression table(QStringLiteral("CREATE TABLE (\\w+) \\((.*?)\\n\\);"),
                                 QRegularExpression::DotMatchesEverythingOption);
  // Only table-level key lists such as `PRIMARY KEY (a, b)` are caught here; their columns are
  // trimmed and upper-cased so they compare with any letter case.
  const QRegularExpression key(QStringLiteral("PRIMARY KEY \\(([^)]*)\\)"));
  int columns = 0;
  for (auto t = table.globalMatch(schema); t.hasNext();) {
    const QRegularExpressionMatch m = t.next();
    QStringList keyed;
    for (auto k = key.globalMatch(m.captured(2)); k.hasNext();)
      for (const QString& c : k.next().captured(1).split(u',')) keyed << c.trimmed().toUpper();
    // Each line of the body is taken as one column definition, and its first word, with any comma
    // removed, is the column's name.
    for (QString line : m.captured(2).split(u'\n')) {
      line = line.trimmed();
      const QString name = line.section(u' ', 0, 0).remove(u',');
      // Blank lines, first words that are not a plain identifier, and lines that start a
      // constraint are skipped, so only real columns are counted.
      if (name.isEmpty() || !QRegularExpression(QStringLiteral("^\\w+$")).match(name).hasMatch() ||
          QStringList{"PRIMARY", "UNIQUE", "CHECK", "CONSTRAINT", "GENERATED"}.contains(
              name.toUpper()))
        continue;
      // A column is expected to hold no NULL when its own line says NOT NULL or PRIMARY KEY, or
      // when a table-level key names it.
      const bool notNull = line.contains(u"NOT NULL") || line.contains(u"PRIMARY KEY") ||
                           keyed.contains(name.toUpper());
      const QString sql = QStringLiteral("SELECT 1 FROM %1 ORDER BY %2").arg(m.captured(1), name);
      // The plain form is a translation with no `NULLS` clause at all, so a nullable column must
      // gain one and a NOT NULL or key column must not.
      EXPECT_EQ(!Pg(sql).contains(u"NULLS"), notNull) << sql.toStdString();
      ++columns;
    }
  }
  // This guards against the patterns matching nothing: with no tables read, the loop would check
  // nothing and the test would pass.
  EXPECT_GT(columns, 100);  // the schema was read
}

// TranslateBatch splits at carriage returns, drops the empty pieces between them and the trailing
// one, trims the blanks around each statement, and translates each one.
TEST(TranslatorPg, BatchesSplitAsForSqlite) {
  const auto out = ado::TranslateBatch(
      "BEGIN TRANSACTION \r\r\r delete from T WHERE a='x'\rINSERT INTO T VALUES ('y')\r",
      SqlTarget::Postgres);
  // Five separators give three statements: `BEGIN TRANSACTION ` becomes `BEGIN`, and the leading
  // blank of the delete is gone.
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], "BEGIN");
  EXPECT_EQ(out[1], "delete from T WHERE a='x'");
  EXPECT_EQ(out[2], "INSERT INTO T VALUES ('y')");
}

// Inside a query's literal a NUL becomes U+FFFF, so the comparison looks for a character no stored
// value holds. Every other NUL makes the translation raise an error.
TEST(TranslatorPg, ANulIsNoCharacterOfAStoredValue) {
  // PostgreSQL text holds none: a query's literal looks for a character no value holds; a
  // statement that would store one, or a NUL outside a literal, is refused.
  const QString nul(QChar(0));
  EXPECT_EQ(Pg("SELECT a FROM T WHERE b = 'a" + nul + "b'"),
            "SELECT a FROM T WHERE b = 'a" + QString(QChar(0xFFFF)) + "b'");
  // The three refused texts put a NUL in a literal that an INSERT or an UPDATE would store, and in
  // a select list outside any literal; each must make ErrorOf report a non-zero number.
  for (const QString& refused : {"INSERT INTO T VALUES ('a" + nul + "b')",
                                 "UPDATE T SET b = 'a" + nul + "'", "SELECT a" + nul + " FROM T"})
    EXPECT_NE(testutil::ErrorOf([&] { Pg(refused); }), 0) << refused.toStdString();
}

}  // namespace
