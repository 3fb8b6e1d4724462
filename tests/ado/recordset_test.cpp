/*
 * Tests the ado Recordset against a database built fresh for each test: moving through rows, the
 * closed and empty states, looking up fields and reading their types, the layout of GetRows, and
 * edits through AddNew, field assignment, Update, Delete and CancelUpdate. Each test makes a Home,
 * builds its "Main" database from kSchema, opens a connection, and drives either a Recordset it
 * opens itself or one returned by Connection::Execute. A failing call is checked through
 * RaisedNumber, which returns the number the call raised, or through the connection's Errors
 * collection. Each edit is confirmed by a second query on the connection, so the test checks what
 * reached the table and not only what the recordset holds.
 */
#include <gtest/gtest.h>

#include "ado/ado_support.h"
#include "platform/ado/connection.h"
#include "platform/runtime/err.h"

namespace {

using ado::Connection;
using ado::Recordset;
using adotest::Home;
using adotest::RaisedNumber;

// The three MA_POSICIONES rows cover the type cases: P1 fills every column, P2 leaves most
// nullable columns NULL with HABILITADO 0, and P3 has HABILITADO NULL and Alta written day-first.
// AUX_ERR's Usuario is NOT NULL with a default, which AddNew reads back and one failed Update
// trips. TA_CONFIGURACION sorts by CLAVE as NIVEL1, NIVEL2, NIVEL3.
const char* kSchema =
    "CREATE TABLE MA_POSICIONES (IdPosicion VARCHAR(25), Descripcion NVARCHAR(40),"
    "  ORDENINGRESO INTEGER, CAPACIDAD NUMERIC(18,4), HABILITADO BIT, TITULO BIT,"
    "  Precio MONEY, Peso REAL, Alta DATETIME, Dia DATE, Codigo CHAR(4), Letra NCHAR(1),"
    "  Nota TEXT, Chico SMALLINT, Grande BIGINT);"
    "INSERT INTO MA_POSICIONES VALUES ('P1', 'Uno', 1, 10.5, 1, 0, 12.34, 1.5,"
    "  '2024-03-12 14:05:00', '2024-03-12', 'AB', 'A', 'n', 7, 5000000000);"
    "INSERT INTO MA_POSICIONES VALUES ('P2', NULL, 2, NULL, 0, 0, 3, 2,"
    "  NULL, NULL, 'CD', 'B', NULL, NULL, NULL);"
    "INSERT INTO MA_POSICIONES VALUES ('P3', 'Tres', 3, 7, NULL, 0, 0, 0,"
    "  '12/03/24 09:30', NULL, 'EF', 'C', NULL, NULL, NULL);"
    "CREATE TABLE AUX_ERR (Proceso TEXT, Fecha DATETIME, Error INTEGER, Descripcion"
    "  VARCHAR(250), sql TEXT, PC TEXT, Usuario TEXT NOT NULL DEFAULT 'nadie');"
    "CREATE TABLE TA_CONFIGURACION (CLAVE TEXT, GRUPO TEXT, VALOR TEXT, valoraux TEXT,"
    "  PoliticaNegocio BIT);"
    "INSERT INTO TA_CONFIGURACION VALUES ('LAYOUT_NIVEL1', 'DATOS', '2', NULL, 0);"
    "INSERT INTO TA_CONFIGURACION VALUES ('LAYOUT_NIVEL2', 'DATOS', '3', NULL, 0);"
    "INSERT INTO TA_CONFIGURACION VALUES ('LAYOUT_NIVEL3', 'DATOS', '4', NULL, 0);";

// The ORDER BY fixes positions 1 to 3 as P1, P2, P3, which the navigation and type tests depend
// on.
const char* kAll = "SELECT * FROM MA_POSICIONES ORDER BY IdPosicion";

// Expected dates are built as UTC, so they do not depend on the test machine's time zone.
QDateTime Wall(int y, int mo, int d, int h = 0, int mi = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
}

}  // namespace

