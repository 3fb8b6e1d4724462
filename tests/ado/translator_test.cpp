// The SQL Server dialect rewritten for SQLite: each translation is run on a small in-memory
// database and judged by the rows it returns, not by its text.

#include "platform/ado/translator.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "db/schema.h"
#include "platform/runtime/clock.h"

namespace {

using DbPtr = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;

struct Outcome {
  bool ok = true;
  QString error;
  QStringList rows;  // each row's values joined by "|", NULL as "NULL"
};

// Runs one SQLite statement and collects its rows.
Outcome RunOne(sqlite3* db, const QString& sql) {
  Outcome out;
  sqlite3_stmt* st = nullptr;
  const QByteArray u = sql.toUtf8();
  if (sqlite3_prepare_v2(db, u.constData(), -1, &st, nullptr) != SQLITE_OK) {
    out.ok = false;
    out.error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    return out;
  }
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    QStringList values;
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
      values << (sqlite3_column_type(st, c) == SQLITE_NULL
                     ? QStringLiteral("NULL")
                     : QString::fromUtf8(
                           reinterpret_cast<const char*>(sqlite3_column_text(st, c))));
    }
    out.rows << values.join(u'|');
  }
  if (rc != SQLITE_DONE) {
    out.ok = false;
    out.error = QString::fromUtf8(sqlite3_errmsg(db));
  }
  sqlite3_finalize(st);
  return out;
}

// Translates a batch and runs every statement; the rows are those of the last statement.
Outcome RunBatch(sqlite3* db, const QString& sqlServer) {
  Outcome last;
  for (const QString& s : ado::TranslateBatch(sqlServer)) {
    last = RunOne(db, s);
    if (!last.ok) {
      last.error += QStringLiteral(" [") + s + u']';
      return last;
    }
  }
  return last;
}

const char* const kFixture = R"(
CREATE TABLE V_MA_ARTICULOS (IdArticulo VARCHAR(25) COLLATE SQLSERVER, Descripcion VARCHAR(50)
  COLLATE SQLSERVER, Presentacion VARCHAR(20) COLLATE SQLSERVER, Precio NUMERIC);
INSERT INTO V_MA_ARTICULOS VALUES ('A1   ', 'Ñandú azul', NULL, 10), ('b2', 'Árbol', 'caja', 2.5),
  ('0C3', 'ñoqui', 'bolsa', NULL);
CREATE TABLE MA_POSICIONES (IdDeposito CHAR(4) COLLATE SQLSERVER, IdPosicion VARCHAR(25)
  COLLATE SQLSERVER, Descripcion VARCHAR(50) COLLATE SQLSERVER, ORDENINGRESO INT, CAPACIDAD
  NUMERIC, TITULO BIT);
INSERT INTO MA_POSICIONES VALUES ('0001', 'P1', 'uno', 2, 100, 0), ('0001', 'P2', 'dos', 1, NULL, 0),
  ('0001', 'P3', 'tres', 3, 5, 1), ('0002', 'P1', 'otro', 1, 7, 0);
CREATE TABLE ac_saldoslayout (IdDeposito CHAR(4) COLLATE SQLSERVER, IdPosicion VARCHAR(25)
  COLLATE SQLSERVER, saldoPOSICION NUMERIC);
INSERT INTO ac_saldoslayout VALUES ('0001', 'P1', 4), ('0001', 'P1', 6), ('0002', 'P1', 1);
CREATE TABLE V_TA_FAMILIAS (IdFamilia VARCHAR(10) COLLATE SQLSERVER, Descripcion VARCHAR(50)
  COLLATE SQLSERVER);
INSERT INTO V_TA_FAMILIAS VALUES ('1', 'Uno'), ('10', 'Diez'), ('101', 'Ciento uno'), ('2', 'Dos'),
  ('', 'Raiz');
CREATE TABLE V_MV_STOCK_QUARNEL (TC CHAR(4) COLLATE SQLSERVER, NUMERO VARCHAR(8) COLLATE SQLSERVER,
  FECHA DATETIME);
INSERT INTO V_MV_STOCK_QUARNEL VALUES ('TRP', '9', '2024-03-05'), ('TRP', '10', '2024-12-31 08:30:00'),
  ('XXX', '99', NULL);
