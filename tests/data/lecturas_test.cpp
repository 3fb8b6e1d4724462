// Reading by key: the statements of the existence tests and of DatosTabla, run on the session
// database, their recordsets and their error boxes.

#include <QFile>

#include "apoyo.h"

namespace {

class Lecturas : public SesionAbierta {};

TEST_F(Lecturas, ExisteEnTablaBuildsEachKeyFormAndFindsTheRow) {
  struct Caso {
    const char* tabla;
    const char* valor;
    const char* campo;
    rt::Variant tipo;
    const char* condicion;
    const char* sentencia;
    bool existe;
  };
  // Text keys (type 8) are trimmed, compared against LTRIM(RTRIM(column)) and have each apostrophe
  // doubled, so the injected text becomes one literal that matches nothing. A type 7
  // day/month/year value is trimmed and sent as year-month-day. Types 3 and 5 keep only the
  // leading number, so 12abc gives 12 and abc gives 0, and a Null type sends the value unquoted. A
  // condition replaces the key, and one that starts with an alias keeps its own WHERE.
  const Caso casos[] = {
      {"TA_USUARIOS", "  ana  ", "Nombre", 8, "",
       "SELECT TOP 1  * FROM TA_USUARIOS with(nolock)  WHERE LTRIM(RTRIM(Nombre)) ='ana'", true},
      // stored as "  luis ": blanks on either side do not matter
      {"TA_USUARIOS", "luis", "Nombre", 8, "",
       "SELECT TOP 1  * FROM TA_USUARIOS with(nolock)  WHERE LTRIM(RTRIM(Nombre)) ='luis'", true},
      {"TA_USUARIOS", "o'neil", "Nombre", 8, "",
       "SELECT TOP 1  * FROM TA_USUARIOS with(nolock)  WHERE LTRIM(RTRIM(Nombre)) ='o''neil'",
       true},
      // the server compares text without regard to case, trimmed or not
      {"TA_USUARIOS", "ANA", "Nombre", 8, "",
       "SELECT TOP 1  * FROM TA_USUARIOS with(nolock)  WHERE LTRIM(RTRIM(Nombre)) ='ANA'", true},
      {"TA_USUARIOS", "x' OR '1'='1", "Nombre", 8, "",
       "SELECT TOP 1  * FROM TA_USUARIOS with(nolock)  WHERE LTRIM(RTRIM(Nombre)) ='x'' OR "
       "''1''=''1'",
       false},
      {"V_MV_FALTANTES", " 12/12/2026 ", "FechaHora", 7, "",
       "SELECT TOP 1 * FROM V_MV_FALTANTES with(nolock)  WHERE FechaHora = '2026-12-12' ", true},
      {"MA_POSICIONES", "12abc", "ORDENINGRESO", 3, "",
       "SELECT TOP 1 * FROM MA_POSICIONES with(nolock)  WHERE ORDENINGRESO = 12", true},
      {"MA_POSICIONES", "abc", "ORDENINGRESO", 5, "",
       "SELECT TOP 1 * FROM MA_POSICIONES with(nolock)  WHERE ORDENINGRESO = 0", false},
      {"MA_POSICIONES", "2.5", "CAPACIDAD", 4, "",
       "SELECT TOP 1 * FROM MA_POSICIONES with(nolock)  WHERE CAPACIDAD = 2.5", true},
      {"MA_POSICIONES", "5", "ORDENINGRESO", rt::Variant(), "",
       "SELECT TOP 1 * FROM MA_POSICIONES with(nolock)  WHERE ORDENINGRESO = 5", true},
      // a condition replaces the key, and a WHERE of its own is not doubled
      {"MA_POSICIONES", "ignored", "ignored", 8, "IdPosicion = 'P2'",
       "SELECT TOP 1 * FROM MA_POSICIONES with(nolock)  WHERE IdPosicion = 'P2'", true},
      {"MA_POSICIONES", "", "", 8, "M WHERE M.IdPosicion = 'P9'",
       "SELECT TOP 1 * FROM MA_POSICIONES with(nolock)  M WHERE M.IdPosicion = 'P9'", false},
  };
  // The comma locale must not leak into numbers.
  rt::ScopedLocale coma(rt::Locale::Comma());
  DB_Dll& db = *gBaseDatos;
  for (const Caso& c : casos) {
    ado::Recordset rs;
    // Called once with a recordset, whose Source shows the statement actually sent, and once
    // without one, which must give the same answer.
    EXPECT_EQ(db.ExisteEnTabla(c.tabla, c.valor, c.campo, &rs, c.tipo, c.condicion, true), c.existe)
        << c.sentencia;
    EXPECT_EQ(rs.Source(), QString::fromUtf8(c.sentencia));
    EXPECT_EQ(db.ExisteEnTabla(c.tabla, c.valor, c.campo, nullptr, c.tipo, c.condicion, true),
              c.existe)
        << c.sentencia;
  }
}

TEST_F(Lecturas, ExisteEnTablaLeavesTheRecordsetOnTheRowWithTheAskedCursor) {
  DB_Dll& db = *gBaseDatos;
  ado::Recordset rs;
  // With the last argument true, the found row is left current and the recordset is opened
  // read-only.
  ASSERT_TRUE(db.ExisteEnTabla("TA_USUARIOS", "o'neil", "Nombre", &rs, 8, "", true));
  EXPECT_EQ(rs.Fields("Administrador").Value().ToLong(), 1);
  EXPECT_EQ(rs.LockType(), ado::adLockReadOnly);

  // Not read-only: the open recordset is closed and reopened with its own cursor and lock.
  rs.Close();
  // With false the caller's lock is kept, and a second call on the still open recordset works too,
  // so an update through it reaches the table.
  rs.LockType(ado::adLockOptimistic);
  ASSERT_TRUE(db.ExisteEnTabla("TA_USUARIOS", "ana", "Nombre", &rs, 8, "", false));
  EXPECT_EQ(rs.LockType(), ado::adLockOptimistic);
  ASSERT_TRUE(db.ExisteEnTabla("TA_USUARIOS", "ana", "Nombre", &rs, 8, "", false));
  rs.Fields("Administrador").Value(rt::Variant(int32_t(7)));
  rs.Update();
  EXPECT_EQ(Contar("SELECT Administrador FROM TA_USUARIOS WHERE Nombre = 'ana'"), 7);
}

TEST_F(Lecturas, ExisteEnTablaReadsSynonymsForAUserWhoIsNoAdministrator) {
  DB_Dll& db = *gBaseDatos;
  db.gEsAdmin = false;
  ado::Recordset rs;
  // For a user who is no administrator, the view is read through its SS_ synonym, as in the
  // Sinonimos tests.
  EXPECT_TRUE(db.ExisteEnTabla("V_TA_DEPOSITO", "D1", "IdDeposito", &rs, 8, "", true));
  EXPECT_EQ(rs.Source(),
            "SELECT TOP 1  * FROM SS_V_TA_DEPOSITO with(nolock)  WHERE LTRIM(RTRIM(IdDeposito)) "
            "='D1'");
  // The @admin_ marker reads the real view.
  EXPECT_TRUE(db.ExisteEnTabla("@admin_V_TA_DEPOSITO", "D1", "IdDeposito", &rs, 8, "", true));
  EXPECT_TRUE(rs.Source().startsWith("SELECT TOP 1  * FROM V_TA_DEPOSITO "));
}

TEST_F(Lecturas, ExisteEnTablaErrorsAskAbortRetryIgnoreAndLogNothing) {
  DB_Dll& db = *gBaseDatos;
  host.QueueAnswers({4, 3});  // retry fails the same way; abort
  // Once abort is chosen, the failed read ends as false.
  EXPECT_FALSE(db.ExisteEnTabla("NOPE", "x", "c", nullptr, 8, "", true));
  ASSERT_EQ(host.MsgBoxes().size(), 2u);
  EXPECT_EQ(host.MsgBoxes()[0].prompt, "Invalid object name 'NOPE'.");
  EXPECT_EQ(host.MsgBoxes()[0].style, 18);
  EXPECT_EQ(host.MsgBoxes()[0].title, "Aviso al Operador");
  // This routine shows its own box: a plain title, the server's message as prompt, and no
  // KVERR.LOG line, unlike TratamientoErrores.
  EXPECT_FALSE(QFile::exists(home.file("KVERR.LOG")));
}

TEST_F(Lecturas, ExisteEnTablaSTReadsEveryRowUntrimmedOnTheSessionConnection) {
  // An instance that was never connected still reads through the session's connection.
  DB_Dll otra;
  ado::Recordset rs;
  // The statement has no TOP and no trimming, so every matching row comes back and the value is
  // compared as given.
  EXPECT_TRUE(otra.ExisteEnTablaST("TA_USUARIOS", "ana", "Nombre", &rs, 8, "", true));
  EXPECT_EQ(rs.Source(), "SELECT * FROM TA_USUARIOS with(nolock)   WHERE Nombre ='ana'");
  // With a leading blank, ana is not found, where ExisteEnTabla would have trimmed the value.
  EXPECT_FALSE(otra.ExisteEnTablaST("TA_USUARIOS", " ana", "Nombre", nullptr, 8, "", true));
  EXPECT_TRUE(otra.ExisteEnTablaST("MA_POSICIONES", "", "", &rs, 8, "ORDENINGRESO > 1", true));
  EXPECT_EQ(rs.Source(), "SELECT * FROM MA_POSICIONES with(nolock)   WHERE ORDENINGRESO > 1");
  // Two rows pass ORDENINGRESO > 1, and both are in the recordset.
  EXPECT_EQ(rs.RecordCount(), 2);
  // otra's own connection stays closed throughout.
  EXPECT_FALSE(otra.gCnn->State());
}

TEST_F(Lecturas, DatosTablaStatementsRunAndReturnTheColumnText) {
  struct Caso {
    const char* valor;
    const char* devuelto;
    const char* campo;
    rt::Variant tipo;
    const char* condicion;
    bool usaTrim;
    const char* tabla;
    const char* sentencia;
    const char* resultado;
  };
  // Each row checks both the statement SentenciaDatosTabla builds and the text DatosTabla returns.
  // A tipo of a single apostrophe quotes the value like text. usaTrim false drops LTRIM(RTRIM())
  // and compares the value as given. A condition follows the key after AND, and a blank one only
  // leaves its blanks at the end. A Null column and a missing row both read as empty text.
  const Caso casos[] = {
      {" luis ", "Administrador", "Nombre", 8, "", true, "TA_USUARIOS",
       "SELECT TOP 1 * FROM TA_USUARIOS with(nolock)  WHERE LTRIM(RTRIM(Nombre)) ='luis' ",
       ""},  // a Null column reads as ""
      {"o'neil", "Administrador", "Nombre", "'", "  ", false, "TA_USUARIOS",
       "SELECT TOP 1 * FROM TA_USUARIOS with(nolock)  WHERE Nombre ='o''neil'   ", "1"},
      {"o'neil", "Administrador", "Nombre", 8, "Administrador = 0", true, "TA_USUARIOS",
       "SELECT TOP 1 * FROM TA_USUARIOS with(nolock)  WHERE LTRIM(RTRIM(Nombre)) ='o''neil'  AND "
       "Administrador = 0",
       ""},
      {"12/12/2026", "IdArticulo", "FechaHora", 7, "", true, "V_MV_FALTANTES",
       "SELECT TOP 1 * FROM V_MV_FALTANTES with(nolock)  WHERE FechaHora = '2026-12-12' ", "A1"},
      {"12", "IdPosicion", "ORDENINGRESO", 3, "IdDeposito = 'D1'", true, "MA_POSICIONES",
       "SELECT TOP 1 * FROM MA_POSICIONES with(nolock)  WHERE ORDENINGRESO = 12 AND IdDeposito = "
       "'D1'",
       "P2"},
      {"5", "IdPosicion", "ORDENINGRESO", rt::Variant(), "", true, "MA_POSICIONES",
       "SELECT TOP 1 * FROM MA_POSICIONES with(nolock)  WHERE ORDENINGRESO = 5", "P1"},
      {"nadie", "Administrador", "Nombre", 8, "", true, "TA_USUARIOS",
       "SELECT TOP 1 * FROM TA_USUARIOS with(nolock)  WHERE LTRIM(RTRIM(Nombre)) ='nadie' ", ""},
  };
  DB_Dll& db = *gBaseDatos;
  for (const Caso& c : casos) {
    EXPECT_EQ(SentenciaDatosTabla(c.tabla, c.valor, c.campo, c.tipo, c.condicion, c.usaTrim),
              QString::fromUtf8(c.sentencia));
    EXPECT_EQ(
        db.DatosTabla(c.tabla, c.valor, c.devuelto, c.campo, c.tipo, c.condicion, c.usaTrim, false),
        QString::fromUtf8(c.resultado))
        << c.sentencia;
  }
  EXPECT_TRUE(host.Calls().empty());
}

TEST_F(Lecturas, DatosTablaFailuresAreSilentWhenIgnoredAndABoxOtherwise) {
  DB_Dll& db = *gBaseDatos;
  // With the last argument true, an unknown table or an unknown returned column gives empty text
  // and no dialog.
  EXPECT_EQ(db.DatosTabla("NOPE", "x", "c", "c", 8, "", true, true), "");
  EXPECT_EQ(db.DatosTabla("TA_USUARIOS", "ana", "NoSuchColumn", "Nombre", 8, "", true, true), "");
  EXPECT_TRUE(host.Calls().empty());

  host.QueueAnswer(3);
  // With it false, the failure shows one box and still writes no log line.
  EXPECT_EQ(db.DatosTabla("NOPE", "x", "c", "c", 8, "", true, false), "");
  ASSERT_EQ(host.MsgBoxes().size(), 1u);
  EXPECT_EQ(host.MsgBoxes()[0].title, "Aviso al Operador");
  EXPECT_EQ(host.MsgBoxes()[0].style, 18);
  EXPECT_FALSE(QFile::exists(home.file("KVERR.LOG")));

  // Without an open session nothing is read.
  db.gOpenFlag = false;
  // This read gives 1 when the session is open, so the empty result comes from gOpenFlag alone.
  EXPECT_EQ(db.DatosTabla("TA_USUARIOS", "o'neil", "Administrador", "Nombre", 8, "", true, false),
            "");
}

}  // namespace
