// The session's rows: Control_Acceso entry and exit, audit rows, error rows, the server date.

#include "platform/maker/globales.h"
#include "platform/runtime/strings.h"
#include "sesion_prueba.h"

namespace {

class Registro : public SesionPrueba {
 protected:
  // The task row links user ana to menu entry M1, so in these tests only ana has a task.
  void SetUp() override {
    SesionPrueba::SetUp();
    ASSERT_TRUE(emp->Insert("TA_MENU", {{"Clave", "M1"},
                                        {"Proceso", "C:\\SUITE\\TRANSFERENCIAS.EXE"},
                                        {"Nombre", "Transferencias de stock"}}));
    ASSERT_TRUE(emp->Insert("TA_TAREAS", {{"USUARIO", "ana"}, {"TAREA", "M1"}}));
    Conectar();
  }
  // This is the machine as stored in Control_Acceso: trimmed and upper-cased.
  QString Maquina() const { return rt::UCase(rt::Trim(maker::gSistema().NombreEquipo())); }
};

TEST_F(Registro, TheEntryRowNamesMachineUserProgramAndTask) {
  gUsuarioSesion = QStringLiteral("ana");
  RegistrarAccesoTarea();
  ASSERT_EQ(Contar("Control_Acceso"), 1);
  // gIdAcceso holds the new row's Id, which RegistrarEgresoAcceso later uses to close that row.
  EXPECT_EQ(gIdAcceso, Valor("SELECT Id FROM Control_Acceso").toLongLong());
  EXPECT_EQ(Valor("SELECT Maquina FROM Control_Acceso").toString(), Maquina());
  // Usuario is upper-cased, while NombreUsuario keeps the session user as given.
  EXPECT_EQ(Valor("SELECT Usuario FROM Control_Acceso").toString(), "ANA");
  EXPECT_EQ(Valor("SELECT Formulario FROM Control_Acceso").toString(),
            rt::UCase(rt::App::EXEName()));
  // The task is the Nombre of ana's TA_MENU entry, upper-cased.
  EXPECT_EQ(Valor("SELECT Tarea FROM Control_Acceso").toString(), "TRANSFERENCIAS DE STOCK");
  EXPECT_EQ(Valor("SELECT Ingreso FROM Control_Acceso").toString(), "2026-03-14 15:09:26");
  EXPECT_EQ(Valor("SELECT NombreUsuario FROM Control_Acceso").toString(), "ana");
  // EGRESO stays null until the exit is recorded.
  EXPECT_TRUE(Valor("SELECT EGRESO FROM Control_Acceso").isNull());
}

TEST_F(Registro, WithoutATaskTheTaskIsTheProgramOnlyForTheDatabaseLogin) {
  struct Caso {
    QString usuarioDb;
    QString tarea;
  };
  // luis has no task row, so the program name stands in as the task only for the two database
  // logins shown; any other login leaves the task empty.
  for (const Caso& c :
       {Caso{"emp", rt::UCase(rt::App::EXEName())},
        Caso{"SUPERVISOR KORVANE MC", rt::UCase(rt::App::EXEName())}, Caso{"otro", ""}}) {
    gBaseDatos->gUsuario = c.usuarioDb;
    gUsuarioSesion = QStringLiteral("luis");
    RegistrarAccesoTarea();
    EXPECT_EQ(Valor("SELECT Tarea FROM Control_Acceso ORDER BY Id DESC").toString(), c.tarea)
        << c.usuarioDb;
  }
  // An empty session user takes the database login.
  gUsuarioSesion.clear();
  RegistrarAccesoTarea();
  // The login taken is the one left by the last round, otro.
  EXPECT_EQ(gUsuarioSesion, "otro");
}

TEST_F(Registro, TheAliasTableRenamesSkipsTheTaskOrWritesNothing) {
  gUsuarioSesion = QStringLiteral("ana");
  // Each entry maps a program name to one treatment; the lower-case and mixed-case calls below
  // show the lookup ignores case.
  TablaAliasProgramas() = {{"VENTAS2", AliasPrograma::Alias, "VENTAS"},
                           {"UTIL", AliasPrograma::SinTarea, {}},
                           {"RESGUARDO", AliasPrograma::SinFila, {}}};
  RegistrarAccesoTarea(QStringLiteral("ventas2"));
  EXPECT_EQ(Valor("SELECT Formulario FROM Control_Acceso ORDER BY Id DESC").toString(), "VENTAS");
  RegistrarAccesoTarea(QStringLiteral("Util"));
  EXPECT_EQ(Valor("SELECT Tarea FROM Control_Acceso ORDER BY Id DESC").toString(), "");
  RegistrarAccesoTarea(QStringLiteral("resguardo"));
  // The SinFila call adds nothing, so three calls leave two rows.
  EXPECT_EQ(Contar("Control_Acceso"), 2);
}

TEST_F(Registro, EachOfTwoOverlappingSessionsClosesItsOwnRow) {
  // An older session on this machine, still open (it crashed or is still running).
  ASSERT_TRUE(emp->Insert("Control_Acceso", {{"Maquina", Maquina()},
                                             {"Usuario", "ANA"},
                                             {"Formulario", rt::UCase(rt::App::EXEName())},
                                             {"Ingreso", "2026-03-14 08:00:00"}}));
  gUsuarioSesion = QStringLiteral("ana");
  RegistrarAccesoTarea();
  const long primera = gIdAcceso;
  // The id is the highest one, so the new row was taken and not the older open row of the same
  // machine and user.
  EXPECT_EQ(primera, Valor("SELECT MAX(Id) FROM Control_Acceso").toLongLong());

  // A second session of another user starts before the first ends.
  gIdAcceso = 0;
  gUsuarioSesion = QStringLiteral("o'neil");
  RegistrarAccesoTarea();
  const long segunda = gIdAcceso;
  EXPECT_GT(segunda, primera);
  EXPECT_EQ(
      Valor(QStringLiteral("SELECT NombreUsuario FROM Control_Acceso WHERE Id = %1").arg(segunda))
          .toString(),
      "oneil");  // the shared table's rule: apostrophes dropped, the session user intact
  EXPECT_EQ(gUsuarioSesion, "o'neil");

  {
    rt::ScopedClock salida(QDateTime(QDate(2026, 3, 14), QTime(18, 0, 1), Qt::UTC));
    // Each close acts on the row named by gIdAcceso, so setting it chooses which session ends.
    gIdAcceso = primera;
    RegistrarEgresoAcceso();
  }
  gIdAcceso = segunda;
  RegistrarEgresoAcceso();  // at the fixture's clock
  RegistrarEgresoAcceso();  // a second close keeps the first time
  EXPECT_EQ(Valor(QStringLiteral("SELECT EGRESO FROM Control_Acceso WHERE Id = %1").arg(primera))
                .toString(),
            "2026-03-14 18:00:01");
  EXPECT_EQ(Valor(QStringLiteral("SELECT EGRESO FROM Control_Acceso WHERE Id = %1").arg(segunda))
                .toString(),
            "2026-03-14 15:09:26");
  EXPECT_EQ(Contar("Control_Acceso WHERE EGRESO IS NULL"), 1);  // the older session's
}

TEST_F(Registro, AuditRowsTakeTheActionFromTheFlags) {
  struct Caso {
    bool alta, modif, baja;
    int error;
    const char* accion;
  };
  gUsuarioSesion = QStringLiteral("o'neil");
  gParametroAdicional = QStringLiteral("X");
  // In these cases a nonzero error gives ER whatever the flags; otherwise alta gives A, then modif
  // gives M, and with none of those the action is B.
  for (const Caso c : {Caso{true, true, false, 1, "ER"}, Caso{true, true, true, 0, "A"},
                       Caso{false, true, true, 0, "M"}, Caso{false, false, false, 0, "B"}}) {
    QString complemento;
    // The apostrophe in the voucher id is stored as given, as the row checks below confirm.
    RegistrarAccion(QStringLiteral("1"), QStringLiteral("0001-'7"), complemento, c.alta, c.modif,
                    c.baja, QStringLiteral("Intento de inicio de sesion fallido"), QString(),
                    c.error);
    // An empty complement is written back as "0".
    EXPECT_EQ(complemento, "0");
    EXPECT_EQ(Valor("SELECT Tipo_accion FROM V_MV_CPTEACCIONES ORDER BY rowid DESC").toString(),
              c.accion);
  }
  ASSERT_EQ(Contar("V_MV_CPTEACCIONES"), 4);
  // The type is right-aligned to four characters, so "1" becomes "   1".
  EXPECT_EQ(Valor("SELECT TC FROM V_MV_CPTEACCIONES").toString(), "   1");
  EXPECT_EQ(Valor("SELECT IdComprobante FROM V_MV_CPTEACCIONES").toString(), "0001-'7");
  EXPECT_EQ(Valor("SELECT IdComplemento FROM V_MV_CPTEACCIONES").toLongLong(), 0);
  EXPECT_EQ(Valor("SELECT Usuario FROM V_MV_CPTEACCIONES").toString(), "o'neil");
  // Proceso is the program name, a space, then gParametroAdicional.
  EXPECT_EQ(Valor("SELECT Proceso FROM V_MV_CPTEACCIONES").toString(),
            rt::App::EXEName() + QStringLiteral(" X"));
  EXPECT_EQ(Valor("SELECT ProcesoLote FROM V_MV_CPTEACCIONES").toString(), "");
  // The server's time, as an ISO literal.
  EXPECT_TRUE(QDateTime::fromString(Valor("SELECT FECHAHORA FROM V_MV_CPTEACCIONES").toString(),
                                    QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                  .isValid());
  // Cleared because it is a global the next test would otherwise inherit.
  gParametroAdicional.clear();
}

TEST_F(Registro, AuditTextsAreCutAndANonNumericComplementWritesNothing) {
  QString complemento = QStringLiteral("12");
  // The description, 250 characters followed by spaces and more text, is stored cut to its first
  // 250; the account is trimmed, then cut to 15 digits.
  RegistrarAccion({}, {}, complemento, true, false, false,
                  QString(250, QLatin1Char('d')) + QStringLiteral("      zzz"),
                  QStringLiteral(" 1234567890123456789 "), 0);
  EXPECT_EQ(Valor("SELECT SYSTEMUSER FROM V_MV_CPTEACCIONES").toString(),
            QString(250, QLatin1Char('d')));
  EXPECT_EQ(Valor("SELECT Cuenta FROM V_MV_CPTEACCIONES").toString(), "123456789012345");
  EXPECT_EQ(Valor("SELECT IdComplemento FROM V_MV_CPTEACCIONES").toLongLong(), 12);
  // A non-numeric complement makes the call write no row at all, and the text never runs as SQL:
  // TA_MENU keeps its row.
  complemento = QStringLiteral("1); DELETE FROM TA_MENU; --");
  RegistrarAccion({}, {}, complemento, true, false, false, {}, {}, 0);
  EXPECT_EQ(Contar("V_MV_CPTEACCIONES"), 1);
  EXPECT_EQ(Contar("TA_MENU"), 1);
}

TEST_F(Registro, TheErrorRowKeepsTheBatchAndCutsTheDescription) {
  gUsuarioSesion = QStringLiteral("ana");
  QString proceso;
  // The SQL text is stored with its carriage returns intact.
  RegistrarError(QStringLiteral("BEGIN TRANSACTION \r\r\rINSERT ..."), proceso, 547,
                 QString(300, QLatin1Char('e')));
  // An empty process argument is filled with the program name and handed back to the caller.
  EXPECT_EQ(proceso, rt::App::EXEName());
  ASSERT_EQ(Contar("AUX_ERR"), 1);
  EXPECT_EQ(Valor("SELECT Proceso FROM AUX_ERR").toString(), rt::App::EXEName());
  EXPECT_EQ(Valor("SELECT Fecha FROM AUX_ERR").toString(), "2026-03-14 15:09:26");
  EXPECT_EQ(Valor("SELECT Error FROM AUX_ERR").toLongLong(), 547);
  // The 300-character description is stored cut to 250.
  EXPECT_EQ(Valor("SELECT Descripcion FROM AUX_ERR").toString(), QString(250, QLatin1Char('e')));
  EXPECT_EQ(Valor("SELECT sql FROM AUX_ERR").toString(), "BEGIN TRANSACTION \r\r\rINSERT ...");
  // PC holds the machine name as given, not upper-cased as in Control_Acceso.
  EXPECT_EQ(Valor("SELECT PC FROM AUX_ERR").toString(), maker::gSistema().NombreEquipo());
  EXPECT_EQ(Valor("SELECT Usuario FROM AUX_ERR").toString(), "ana");
}

TEST_F(Registro, TheServerDateComesFromTheServer) {
  // The embedded server's clock is the program's (pinned by the fixture).
  EXPECT_EQ(FechaServidor(), QDateTime(QDate(2026, 3, 14), QTime(15, 9, 26), Qt::UTC));
}

TEST_F(Registro, ShutDownClosesTheRowAndReleasesTheSession) {
  gUsuarioSesion = QStringLiteral("ana");
  RegistrarAccesoTarea();
  // Closing the session stamps the open row's exit and releases the database object.
  CerrarSesion();
  EXPECT_FALSE(gBaseDatos.Exists());
  EXPECT_EQ(Contar("Control_Acceso WHERE EGRESO IS NULL"), 0);
}

}  // namespace