CREATE TABLE TA_CONFIGURACION (CLAVE VARCHAR(50) COLLATE SQLSERVER, GRUPO VARCHAR(50) COLLATE
  SQLSERVER, VALOR VARCHAR(50) COLLATE SQLSERVER, valoraux VARCHAR(50) COLLATE SQLSERVER);
INSERT INTO TA_CONFIGURACION VALUES ('TIMEOUT', 'BaseDeDatos', '30', NULL), ('FECHA HASTA', 'DATOS',
  '2024-01-01', 'x');
CREATE TABLE TA_TAREAS (USUARIO VARCHAR(50) COLLATE SQLSERVER, TAREA VARCHAR(50) COLLATE SQLSERVER);
CREATE TABLE TA_MENU (Clave VARCHAR(50) COLLATE SQLSERVER, Proceso VARCHAR(50) COLLATE SQLSERVER,
  Nombre VARCHAR(50) COLLATE SQLSERVER);
INSERT INTO TA_TAREAS VALUES ('juan', 'T1'), ('ana', 'T2');
INSERT INTO TA_MENU VALUES ('t1', 'Transferencias.EXE', 'Transferir'), ('T2', 'otro', 'Otro');
CREATE TABLE Control_Acceso (Id INTEGER PRIMARY KEY AUTOINCREMENT, Maquina TEXT COLLATE SQLSERVER,
  Usuario TEXT COLLATE SQLSERVER, Ingreso TEXT, EGRESO TEXT);
)";

class TranslatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dbschema::DeclareReferenceSchema();  // as the program does: it tells the date columns
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    db_.reset(raw);
    ado::RegisterSqlServerFunctions(raw);
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(raw, kFixture, nullptr, nullptr, &error), SQLITE_OK) << error;
  }
  sqlite3* db() { return db_.get(); }

  DbPtr db_{nullptr, &sqlite3_close};
  rt::ScopedClock clock_{QDateTime(QDate(2026, 12, 12), QTime(14, 3), Qt::UTC)};
};

struct RowsCase {
  const char* sqlServer;
  QStringList rows;
};

void ExpectRows(sqlite3* db, const std::vector<RowsCase>& cases) {
  for (const RowsCase& c : cases) {
    SCOPED_TRACE(c.sqlServer);
    const Outcome out = RunBatch(db, QString::fromUtf8(c.sqlServer));
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_EQ(out.rows, c.rows);
  }
}

