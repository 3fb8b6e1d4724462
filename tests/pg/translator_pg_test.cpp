// The PostgreSQL rewrite of the statement shapes the system sends. The text is what the server
// receives; the shapes run on a server in corpus_pg_test.cpp.

#include <gtest/gtest.h>

#include "platform/ado/translator.h"
#include "platform/runtime/err.h"
#include "support/raises.h"
#include "support/testutil.h"

namespace {

using ado::SqlTarget;

QString Pg(const QString& sql) {
  return ado::TranslateStatement(sql, SqlTarget::Postgres);
}

struct Case {
  const char* name;
  const char* sqlServer;
  const char* postgres;
};

const Case kCases[] = {
    {"hints, TOP, names",
     "SELECT TOP 1 * FROM dbo.[V_TA_Deposito] with(nolock) WHERE [IdDeposito] = '0001'",
     "SELECT  * FROM \"v_ta_deposito\"   WHERE \"iddeposito\" = '0001' LIMIT 1"},
    {"quoted name", "SELECT \"Total\" FROM T", "SELECT \"total\" FROM T"},
    {"ISNULL and + of text", "SELECT isnull(a,'') + '-' + b AS x FROM T",
     "SELECT COALESCE(a,'') || '-' || b AS x FROM T"},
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
     "SELECT COALESCE(NULLIF(strpos(substr(lower(a), (3)) COLLATE \"default\", lower('b')), 0) + "
     "(3) - 1, 0) FROM T"},
    {"literal compared with a computed value",
     "SELECT * FROM T WHERE LTRIM(RTRIM(a)) ='x' AND b = 'y' AND t.c = 'z'",
     "SELECT * FROM T WHERE LTRIM(RTRIM(a)) ='x' COLLATE sqlserver AND b = 'y' AND t.c = 'z'"},
    {"LIKE: the value matched as text", "SELECT * FROM T WHERE a LIKE 'A0%' AND b NOT LIKE c + '%'",
     "SELECT * FROM T WHERE CAST(a AS text) ~* '^A0' COLLATE \"default\" AND CAST(b AS text) NOT "
     "ILIKE c COLLATE \"default\" || '%'"},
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
     "SELECT  a FROM T ORDER BY a LIMIT (SELECT CAST(ceil(COUNT(*) * 50 / 100.0) AS bigint) FROM "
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
};

TEST(TranslatorPg, RewritesTheShapesTheSystemSends) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Pg(QString::fromUtf8(c.sqlServer)), QString::fromUtf8(c.postgres));
  }
}

TEST(TranslatorPg, BatchesSplitAsForSqlite) {
  const auto out = ado::TranslateBatch(
      "BEGIN TRANSACTION \r\r\r delete from T WHERE a='x'\rINSERT INTO T VALUES ('y')\r",
      SqlTarget::Postgres);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], "BEGIN");
  EXPECT_EQ(out[1], "delete from T WHERE a='x'");
  EXPECT_EQ(out[2], "INSERT INTO T VALUES ('y')");
}

TEST(TranslatorPg, ANulIsNoCharacterOfAStoredValue) {
  // PostgreSQL text holds none: a query's literal looks for a character no value holds; a
  // statement that would store one, or a NUL outside a literal, is refused.
  const QString nul(QChar(0));
  EXPECT_EQ(Pg("SELECT a FROM T WHERE b = 'a" + nul + "b'"),
            "SELECT a FROM T WHERE b = 'a" + QString(QChar(0xFFFF)) + "b'");
  for (const QString& refused : {"INSERT INTO T VALUES ('a" + nul + "b')",
                                 "UPDATE T SET b = 'a" + nul + "'", "SELECT a" + nul + " FROM T"})
    EXPECT_NE(testutil::ErrorOf([&] { Pg(refused); }), 0) << refused.toStdString();
}

}  // namespace
