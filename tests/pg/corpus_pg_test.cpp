// Statement shapes of the system's corpus run through ado::Connection on a PostgreSQL server:
// the rows, the field names and types as on SQL Server, and updatable recordsets.

#include <gtest/gtest.h>

#include <QDateTime>

#include "platform/ado/recordset.h"
#include "support/servidor_prueba.h"

namespace {

using pgtest::PgTest;

// name labels the trace, sql is written in SQL Server's dialect, and rows is the expected result
// as Rows renders it: fields joined by '|', rows by '\n', NULL as "NULL" and dates inside '#'.
struct ReadCase {
  const char* name;
  const char* sql;
  const char* rows;
};

// Among the cases, '[ab]0[2-3]' matches A02 and A03 in either case and '%[[]b]%' matches a literal
// "[b]", and LEN of "Sur" plus a blank is 3 because trailing blanks are not counted.
const ReadCase kReads[] = {
    {"exists, trimmed text in another case",
     "SELECT TOP 1  * FROM V_TA_DEPOSITO with(nolock)  WHERE LTRIM(RTRIM(IdDeposito)) ='0001'",
     "0001|Central|UN01"},
    {"synonym",
     "SELECT TOP 1 IdDeposito FROM SS_V_TA_DEPOSITO with(nolock) WHERE IdDeposito = '0002'",
     "0002"},
    {"other case; trailing blanks against a CHAR column",
     "SELECT TOP 1 Nombre, UNegocio FROM TA_USUARIOS with(nolock) WHERE Nombre ='Juan' AND "
     "SISTEMA = 'zeko' AND UNegocio = 'un01  '",
     "juan|UN01"},
    {"apostrophe", "Select Nombre from ta_usuarios with(nolock) where Nombre = 'O''Neil'",
     "O'Neil"},
    {"bit columns read as numbers are compared with 0",
     "SELECT TOP 1 IdPosicion FROM MA_POSICIONES with(nolock) WHERE IdDeposito = '0002' AND "
     "TITULO = 0",
     "A01"},
    {"maximum", "SELECT MAX(ORDENINGRESO) AS MAYOR FROM MA_POSICIONES", "4"},
    {"highest document number, numeric order",
     "SELECT TOP 1 CONVERT(INT,NUMERO) AS NUMERO FROM V_MV_STOCK_QUARNEL WHERE TC='TRP' ORDER BY "
     "NUMERO DESC",
     "42"},
    {"join and LIKE in another case",
     "SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso FROM TA_TAREAS with(nolock) INNER JOIN TA_MENU ON "
     "TA_TAREAS.TAREA = TA_MENU.Clave WHERE (TA_TAREAS.USUARIO = 'JUAN') AND (TA_MENU.Proceso "
     "LIKE '%TRANSFERENCIAS%')",
     "juan|transferencias.exe"},
    {"LIKE with a class and an escaped bracket",
     "SELECT IdPosicion FROM MA_POSICIONES WHERE IdDeposito = '0001' AND (IdPosicion LIKE "
     "'[ab]0[2-3]' OR Descripcion LIKE '%[[]b]%') ORDER BY IdPosicion",
     "A02\nA03\nB01"},
    {"LIKE ignores the value's trailing blanks and takes a backslash as it is",
     "SELECT Clave FROM TA_MENU WHERE Proceso LIKE 'OTRO_EXE' AND Proceso NOT LIKE '%\\%'", "T2"},
    {"ISNULL, subquery and OR chain",
     "SELECT MA_POSICIONES.idposicion, isnull(MA_POSICIONES.idunidad,'') as idunidad, "
     "isnull(MA_POSICIONES.CAPACIDAD,0)as capacidad, isnull((select sum(cantidad) from "
     "v_mv_stock_quarnel where idposicion=MA_POSICIONES.idposicion),0) As Saldo From "
     "MA_POSICIONES WHERE MA_POSICIONES.IDDEPOSITO='0001' AND (MA_POSICIONES.IDPOSICION ='A01' "
     "OR MA_POSICIONES.IDPOSICION ='a03' OR MA_POSICIONES.IDPOSICION ='') ORDER BY "
     "ma_posiciones.ordeningreso",
     "A01|UN|100|-5\nA03||0|0"},
    {"text + text and LEN",
     "SELECT IdDeposito + '-' + Descripcion AS Nombre, LEN(Descripcion + ' ') AS Largo FROM "
     "V_TA_DEPOSITO WHERE IdDeposito = '0003'",
     "0003-Sur|3"},
    {"column + column of text",
     "SELECT Descripcion + UnidadNegocio FROM V_TA_DEPOSITO WHERE "
     "IdDeposito = '0003'",
     "SurUN02"},
    {"family tree: TOP 100 PERCENT, TOP in a subquery, [names], dbo.",
     "SELECT     TOP 100 PERCENT IdFamilia, (SELECT     TOP 1 idfamilia FROM v_ta_familias a   "
     "Where a.IdFamilia < b.IdFamilia And (Len(LTrim(RTrim(a.IdFamilia))) < "
     "Len(LTrim(RTrim(b.IdFamilia))))  ORDER BY idfamilia DESC) AS [relative] FROM "
     "dbo.V_TA_FAMILIAS b Where IdFamilia<>'' ORDER BY IdFamilia",
     "01|NULL\n0101|01\n0102|01\n02|NULL"},
    {"dates and CONVERT with a style",
     "SELECT Fecha, CONVERT(VARCHAR(10), Fecha, 103) AS Dia, CHARINDEX('r', IdArticulo) AS P "
     "FROM V_MV_STOCK_QUARNEL WHERE Numero = '00000042'",
     "#2026-12-11 14:03:05#|11/12/2026|2"},
    {"half of the rows", "SELECT TOP 50 PERCENT IdDeposito FROM V_TA_DEPOSITO ORDER BY IdDeposito",
     "0001\n0002"},
};

TEST_F(PgTest, ReadsReturnTheServersRows) {
  for (const ReadCase& c : kReads) {
    SCOPED_TRACE(c.name);
    // Each case sits in its own try, so a raised rt::Error is reported with its number and
    // description and the loop goes on to the next case.
    try {
      EXPECT_EQ(Rows(c.sql), QString::fromUtf8(c.rows));
    } catch (const rt::Error& e) {
      ADD_FAILURE() << "raised " << e.Number() << " " << e.Description();
    }
  }
}

// affected is the count Execute should report, check is a query run afterwards, and rows its
// expected result.
struct WriteCase {
  const char* name;
  const char* sql;
  long affected;
  const char* check;
  const char* rows;
};

// The ALTER TABLE cases report 0 rows and the new default fills every existing row; the UPDATE's
// "a01" and "A02" conditions each match one row, giving 2.
const WriteCase kWrites[] = {
    {"new column with a default",
     "ALTER TABLE dbo.V_TA_FAMILIAS ADD Color NVARCHAR(20) Null  CONSTRAINT "
     "DF_V_TA_FAMILIAS_Color DEFAULT ('Rojo')",
     0, "SELECT IdFamilia, Color FROM V_TA_FAMILIAS WHERE Color = 'ROJO' ORDER BY IdFamilia",
     "01|Rojo\n0101|Rojo\n0102|Rojo\n02|Rojo"},
    {"new required bit column",
     "ALTER TABLE dbo.TA_MENU ADD Oculto BIT Not Null  CONSTRAINT DF_TA_MENU_Oculto DEFAULT (0)", 0,
     "SELECT Clave, Oculto FROM TA_MENU WHERE Oculto = 0 ORDER BY Clave", "T1|0\nT2|0"},
    {"update with a date and a condition list",
     "UPDATE V_MV_STOCK_QUARNEL SET Fecha = '12/12/2026 18:30' WHERE Numero = '00000041' AND "
     "(IdPosicion='a01' OR IdPosicion='A02')",
     2, "SELECT DISTINCT Fecha FROM V_MV_STOCK_QUARNEL WHERE Numero = '00000041'",
     "#2026-12-12 18:30:00#"},
    {"insert with an apostrophe and a national literal",
     "INSERT INTO TA_MENU (Clave,Proceso,Nombre) VALUES ('T9', N'año.exe', 'O''Neil')", 1,
     "SELECT Proceso, Nombre FROM TA_MENU WHERE Clave = 't9'", "año.exe|O'Neil"},
};

TEST_F(PgTest, WritesChangeTheRowsTheyName) {
  for (const WriteCase& c : kWrites) {
    SCOPED_TRACE(c.name);
    // Starts at -1 so a call that never sets the count fails the comparison.
    long affected = -1;
    try {
      cnn_->Execute(QString::fromUtf8(c.sql), &affected);
      EXPECT_EQ(affected, c.affected);
      EXPECT_EQ(Rows(c.check), QString::fromUtf8(c.rows));
    } catch (const rt::Error& e) {
      ADD_FAILURE() << "raised " << e.Number() << " " << e.Description();
    }
  }
}

TEST_F(PgTest, FieldsAreNamedAndTypedAsOnSqlServer) {
  ado::Recordset rs;
  // The statement selects every column plus an alias and GETDATE(), on a row found by a lower-case
  // key.
  rs.Open(
      "SELECT TOP 1 *, isnull(capacidad, 0) AS Cap, GETDATE() AS Ahora FROM MA_POSICIONES "
      "WHERE IdPosicion = 'a01'",
      cnn_);
  ASSERT_FALSE(rs.EOF_());
  // Columns as the reference schema spells them; aliases as the statement writes them.
  EXPECT_EQ(rs.Fields(0).Name(), "IdDeposito");
  EXPECT_EQ(rs.Fields(1).Name(), "IdPosicion");
  EXPECT_EQ(rs.Fields("Cap").Name(), "Cap");
  // BIT columns (smallint on the server) read as Boolean, as the reference schema declares them.
  EXPECT_EQ(rs.Fields("HABILITADO").Type(), ado::adBoolean);
  // A BIT column that holds 1 reads back as "True".
  EXPECT_EQ(tf_test::Cell(rs.Fields("HABILITADO").Value()), "True");
  EXPECT_EQ(rs.Fields("OrdenIngreso").Type(), ado::adInteger);
  ado::Recordset count;
  count.Open("SELECT COUNT(*) AS N FROM MA_POSICIONES", cnn_);
  EXPECT_EQ(count.Fields("N").Type(), ado::adInteger);  // int, as SQL Server counts
  EXPECT_EQ(tf_test::Cell(rs.Fields("Capacidad").Value()), "100");
  EXPECT_EQ(rs.Fields("Ahora").Type(), ado::adDBTimeStamp);
  // 120 * 60 * 24 is 172800 seconds, so GETDATE() only has to be within two days of the
  // workstation's clock.
  EXPECT_LT(std::abs(rs.Fields("Ahora").Value().ToDate().secsTo(QDateTime::currentDateTime())),
            120 * 60 * 24);
}

TEST_F(PgTest, RecordsetAddsChangesAndDeletesRows) {
  {
    ado::Recordset rs;
    rs.Open("select top 1 * from AUX_ERR with(nolock)", cnn_, ado::adOpenDynamic,
            ado::adLockOptimistic);
    // With both BOF and EOF true the table starts empty, so the row added below is its only one.
    ASSERT_TRUE(rs.BOF() && rs.EOF_());
    rs.AddNew();
    rs.Fields("Proceso").Value("EjecutarTransaccion");
    // Written as 14:03 UTC and read back by Rows as 14:03:00.
    rs.Fields("Fecha").Value(rt::Variant(QDateTime(QDate(2026, 12, 12), QTime(14, 3), Qt::UTC)));
    rs.Fields("Error").Value(rt::Variant(int32_t(2627)));
    // The carriage returns inside the text survive the round trip unchanged.
    rs.Fields("sql").Value("BEGIN TRANSACTION \r\rINSERT INTO T VALUES ('a')\r");
    rs.Update();
    EXPECT_EQ(tf_test::Cell(rs.Fields("Error").Value()), "2627");
  }
  EXPECT_EQ(Rows("SELECT Proceso, Fecha, Error, sql FROM AUX_ERR"),
            "EjecutarTransaccion|#2026-12-12 14:03:00#|2627|BEGIN TRANSACTION \r\rINSERT INTO T "
            "VALUES ('a')\r");

  // Used three times: to change the row, to delete it, and to check that it is gone.
  const char* setting =
      "SELECT * FROM TA_CONFIGURACION with(nolock) WHERE CLAVE = 'TimeOut' AND GRUPO = "
      "'BaseDeDatos'";
  {
    ado::Recordset rs;
    rs.Open(setting, cnn_, ado::adOpenDynamic, ado::adLockOptimistic);
    ASSERT_FALSE(rs.EOF_());
    rs.Fields("Valor").Value("90");
    // A Boolean written to a BIT column reads back as "True".
    rs.Fields("PoliticaNegocio").Value(true);
    rs.Update();
    rs.Fields("ValorAux").Value("x");  // the row's key follows its new version
    rs.Update();
  }
  EXPECT_EQ(Rows("SELECT VALOR, VALORAUX, POLITICANEGOCIO FROM TA_CONFIGURACION WHERE CLAVE = "
                 "'timeout'"),
            "90|x|True");
  {
    ado::Recordset rs;
    rs.Open(setting, cnn_, ado::adOpenDynamic, ado::adLockOptimistic);
    ASSERT_FALSE(rs.EOF_());
    // Delete removes the row right away, so Rows(setting) then gives an empty string.
    rs.Delete();
  }
  EXPECT_EQ(Rows(setting), "");
}

TEST_F(PgTest, RecordsetAddsARowThroughAView) {
  // A view has no row addresses: the snapshot is not keyed, and a new row is still written.
  ado::Recordset rs;
  rs.Open("SELECT * FROM SS_V_TA_DEPOSITO WHERE IdDeposito = '0009'", cnn_, ado::adOpenDynamic,
          ado::adLockOptimistic);
  rs.AddNew();
  rs.Fields("IdDeposito").Value("0009");
  rs.Fields("Descripcion").Value("Oeste");
  rs.Update();
  // After Update the recordset shows the row as it was written.
  EXPECT_EQ(tf_test::Cell(rs.Fields("Descripcion").Value()), "Oeste");
  EXPECT_EQ(Rows("SELECT Descripcion FROM V_TA_DEPOSITO WHERE IdDeposito = '0009'"), "Oeste");
}

TEST_F(PgTest, RecordsetDoesNotOverwriteARowChangedSinceItWasRead) {
  ado::Recordset rs;
  rs.Open("SELECT * FROM TA_MENU WHERE Clave = 'T1'", cnn_, ado::adOpenDynamic,
          ado::adLockOptimistic);
  ASSERT_FALSE(rs.EOF_());
  // A second connection from the fixture, which changes the row after rs has read it.
  auto other = Open();
  other->Execute("UPDATE TA_MENU SET Nombre = 'Otra' WHERE Clave = 'T1'");
  rs.Fields("Nombre").Value("Mia");
  // The row's version has changed since it was read, so Update raises kErrUnspecified instead of
  // overwriting the other connection's value.
  EXPECT_EQ(testutil::ErrorOf([&] { rs.Update(); }), ado::kErrUnspecified);
  EXPECT_EQ(rs.EditMode(), ado::adEditInProgress);  // the edit stays pending
  rs.CancelUpdate();
  EXPECT_EQ(Rows("SELECT Nombre FROM TA_MENU WHERE Clave = 'T1'"), "Otra");
  // Delete is refused for the same reason after the pending edit is cancelled.
  EXPECT_EQ(testutil::ErrorOf([&] { rs.Delete(); }), ado::kErrUnspecified);
}

TEST_F(PgTest, OpenSchemaListsTablesAndColumns) {
  auto tables = cnn_->OpenSchema(
      ado::adSchemaTables,
      {rt::Variant(), rt::Variant(), rt::Variant(QStringLiteral("ma_posiciones"))});
  ASSERT_FALSE(tables->EOF_());
  // Names come back in the reference schema's spelling, not as they were asked for.
  EXPECT_EQ(tf_test::Cell(tables->Fields("TABLE_NAME").Value()), "MA_POSICIONES");
  EXPECT_EQ(tf_test::Cell(tables->Fields("TABLE_TYPE").Value()), "TABLE");
  auto columns = cnn_->OpenSchema(
      ado::adSchemaColumns, {rt::Variant(), rt::Variant(), rt::Variant(QStringLiteral("TA_MENU")),
                             rt::Variant(QStringLiteral("nombre"))});
  ASSERT_FALSE(columns->EOF_());
  EXPECT_EQ(tf_test::Cell(columns->Fields("COLUMN_NAME").Value()), "Nombre");
  EXPECT_EQ(tf_test::Cell(columns->Fields("ORDINAL_POSITION").Value()), "3");
  // Nombre is the third column of TA_MENU and holds up to 100 characters.
  EXPECT_EQ(tf_test::Cell(columns->Fields("CHARACTER_MAXIMUM_LENGTH").Value()), "100");
}

}  // namespace