// The statements the system builds, as it builds them.
TEST_F(TranslatorTest, SystemStatementsReturnTheServersRows) {
  ExpectRows(
      db(),
      {
          // The existence test: TOP 1 with two blanks, the hint, a trimmed value in another case.
          {"SELECT TOP 1  * FROM V_MA_ARTICULOS with(nolock)  WHERE LTRIM(RTRIM(IdArticulo)) ='a1'",
           {"A1   |Ñandú azul|NULL|10"}},
          {"SELECT TOP 1 * FROM V_MA_ARTICULOS with(nolock)  WHERE Precio = 2.5",
           {"b2|Árbol|caja|2.5"}},
          // Settings read, upper-cased whole: the hint reads WITH(NOLOCK); keys differ in case.
          {"SELECT VALOR, VALORAUX FROM TA_CONFIGURACION WITH(NOLOCK)  WHERE CLAVE = 'FECHA HASTA'",
           {"2024-01-01|x"}},
          {"SELECT VALOR, valoraux FROM TA_CONFIGURACION with(nolock)  WHERE CLAVE = 'TimeOut' AND "
           "GRUPO ='basededatos'",
           {"30|NULL"}},
          // Task look-up: the user carries a trailing blank, the program name is matched by LIKE.
          {"SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso, TA_MENU.Clave , TA_MENU.Nombre  FROM "
           "TA_TAREAS  with(nolock) INNER JOIN TA_MENU ON TA_TAREAS.TAREA = TA_MENU.Clave  WHERE "
           "(TA_TAREAS.USUARIO = 'JUAN ') AND (TA_MENU.Proceso LIKE '%transferencias%')",
           {"juan|Transferencias.EXE|t1|Transferir"}},
          // The next document number: numeric order through the alias, not text order.
          {"SELECT TOP 1 CONVERT(INT,NUMERO) AS NUMERO FROM V_MV_STOCK_QUARNEL WHERE TC='TRP' "
           "ORDER BY NUMERO DESC",
           {"10"}},
          // Positions with their balance: isnull(, a correlated sum, `)As` with no blank, and an
          // OR chain of one column.
          {"SELECT MA_POSICIONES.idposicion,MA_POSICIONES.descripcion, MA_POSICIONES.ORDENINGRESO, "
           "isnull(MA_POSICIONES.CAPACIDAD,0)as capacidad,  isnull((  select sum(saldoPOSICION) "
           "from ac_saldoslayout   where iddeposito='0001'   and "
           "idposicion=MA_POSICIONES.idposicion  ),0)As SaldoPosicion  From MA_POSICIONES  WHERE "
           "MA_POSICIONES.IDDEPOSITO='0001'  AND MA_POSICIONES.TITULO=0  "
           "AND(MA_POSICIONES.IDPOSICION ='p1' OR MA_POSICIONES.IDPOSICION ='P2' OR "
           "MA_POSICIONES.IDPOSICION ='')  ORDER BY "
           "ma_posiciones.ordeningreso,ma_posiciones.idposicion",
           {"P2|dos|1|0|0", "P1|uno|2|100|10"}},
          // The family tree: TOP 100 PERCENT, a TOP 1 subquery with its own ORDER BY, LEN,
          // [relative], dbo.
          {"SELECT     TOP 100 PERCENT IdFamilia, Descripcion, (SELECT     TOP 1 idfamilia FROM "
           "v_ta_familias a   Where a.IdFamilia < b.IdFamilia And (Len(LTrim(RTrim(a.IdFamilia))) "
           "< Len(LTrim(RTrim(b.IdFamilia))))  ORDER BY idfamilia DESC) AS [relative] FROM "
           "dbo.V_TA_FAMILIAS b Where IdFamilia<>'' ORDER BY IdFamilia",
           {"1|Uno|", "10|Diez|1", "101|Ciento uno|10", "2|Dos|"}},
          // Maximum and minimum look-ups.
          {"SELECT MAX(IdArticulo) AS MAYOR FROM V_MA_ARTICULOS WHERE  "
           "substring(ltrim(idarticulo),1,1)<>'0'",
           {"b2"}},
          {"SELECT MIN(IdArticulo) AS MENOR FROM V_MA_ARTICULOS  with(nolock)  WHERE Precio > 1",
           {"A1   "}},
          // The server date is a row even with no table.
          {"select  getDate() as fecha", {"2026-12-12 14:03:00"}},
      });
}

TEST_F(TranslatorTest, DialectConstructs) {
  ExpectRows(
      db(),
      {
          // TOP forms, also inside a subquery and with DISTINCT.
          {"SELECT TOP (2) IdPosicion FROM MA_POSICIONES ORDER BY ORDENINGRESO, IdDeposito",
           {"P2", "P1"}},
          {"SELECT DISTINCT TOP 1 IdDeposito FROM MA_POSICIONES ORDER BY IdDeposito DESC",
           {"0002"}},
          {"SELECT IdPosicion FROM MA_POSICIONES WHERE IdDeposito = '0001' AND IdPosicion IN "
           "(SELECT TOP 1 IdPosicion FROM ac_saldoslayout ORDER BY saldoPOSICION DESC)",
           {"P1"}},
          {"SELECT TOP 30 PERCENT IdPosicion FROM MA_POSICIONES ORDER BY ORDENINGRESO, IdDeposito",
           {"P2", "P1"}},  // 30% of 4 rows, rounded up
          {"SELECT 'x' UNION ALL SELECT TOP 1 NUMERO FROM V_MV_STOCK_QUARNEL", {"x", "9"}},
          // CONVERT forms.
          {"SELECT CONVERT(NVARCHAR, FECHA, 103), CONVERT(VARCHAR(10), FECHA, 112) FROM "
           "V_MV_STOCK_QUARNEL WHERE TC = 'trp' ORDER BY NUMERO",
           {"31/12/2024|20241231", "05/03/2024|20240305"}},
          {"SELECT CONVERT(DATETIME, '25/12/2024', 103), CONVERT(DATE, '20241225'), "
           "CONVERT(VARCHAR(3), 'abcdef'), CONVERT(DECIMAL(10,2), 2.345), CONVERT(INT, '42')",
           {"2024-12-25 00:00:00|2024-12-25|abc|2.35|42"}},
          // LEN ignores trailing blanks only; CHARINDEX ignores case (not accents).
          {"SELECT LEN(IdArticulo), LEN(' x  '), CHARINDEX('NDÚ', Descripcion), CHARINDEX('ndu', "
           "Descripcion) FROM V_MA_ARTICULOS WHERE IdArticulo = 'a1'",
           {"2|2|3|0"}},
          // Names in brackets, owner prefix, national literals compared as the server does.
          {"SELECT [IdArticulo] FROM dbo.[V_MA_ARTICULOS] WHERE [Descripcion] = N'ÑANDÚ AZUL  '",
           {"A1   "}},
          // Table hints in every spelling.
          {"SELECT COUNT(*) FROM MA_POSICIONES with (nolock) WHERE IdDeposito = '0001'", {"3"}},
          {"SELECT COUNT(*) FROM MA_POSICIONES WITH ( NOLOCK ) WHERE IdDeposito = '0001'", {"3"}},
          {"SELECT COUNT(*) FROM MA_POSICIONES (NOLOCK) WHERE IdDeposito = '0001'", {"3"}},
          {"SELECT COUNT(*) FROM MA_POSICIONES p WITH (NOLOCK, INDEX(ix_pos)) WHERE "
           "p.IdDeposito = '0001'",
           {"3"}},
          {"SELECT COUNT(*) FROM MA_POSICIONES with(nolock,rowlock)INNER JOIN ac_saldoslayout "
           "s(nolock) ON s.IdPosicion = MA_POSICIONES.IdPosicion",
           {"6"}},
          // What looks like dialect inside literals, names and comments is left alone.
          {"SELECT 'with(nolock) TOP 1 ISNULL( dbo.x [y] N''z''' AS [TOP 1] -- ISNULL(\r\n",
           {"with(nolock) TOP 1 ISNULL( dbo.x [y] N'z'"}},
      });
}