TEST(Recordset, NavigationOverASnapshot) {
  Home h;
  h.Make("Main", kSchema);
  auto c = h.Open();
  Recordset rs;
  rs.Open(kAll, c, ado::adOpenForwardOnly, ado::adLockReadOnly);
  EXPECT_EQ(rs.RecordCount(), 3);  // exact even for a forward-only cursor
  EXPECT_FALSE(rs.BOF());
  EXPECT_EQ(rs.AbsolutePosition(), 1);
  rs.MoveLast();
  EXPECT_EQ(rs.Fields("idposicion").Value().ToString(), "P3");
  rs.MoveNext();
  EXPECT_TRUE(rs.EOF_());
  EXPECT_EQ(rs.AbsolutePosition(), ado::adPosEOF);
  // Past EOF, both moving forward and reading a field raise 3021; MovePrevious from EOF still
  // lands on the last row, position 3.
  EXPECT_EQ(RaisedNumber([&] { rs.MoveNext(); }), 3021);
  EXPECT_EQ(RaisedNumber([&] { rs.Fields(0).Value(); }), 3021);
  rs.MovePrevious();
  EXPECT_EQ(rs.AbsolutePosition(), 3);
  rs.AbsolutePosition(2);
  EXPECT_EQ(rs.Fields("IDPOSICION").Value().ToString(), "P2");
  // A position beyond the 3 rows raises 3001 and the cursor stays at position 2.
  EXPECT_EQ(RaisedNumber([&] { rs.AbsolutePosition(4); }), 3001);
  // Moving 5 back from row 2 stops at BOF and does not raise; from BOF, Move(2) lands on position
  // 2, so BOF counts as position 0.
  rs.Move(-5);
  EXPECT_TRUE(rs.BOF());
  EXPECT_FALSE(rs.EOF_());
  EXPECT_EQ(RaisedNumber([&] { rs.MovePrevious(); }), 3021);
  rs.Move(2);
  EXPECT_EQ(rs.AbsolutePosition(), 2);
  rs.MoveFirst();
  EXPECT_EQ(rs.Fields(0).Value().ToString(), "P1");
}

TEST(Recordset, EmptyResultAndClosedStates) {
  Home h;
  h.Make("Main", kSchema);
  auto c = h.Open();
  Recordset rs;
  // On a recordset that was never opened, BOF and Close both raise 3704.
  EXPECT_EQ(RaisedNumber([&] { rs.BOF(); }), 3704);
  EXPECT_EQ(RaisedNumber([&] { rs.Close(); }), 3704);
  rs.Open("SELECT * FROM MA_POSICIONES WHERE IdPosicion = 'nada'", c);
  EXPECT_TRUE(rs.BOF());
  EXPECT_TRUE(rs.EOF_());
  EXPECT_EQ(rs.RecordCount(), 0);
  EXPECT_EQ(rs.Fields().Count(), 15);  // the columns are known without rows
  EXPECT_EQ(RaisedNumber([&] { rs.MoveFirst(); }), 3021);
  EXPECT_EQ(RaisedNumber([&] { rs.Fields("IdPosicion").Value(); }), 3021);
  // Opening a recordset that is already open raises 3705, even when its result is empty.
  EXPECT_EQ(RaisedNumber([&] { rs.Open(kAll, c); }), 3705);
  rs.Close();
  EXPECT_EQ(rs.State(), ado::adStateClosed);
  EXPECT_EQ(RaisedNumber([&] { rs.EOF_(); }), 3704);
  EXPECT_EQ(RaisedNumber([&] { rs.Fields("IdPosicion"); }), 3704);

  // Cursor and lock types are kept on the closed recordset for the next Open.
  rs.CursorType(ado::adOpenDynamic);
  rs.LockType(ado::adLockOptimistic);
  rs.Open(kAll, c);
  EXPECT_EQ(rs.CursorType(), ado::adOpenDynamic);
  EXPECT_EQ(rs.LockType(), ado::adLockOptimistic);
  EXPECT_EQ(RaisedNumber([&] { rs.LockType(ado::adLockReadOnly); }), 3705);

  // A statement without rows leaves the recordset closed; a failing one too.
  Recordset none;
  // An UPDATE returns no rows, so Open leaves the recordset closed and raises nothing.
  none.Open("UPDATE MA_POSICIONES SET TITULO = 0", c);
  EXPECT_EQ(none.State(), ado::adStateClosed);
  EXPECT_THROW(none.Open("SELECT * FROM nada", c), rt::Error);
  EXPECT_EQ(none.State(), ado::adStateClosed);
  // The failed Open's native error is recorded on the connection, not on the recordset.
  EXPECT_EQ(c->Errors().Item(0).NativeError, 208);
  c->Close();
  // Once the connection is closed, opening a recordset on it raises 3709.
  EXPECT_EQ(RaisedNumber([&] { none.Open(kAll, c); }), 3709);
}