TEST_F(TranslatorTest, PlusAndMinusFollowTheValuesTypes) {
  ExpectRows(
      db(),
      {
          {"SELECT 'Art: ' + RTRIM(IdArticulo) + ' - ' + Descripcion FROM V_MA_ARTICULOS WHERE "
           "IdArticulo = 'b2'",
           {"Art: b2 - Árbol"}},
          {"SELECT Descripcion + Presentacion, Presentacion + 'x' FROM V_MA_ARTICULOS WHERE "
           "IdArticulo IN ('b2', 'A1') ORDER BY IdArticulo",
           {"NULL|NULL", "Árbolcaja|cajax"}},
          {"SELECT Precio + 1, 2 - 3 + 1, NUMERO + 1 FROM V_MA_ARTICULOS, V_MV_STOCK_QUARNEL WHERE "
           "IdArticulo = 'b2' AND NUMERO = '9'",
           {"3.5|0|10"}},
          // Dates move by days; February 2024 has 29 days.
          {"SELECT FECHA + 1 FROM V_MV_STOCK_QUARNEL WHERE NUMERO = '10'", {"2025-01-01 08:30:00"}},
          {"SELECT FECHA - 5 FROM V_MV_STOCK_QUARNEL WHERE NUMERO = '9'", {"2024-02-29"}},
          {"SELECT GETDATE() + 1", {"2026-12-13 14:03:00"}},
          {"SELECT -Precio + Precio * 2 FROM V_MA_ARTICULOS WHERE IdArticulo = 'b2'", {"2.5"}},
      });
  // Text that is not a number does not silently become 0.
  const Outcome bad = RunBatch(db(), "SELECT Descripcion + 1 FROM V_MA_ARTICULOS");
  EXPECT_FALSE(bad.ok);
  EXPECT_TRUE(bad.error.contains("Conversion failed")) << bad.error.toStdString();
}

// A batch the transaction executor sends: CR only between statements, and the transaction it
// opens stays open until a later call commits or rolls it back.
TEST_F(TranslatorTest, CarriageReturnBatchRunsInOneTransaction) {
  const QString batch = QStringLiteral(
      "BEGIN TRANSACTION \r\r\rINSERT INTO Control_Acceso (Maquina,Usuario,Ingreso) VALUES "
      "('pc1','juan','05/03/24 10:00')\rUPDATE CONTROL_ACCESO  SET EGRESO = '05/03/24 11:00' "
      "WHERE EGRESO IS NULL AND  ID = 1\r");
  const std::vector<QString> statements = ado::TranslateBatch(batch);
  ASSERT_EQ(statements.size(), 3u);
  EXPECT_EQ(statements[0], "BEGIN IMMEDIATE");

  ASSERT_TRUE(RunBatch(db(), batch).ok);
  ASSERT_TRUE(RunBatch(db(), "ROLLBACK TRANSACTION").ok);
  EXPECT_EQ(RunOne(db(), "SELECT COUNT(*) FROM Control_Acceso").rows, QStringList{"0"});

  ASSERT_TRUE(RunBatch(db(), batch).ok);
  ASSERT_TRUE(RunBatch(db(), "COMMIT TRANSACTION").ok);
  EXPECT_EQ(RunOne(db(), "SELECT Maquina, EGRESO FROM Control_Acceso").rows,
            QStringList{"pc1|05/03/24 11:00"});
}

TEST_F(TranslatorTest, BatchWithoutSeparatorsSplitsAtStatementStarts) {
  const Outcome out = RunBatch(
      db(),
      "BEGIN TRANSACTION INSERT INTO Control_Acceso (Maquina) VALUES ('a') INSERT INTO "
      "Control_Acceso (Maquina) SELECT Maquina + '2' FROM Control_Acceso UPDATE Control_Acceso SET "
      "Usuario = 'u' + Maquina WHERE Maquina = 'A' DELETE FROM Control_Acceso WHERE Id = 2 COMMIT "
      "TRANSACTION SELECT Maquina, Usuario FROM Control_Acceso");
  ASSERT_TRUE(out.ok) << out.error.toStdString();
  EXPECT_EQ(out.rows, QStringList{"a|ua"});
}

TEST(TranslateBatch, SplitsWhereANewStatementMustStart) {
  struct Case {
    const char* batch;
    std::vector<QString> statements;
  };
  const std::vector<Case> cases = {
      {"SELECT 1; SELECT 2", {"SELECT 1", "SELECT 2"}},
      {"SELECT 1\nSELECT 2\r\nSELECT 3\rSELECT 4",
       {"SELECT 1", "SELECT 2", "SELECT 3", "SELECT 4"}},
      {"SELECT a\r\nFROM t\rWHERE b IS NULL", {"SELECT a\r\nFROM t\rWHERE b IS NULL"}},
      {"INSERT INTO t (a) SELECT a FROM u", {"INSERT INTO t (a) SELECT a FROM u"}},
      {"INSERT INTO t (a) VALUES (1) SELECT a FROM u",
       {"INSERT INTO t (a) VALUES (1)", "SELECT a FROM u"}},
      {"UPDATE t SET a = 1 WHERE b IN (SELECT b FROM u) DELETE FROM u",
       {"UPDATE t SET a = 1 WHERE b IN (SELECT b FROM u)", "DELETE FROM u"}},
      {"SELECT a FROM t UNION ALL SELECT a FROM u EXCEPT SELECT 1",
       {"SELECT a FROM t UNION ALL SELECT a FROM u EXCEPT SELECT 1"}},
      {"SELECT 'x; INSERT' AS [a;b] -- ; DELETE\n/* SELECT */", {"SELECT 'x; INSERT' AS \"a;b\""}},
      {"DECLARE @n INT SET @n = 1", {"DECLARE @n INT", "SET @n = 1"}},
      {"CREATE VIEW v AS SELECT a FROM t", {"CREATE VIEW v AS SELECT a FROM t"}},
      {"ALTER TABLE t DROP COLUMN c", {"ALTER TABLE t DROP COLUMN c"}},
      {"DROP TABLE IF EXISTS t CREATE TABLE IF NOT EXISTS t (a)",
       {"DROP TABLE IF EXISTS t", "CREATE TABLE IF NOT EXISTS t (a)"}},
      {"INSERT INTO t VALUES (1) ON CONFLICT (a) DO UPDATE SET a = 2",
       {"INSERT INTO t VALUES (1) ON CONFLICT (a) DO UPDATE SET a = 2"}},
      {"CREATE TRIGGER tr AFTER INSERT ON t BEGIN UPDATE u SET a = 1; DELETE FROM v; END; SELECT 1",
       {"CREATE TRIGGER tr AFTER INSERT ON t BEGIN UPDATE u SET a = 1; DELETE FROM v; END",
        "SELECT 1"}},
      {";; \r\n ; -- nothing\r", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.batch);
    EXPECT_EQ(ado::TranslateBatch(QString::fromUtf8(c.batch)), c.statements);
  }
}