TEST(Recordset, FieldsByNameIgnoringCaseAndByIndex) {
  Home h;
  h.Make("Main", kSchema);
  auto c = h.Open();
  auto rs = c->Execute("SELECT IdPosicion AS Numero, Descripcion FROM MA_POSICIONES");
  EXPECT_EQ(rs->Fields().Count(), 2);
  EXPECT_EQ(rs->Fields("numero").Name(), "Numero");
  // Looking a field up by name, in any letter case, gives the same Field object as looking it up
  // by index.
  EXPECT_EQ(&rs->Fields("NUMERO"), &rs->Fields(0));
  EXPECT_EQ(rs->Fields(1).Name(), "Descripcion");
  // After the alias, the column's original name no longer matches; names that do not match and
  // indexes 2 and -1 both raise 3265.
  EXPECT_EQ(RaisedNumber([&] { rs->Fields("IdPosicion"); }), 3265);
  EXPECT_EQ(RaisedNumber([&] { rs->Fields(2); }), 3265);
  EXPECT_EQ(RaisedNumber([&] { rs->Fields(-1); }), 3265);
}

// Type codes from the declared types, DefinedSize from the declared length, and values of the
// matching kind; NULL is Null whatever the type.
TEST(Recordset, FieldTypesSizesAndValues) {
  Home h;
  h.Make("Main", kSchema);
  auto c = h.Open();
  auto rs = c->Execute(kAll);
  struct Case {
    const char* field;
    int type;
    long size;
    rt::Variant first;
  } cases[] = {
      {"IdPosicion", ado::adVarChar, 25, rt::Variant("P1")},
      {"Descripcion", ado::adVarWChar, 40, rt::Variant("Uno")},
      {"ORDENINGRESO", ado::adInteger, 4, rt::Variant(int32_t(1))},
      {"CAPACIDAD", ado::adNumeric, 19, rt::Variant(10.5)},
      {"HABILITADO", ado::adBoolean, 2, rt::Variant(true)},
      {"Precio", ado::adCurrency, 8, rt::Variant(rt::Currency::FromRaw(123400))},
      {"Peso", ado::adDouble, 8, rt::Variant(1.5)},
      {"Alta", ado::adDBTimeStamp, 16, rt::Variant(Wall(2024, 3, 12, 14, 5))},
      {"Dia", ado::adDate, 8, rt::Variant(Wall(2024, 3, 12))},
      {"Codigo", ado::adChar, 4, rt::Variant("AB")},
      {"Letra", ado::adWChar, 1, rt::Variant("A")},
      {"Nota", ado::adLongVarChar, 2147483647, rt::Variant("n")},
      {"Chico", ado::adSmallInt, 2, rt::Variant::Integer(7)},
      {"Grande", ado::adBigInt, 8, rt::Variant(5000000000.0)},
  };
  // DefinedSize follows the declared length for character columns, but CAPACIDAD NUMERIC(18,4)
  // reports 19 while Precision and NumericScale report 18 and 4. Nota's 2147483647 is the largest
  // 32-bit int.
  for (const auto& k : cases) {
    ado::Field& f = rs->Fields(k.field);
    EXPECT_EQ(f.Type(), k.type) << k.field;
    EXPECT_EQ(f.DefinedSize(), k.size) << k.field;
    EXPECT_TRUE(f.Value() == k.first) << k.field;
  }
  EXPECT_EQ(rs->Fields("CAPACIDAD").Precision(), 18);
  EXPECT_EQ(rs->Fields("CAPACIDAD").NumericScale(), 4);
  rs->MoveNext();
  // Row P2: NULL reads as Null whatever the column type; Peso is not in the list because P2 stores
  // 2 there.
  for (const char* nullable : {"Descripcion", "CAPACIDAD", "Alta", "Dia", "Nota", "Chico"})
    EXPECT_TRUE(rs->Fields(nullable).Value().IsNull()) << nullable;
  EXPECT_TRUE(rs->Fields("HABILITADO").Value() == rt::Variant(false));
  rs->MoveNext();
  // On row P3 a NULL bit reads as Null, not as false as it did on P2.
  EXPECT_TRUE(rs->Fields("HABILITADO").Value().IsNull());
  // A date written day-first by the system reads back as a date.
  EXPECT_TRUE(rs->Fields("Alta").Value() == rt::Variant(Wall(2024, 3, 12, 9, 30)));
}