TEST(TranslateBatch, TransactionStatements) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"BEGIN TRANSACTION ", "BEGIN IMMEDIATE"},
      {"begin tran", "BEGIN IMMEDIATE"},
      {"BEGIN TRAN t1", "BEGIN IMMEDIATE"},
      {"COMMIT TRANSACTION", "COMMIT"},
      {"commit tran t1", "COMMIT"},
      {"ROLLBACK TRANSACTION", "ROLLBACK"},
      {"ROLLBACK", "ROLLBACK"},
      // SQLite's own forms are left as they are.
      {"BEGIN", "BEGIN"},
      {"BEGIN IMMEDIATE", "BEGIN IMMEDIATE"},
      {"ROLLBACK TRANSACTION TO SAVEPOINT s", "ROLLBACK TRANSACTION TO SAVEPOINT s"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(ado::TranslateBatch(QString::fromUtf8(in)), std::vector<QString>{out}) << in;
  }
}

// Statements that are SQLite already come through as written.
TEST(TranslateBatch, SqliteTextPassesUnchanged) {
  for (const char* sql : {
           "SELECT a, b FROM t WHERE c IN (1, 2) AND d IS NULL ORDER BY a DESC LIMIT 3 OFFSET 1",
           "INSERT INTO t (a, b) VALUES (1, 'x')",
           "UPDATE t SET a = a * 2 WHERE b LIKE 'x%' ESCAPE '!'",
           "CREATE TABLE x (a TEXT COLLATE SQLSERVER DEFAULT 'x', b INT CHECK (b - 1 > 0))",
           "SELECT 'a' || b, IFNULL(c, 0), substr(d, 1, 2) FROM t",
           "SELECT \"quoted name\" FROM t1 AS s JOIN t2 ON s.id = t2.id",
       }) {
    EXPECT_EQ(ado::TranslateBatch(QString::fromUtf8(sql)), std::vector<QString>{sql});
  }
}

// The longest chain the positions dialog can build: beyond SQLite's expression depth as
// written, one IN list once translated.
TEST_F(TranslatorTest, LongOrChainOfOneColumnRuns) {
  QString sql =
      QStringLiteral("SELECT IdPosicion FROM MA_POSICIONES WHERE IdDeposito = '0001' AND (");
  for (int i = 0; i < 2000; ++i) {
    sql += QStringLiteral("MA_POSICIONES.IDPOSICION ='X%1' OR ").arg(i);
  }
  sql += QStringLiteral("MA_POSICIONES.IDPOSICION ='p3')");

  const Outcome raw = RunOne(db(), sql);
  EXPECT_FALSE(raw.ok);  // as written, SQLite refuses it

  const Outcome out = RunBatch(db(), sql);
  ASSERT_TRUE(out.ok) << out.error.left(200).toStdString();
  EXPECT_EQ(out.rows, QStringList{"P3"});
}