TEST(Recordset, ExpressionsTakeTheirTypeFromTheValues) {
  Home h;
  h.Make("Main", kSchema);
  auto c = h.Open();
  auto rs = c->Execute(
      "SELECT count(*) AS n, max(Peso) AS p, 'abc' AS s, '2024-05-06 07:08:09' AS f,"
      " NULL AS z FROM MA_POSICIONES");
  // count(*) comes back as adInteger, holding 3 for the three rows.
  EXPECT_EQ(rs->Fields("n").Type(), ado::adInteger);
  EXPECT_TRUE(rs->Fields("n").Value() == rt::Variant(int32_t(3)));
  EXPECT_EQ(rs->Fields("p").Type(), ado::adDouble);
  EXPECT_EQ(rs->Fields("s").Type(), ado::adVarWChar);
  // A text literal's DefinedSize is its length: 'abc' gives 3.
  EXPECT_EQ(rs->Fields("s").DefinedSize(), 3);
  // A literal is text, however much it looks like a date.
  EXPECT_EQ(rs->Fields("f").Type(), ado::adVarWChar);
  EXPECT_TRUE(rs->Fields("f").Value() == rt::Variant(QStringLiteral("2024-05-06 07:08:09")));
  EXPECT_TRUE(rs->Fields("z").Value().IsNull());
}

TEST(Recordset, GetRowsIsIndexedByFieldThenRow) {
  Home h;
  h.Make("Main", kSchema);
  auto c = h.Open();
  auto rs = c->Execute("SELECT IdPosicion, ORDENINGRESO FROM MA_POSICIONES ORDER BY 1");
  ado::RowArray a = rs->GetRows(2);
  ASSERT_EQ(a.size(), 2u);
  ASSERT_EQ(a[0].size(), 2u);
  // GetRows indexes by field, then row: a[0][1] is the second row's IdPosicion (P2) and a[1][0] is
  // the first row's ORDENINGRESO (1). Reading two rows leaves the cursor on position 3.
  EXPECT_EQ(a[0][1].ToString(), "P2");
  EXPECT_EQ(a[1][0].ToLong(), 1);
  EXPECT_EQ(rs->AbsolutePosition(), 3);
  // With no count, GetRows reads what is left: here one row, which leaves the cursor at EOF; a
  // further call raises 3021.
  a = rs->GetRows();
  EXPECT_EQ(a[0].size(), 1u);
  EXPECT_TRUE(rs->EOF_());
  EXPECT_EQ(RaisedNumber([&] { rs->GetRows(); }), 3021);
}

// The error log: an empty "select top 1 *" opened 2/3, AddNew, seven fields, Update.
TEST(Recordset, AddNewInsertsIntoTheBaseTable) {
  Home h;
  h.Make("Main", kSchema);
  auto c = h.Open();
  Recordset rs;
  rs.Open("select  top 1 * from AUX_ERR  with(nolock) ", c, ado::adOpenDynamic,
          ado::adLockOptimistic);
  ASSERT_TRUE(rs.EOF_());
  rs.AddNew();
  EXPECT_EQ(rs.EditMode(), ado::adEditAdd);
  rs.Fields("Proceso").Value(rt::Variant("EjecutarTransaccion"));
  // The date is given as day-first text and is expected back as a date; sql's doubled quotes are
  // expected to be stored exactly as given.
  rs.Fields("Fecha").Value(rt::Variant("12/03/24 14:05"));
  rs.Fields("Error").Value(rt::Variant(int32_t(-2147217873)));
  rs.Fields("Descripcion").Value(rt::Variant("Violation"));
  rs.Fields("sql").Value(rt::Variant("INSERT INTO x VALUES ('it''s')"));
  rs.Fields("PC").Value(rt::Variant("PC01"));
  rs.Update();
  EXPECT_EQ(rs.EditMode(), ado::adEditNone);
  // RecordCount counts the row Update added to the recordset, which was opened empty.
  EXPECT_EQ(rs.RecordCount(), 1);
  // Read back: the date as ISO text, the default filled in.
  EXPECT_TRUE(rs.Fields("Fecha").Value() == rt::Variant(Wall(2024, 3, 12, 14, 5)));
  // Usuario was never assigned, so it comes back with the table's default.
  EXPECT_EQ(rs.Fields("Usuario").Value().ToString(), "nadie");
  rs.Close();

  auto check = c->Execute("SELECT Fecha, Error, sql FROM AUX_ERR");
  EXPECT_EQ(check->RecordCount(), 1);
  EXPECT_TRUE(check->Fields("Fecha").Value() == rt::Variant(Wall(2024, 3, 12, 14, 5)));
  EXPECT_EQ(check->Fields("Error").Value().ToLong(), -2147217873);
  EXPECT_EQ(check->Fields("sql").Value().ToString(), "INSERT INTO x VALUES ('it''s')");
}