TEST(TranslateBatch, OrChainsBecomeInOnlyWhereTheMeaningStays) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"SELECT 1 FROM t WHERE a = 1 OR a = 2 OR b = 3 OR b = 4",
       "SELECT 1 FROM t WHERE a IN (1,2) OR b IN (3,4)"},
      {"SELECT 1 FROM t WHERE 'x' = t.a OR t.a = -2", "SELECT 1 FROM t WHERE t.a IN ('x',-2)"},
      // AND binds more tightly than OR: these terms are not operands of one OR.
      {"SELECT 1 FROM t WHERE c = 0 AND a = 1 OR a = 2",
       "SELECT 1 FROM t WHERE c = 0 AND a = 1 OR a = 2"},
      {"SELECT 1 FROM t WHERE a = 1 OR a = 2 AND c = 0",
       "SELECT 1 FROM t WHERE a = 1 OR a = 2 AND c = 0"},
      {"SELECT 1 FROM t WHERE a = 1 OR a = 1 + b",
       "SELECT 1 FROM t WHERE a = 1 OR a = ss_add(1, b)"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(ado::TranslateStatement(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
  }
}

// A literal or parameter compared with a plain column that the reference schema declares a date
// is read as a date; the column stays bare. Other columns, and computed sides, keep their text.
TEST(TranslateBatch, ValuesComparedWithDateColumnsReadAsDates) {
  dbschema::DeclareReferenceSchema();
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"SELECT COUNT(*) AS n FROM V_MV_STOCK_QUARNEL WHERE FECHA = '20261211'",
       "SELECT COUNT(*) AS n FROM V_MV_STOCK_QUARNEL WHERE FECHA = ss_asdate('20261211')"},
      {"SELECT 1 FROM V_MV_STOCK_QUARNEL m WHERE m.FECHA >= '20261211' AND m.NROLOTE = '20240131'",
       "SELECT 1 FROM V_MV_STOCK_QUARNEL m WHERE m.FECHA >= ss_asdate('20261211') AND m.NROLOTE = "
       "'20240131' COLLATE SQLSERVER"},
      {"SELECT 1 FROM AUX_ERR WHERE [Fecha] NOT BETWEEN '20261201' AND N'20261231' ORDER BY 1",
       "SELECT 1 FROM AUX_ERR WHERE \"Fecha\" NOT BETWEEN ss_asdate('20261201') AND "
       "ss_asdate('20261231') ORDER BY 1"},
      {"SELECT 1 FROM Control_Acceso WHERE Ingreso IN ('20261211', ?) AND '20261212' <> EGRESO",
       "SELECT 1 FROM Control_Acceso WHERE Ingreso IN (ss_asdate('20261211'), ss_asdate(?)) AND "
       "ss_asdate('20261212') <> EGRESO"},
      {"SELECT 1 FROM V_MV_STOCK_QUARNEL WHERE FECHA = '20261210' OR FECHA = '20261211'",
       "SELECT 1 FROM V_MV_STOCK_QUARNEL WHERE FECHA IN (ss_asdate('20261210'),"
       "ss_asdate('20261211'))"},
      {"SELECT 1 FROM V_MV_STOCK_QUARNEL WHERE FECHA < ?",
       "SELECT 1 FROM V_MV_STOCK_QUARNEL WHERE FECHA < ss_asdate(?)"},
      // Not a plain date column on one side and a lone value on the other: as before.
      {"SELECT 1 FROM V_MV_STOCK_QUARNEL WHERE NROLOTE = '20240131'",
       "SELECT 1 FROM V_MV_STOCK_QUARNEL WHERE NROLOTE = '20240131' COLLATE SQLSERVER"},
      {"SELECT 1 FROM V_MV_STOCK_QUARNEL WHERE FECHA + 1 = '20261212'",
       "SELECT 1 FROM V_MV_STOCK_QUARNEL WHERE ss_add(FECHA, 1) = '20261212' COLLATE SQLSERVER"},
      {"SELECT 1 FROM V_MV_STOCK_QUARNEL WHERE FECHA = '2026' || '1211'",
       "SELECT 1 FROM V_MV_STOCK_QUARNEL WHERE FECHA = '2026' COLLATE SQLSERVER || '1211'"},
      {"SELECT 1 FROM V_MV_STOCK_QUARNEL WHERE FECHA = 20261211",
       "SELECT 1 FROM V_MV_STOCK_QUARNEL WHERE FECHA = 20261211"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(ado::TranslateStatement(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
  }
}

// The rows of a day found by its unseparated text, with or without a time.
TEST_F(TranslatorTest, UnseparatedDateTextFindsTheDaysRows) {
  ExpectRows(db(),
             {
                 {"SELECT NUMERO FROM V_MV_STOCK_QUARNEL WHERE FECHA = '20240305'", {"9"}},
                 {"SELECT NUMERO FROM V_MV_STOCK_QUARNEL WHERE FECHA >= '20241231 08:30'", {"10"}},
                 {"SELECT NUMERO FROM V_MV_STOCK_QUARNEL WHERE FECHA BETWEEN '20240101' AND "
                  "'20240305 00:00:00' ORDER BY 1",
                  {"9"}},
             });
}

// Bad text reaches SQLite as bad text, so the failure is reported; nothing is guessed.
TEST_F(TranslatorTest, UnsupportedOrBrokenTextFails) {
  for (const char* sql :
       {"SELECT CONVERT(XML, IdArticulo) FROM V_MA_ARTICULOS", "SELECT 'abc FROM V_MA_ARTICULOS",
        "SELECT (IdArticulo FROM V_MA_ARTICULOS", "SELECT CONVERT(DATETIME, '31/02/2024', 103)",
        "UPDATE CONTROL_ACCESO SET EGRESO = 'x' WHERE "}) {
    EXPECT_FALSE(RunBatch(db(), QString::fromUtf8(sql)).ok) << sql;
  }
}

}  // namespace