TEST(Recordset, AssignmentAndUpdateChangeOnlyTheCurrentRow) {
  Home h;
  h.Make("Main", kSchema);
  auto c = h.Open();
  Recordset rs;
  rs.Open("SELECT * FROM TA_CONFIGURACION WHERE GRUPO = 'DATOS' ORDER BY CLAVE", c,
          ado::adOpenDynamic, ado::adLockOptimistic);
  // MoveNext goes to LAYOUT_NIVEL2, the only row the expected result shows changed.
  rs.MoveNext();
  rs.Fields("valor").Value(rt::Variant("9"));
  // The text "True" assigned to a bit column reads back as true once Update has run.
  rs.Fields("PoliticaNegocio").Value(rt::Variant("True"));
  EXPECT_EQ(rs.Fields("VALOR").Value().ToString(), "9");  // the pending value
  rs.Update();
  EXPECT_TRUE(rs.Fields("PoliticaNegocio").Value() == rt::Variant(true));
  // Moving with an edit pending writes it first.
  rs.Fields("valoraux").Value(rt::Variant("x"));
  // The valoraux edit is never updated by hand; moving to the next row writes it, which the check
  // query confirms as "x".
  rs.MoveNext();
  EXPECT_EQ(rs.EditMode(), ado::adEditNone);

  auto check = c->Execute(
      "SELECT CLAVE, VALOR, valoraux, PoliticaNegocio FROM "
      "TA_CONFIGURACION ORDER BY CLAVE");
  QStringList rows;
  for (; !check->EOF_(); check->MoveNext())
    rows << check->Fields(0).Value().ToString() + "=" + check->Fields(1).Value().ToString() + "/" +
                check->Fields(2).Value().Text() + "/" +
                (check->Fields(3).Value().ToBool() ? "1" : "0");
  EXPECT_EQ(rows, QStringList({"LAYOUT_NIVEL1=2//0", "LAYOUT_NIVEL2=9/x/1", "LAYOUT_NIVEL3=4//0"}));
}

TEST(Recordset, DeleteInALoopRemovesEveryRow) {
  Home h;
  h.Make("Main", kSchema);
  auto c = h.Open();
  Recordset rs;
  rs.Open("SELECT * FROM TA_CONFIGURACION WHERE CLAVE <> 'LAYOUT_NIVEL3'", c, ado::adOpenDynamic,
          ado::adLockOptimistic);
  // Delete leaves the cursor on the deleted row, and MoveNext goes on to the next one. Both
  // matching rows go, and only NIVEL3 is left in the table.
  while (!rs.EOF_()) {
    rs.Delete();
    rs.MoveNext();
  }
  EXPECT_EQ(rs.RecordCount(), 0);
  auto check = c->Execute("SELECT CLAVE FROM TA_CONFIGURACION");
  ASSERT_EQ(check->RecordCount(), 1);
  EXPECT_EQ(check->Fields(0).Value().ToString(), "LAYOUT_NIVEL3");
}

TEST(Recordset, CancelUpdateAndPendingEdits) {
  Home h;
  h.Make("Main", kSchema);
  auto c = h.Open();
  Recordset rs;
  rs.Open("SELECT * FROM TA_CONFIGURACION ORDER BY CLAVE", c, ado::adOpenDynamic,
          ado::adLockOptimistic);
  rs.MoveLast();
  rs.AddNew();
  rs.Fields("CLAVE").Value(rt::Variant("NUEVA"));
  // Closing with an AddNew pending raises 3219 instead of dropping the new row.
  EXPECT_EQ(RaisedNumber([&] { rs.Close(); }), 3219);
  rs.CancelUpdate();
  // MoveLast had put the cursor on row 3, and cancelling the AddNew returns it there.
  EXPECT_EQ(rs.AbsolutePosition(), 3);  // back where AddNew started
  rs.Fields("VALOR").Value(rt::Variant("changed"));
  rs.CancelUpdate();
  // Cancelling an assignment brings the stored value "4" back.
  EXPECT_EQ(rs.Fields("VALOR").Value().ToString(), "4");
  rs.Close();
  EXPECT_EQ(c->Execute("SELECT count(*) FROM TA_CONFIGURACION WHERE VALOR = 'changed' OR "
                       "CLAVE = 'NUEVA'")
                ->Fields(0)
                .Value()
                .ToLong(),
            0);
}

TEST(Recordset, ReadOnlyAndJoinedRecordsetsRefuseChanges) {
  Home h;
  h.Make("Main", kSchema);
  auto c = h.Open();
  Recordset ro;
  ro.Open(kAll, c, ado::adOpenForwardOnly, ado::adLockReadOnly);
  // On a read-only recordset, assigning, AddNew and Delete each raise 3251.
  EXPECT_EQ(RaisedNumber([&] { ro.Fields("Nota").Value(rt::Variant("x")); }), 3251);
  EXPECT_EQ(RaisedNumber([&] { ro.AddNew(); }), 3251);
  EXPECT_EQ(RaisedNumber([&] { ro.Delete(); }), 3251);

  Recordset joined;
  joined.Open("SELECT p.IdPosicion, c.CLAVE FROM MA_POSICIONES p, TA_CONFIGURACION c", c,
              ado::adOpenDynamic, ado::adLockOptimistic);
  // A joined query, even though it was opened optimistic, refuses an assignment with 3251; so does
  // a computed column.
  EXPECT_EQ(RaisedNumber([&] { joined.Fields(0).Value(rt::Variant("x")); }), 3251);

  Recordset expr;
  expr.Open("SELECT IdPosicion, ORDENINGRESO * 2 AS doble FROM MA_POSICIONES", c,
            ado::adOpenDynamic, ado::adLockOptimistic);
  EXPECT_EQ(RaisedNumber([&] { expr.Fields("doble").Value(rt::Variant(int32_t(1))); }), 3251);
}

// A failed Update fills Errors and keeps the edit, so nothing is lost and it can be cancelled.
TEST(Recordset, FailedUpdateKeepsTheEditPending) {
  struct Case {
    const char* field;
    rt::Variant value;
    long native;
  } cases[] = {
      {"Usuario", rt::Variant::Null(), 515},
      {"Error", rt::Variant("abc"), 245},
      {"Fecha", rt::Variant("31/02/24"), 241},
  };
  // Each case gets a fresh database, so a failure in one cannot affect the next. The cases are a
  // NULL in the NOT NULL Usuario, text in the integer Error column, and a date that does not
  // exist.
  for (const auto& k : cases) {
    Home h;
    h.Make("Main", kSchema);
    auto c = h.Open();
    Recordset rs;
    rs.Open("SELECT * FROM AUX_ERR", c, ado::adOpenDynamic, ado::adLockOptimistic);
    rs.AddNew();
    rs.Fields("Proceso").Value(rt::Variant("p"));
    rs.Fields(k.field).Value(k.value);
    EXPECT_THROW(rs.Update(), rt::Error) << k.field;
    ASSERT_GE(c->Errors().Count(), 1);
    EXPECT_EQ(c->Errors().Item(0).NativeError, k.native) << k.field;
    // After the failed Update the row is still being added; CancelUpdate drops it, and the table
    // stays empty.
    EXPECT_EQ(rs.EditMode(), ado::adEditAdd);
    rs.CancelUpdate();
    rs.Close();
    EXPECT_EQ(c->Execute("SELECT count(*) FROM AUX_ERR")->Fields(0).Value().ToLong(), 0);
  }
}

TEST(Recordset, RequeryReadsTheRowsAgain) {
  Home h;
  h.Make("Main", kSchema);
  auto c = h.Open();
  auto rs = c->Execute("SELECT CLAVE FROM TA_CONFIGURACION");
  c->Execute("DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'LAYOUT_NIVEL1'");
  // An Execute result is a snapshot: the row deleted through the connection still counts until
  // Requery reads the rows again.
  EXPECT_EQ(rs->RecordCount(), 3);  // a snapshot
  rs->Requery();
  EXPECT_EQ(rs->RecordCount(), 2);
}
