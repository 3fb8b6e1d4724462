// The start-up on two SQLite databases (the session's and the statistics one) with the real
// connection dialog driven by the scripted host: every way it ends, the login loop, the
// password marker, a changed database, the time-out and the unexpected error.

#include "app/inicio.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <deque>
#include <optional>

#include "app/errores.h"
#include "app/frmacceso.h"
#include "sesion_prueba.h"

namespace {

// What the operator does in one show of the dialog.
struct Intento {
  // An attempt is by default cancelled and empty; only the accept flag has no default.
  Intento(bool a, QString u = {}, QString c = {}, QString b = {}, QString s = {})
      : aceptar(a), usuario(u), clave(c), base(b), servidor(s) {}
  bool aceptar;
  QString usuario;
  QString clave;
  QString base;      // empty: as the start-up wrote it
  QString servidor;  // likewise
};

// Adds a statistics database, users, a BASES.TXT and a scripted dialog to the test session.
class Inicio : public SesionPrueba {
 protected:
  void SetUp() override {
    SesionPrueba::SetUp();
    // The statistics database goes in the same server folder "SRV" as the session's database.
    est = std::make_unique<dbschema::Fixture>(home.path(), "SRV", kBaseEstadisticas);
    ASSERT_TRUE(est->ok());
    const auto& f = maker::gFunciones();
    // One user per case to exercise: "ana" with a mixed-case password, the administrator "jefe", a
    // user of the TORVEX system, and a name with an apostrophe.
    for (const auto& [nombre, clave, sistema, admin] :
         std::vector<std::tuple<QString, QString, QString, int>>{{"ana", "Clave", "qz417mr", 0},
                                                                 {"jefe", "x", "ZEKO", 1},
                                                                 {"tor", "t", "TORVEX", 0},
                                                                 {"o'hara", "q", "qz417mr", 0}})
      emp->Insert("TA_USUARIOS", {{"Nombre", nombre},
                                  {"Password", f.Cifrar(clave)},
                                  {"SISTEMA", sistema},
                                  {"Administrador", admin}});
    // Bases are registered, so "Conectar" does not register.
    testutil::writeBytes(home.file("BASES.TXT"), "EMP / SRV,EMP,EMP,X,SRV\r\n");
    // The start-up uses this dialog, so the script below can fill its boxes.
    InstalarFrmAcceso(&dialogo);
    // Each show takes the next scripted attempt. It records the user box as the start-up left it
    // and leaves the base and server boxes alone when the attempt's fields are empty.
    host.OnModal("frmAcceso", [this](ui::Form&) {
      // A show with no attempt left fails the test.
      ASSERT_FALSE(intentos.empty()) << "the dialog was shown once more than scripted";
      const Intento i = intentos.front();
      intentos.pop_front();
      escritos.push_back(dialogo.Valor(dialogo.txtUserId));
      dialogo.txtUserId.SetText(i.usuario);
      dialogo.txtUserPassword.SetText(i.clave);
      if (!i.base.isEmpty()) dialogo.txtDbName.SetText(i.base);
      if (!i.servidor.isEmpty()) dialogo.txtServidor.SetText(i.servidor);
      (i.aceptar ? dialogo.bcAceptar : dialogo.bcCancelar).OperatorClick();
    });
    // Resets the globals the start-up sets, so that no value from an earlier test is left in them.
    gTimeOutComando = 0;
    gCadenaODBC.clear();
  }
  void TearDown() override {
    // Undoes every installation made for the start-up, then tears the session down.
    InstalarFrmAcceso(nullptr);
    InstalarConsultaInicio(nullptr);
    FijarNombrePrograma({});
    SesionPrueba::TearDown();
  }

  // Runs the start-up; the end status, or nothing when it returned.
  std::optional<int> Iniciar(const QString& parametros) {
    // These in-out arguments are passed as the start-up's caller would pass them.
    bool usarIni = false;
    QString p = parametros, cadena;
    long cursor = 3;
    try {
      // An end of the program arrives as rt::ProgramEnded carrying its status; a normal return
      // means the start-up finished.
      IniciarAplicacion(usarIni, p, cadena, cursor);
    } catch (const rt::ProgramEnded& e) {
      return e.status;
    }
    return std::nullopt;
  }
  // A parameter string with only the server, database, user and password set.
  static QString Params(const QString& db, const QString& usuario, const QString& clave) {
    return "@Server=SRV; @DbName=" + db + "; @Usuario=" + usuario + "; @Password=" + clave + ";";
  }

  std::unique_ptr<dbschema::Fixture> est;
  FrmAcceso dialogo;
  std::deque<Intento> intentos;
  // A record kept for tests that check what the start-up wrote in the user box.
  QStringList escritos;  // the user box as the start-up left it at each show
};

const QString kIncorrecto =
    "El usuario o clave en la base de datos es incorrecto!\r\nIntentelo nuevamente";
const QString kRechazo = "Usuario o Clave incorrecta";
const QString kDemasiados =
    "Demasiados intentos para iniciar sesión!\r\nComuniquese con el administrador de sistemas";

// Each case: the parameter string, the dialog attempts, the end status (none when the start-up
// returned), the prompts in order, the entry and audit row counts, and the session user.
TEST_F(Inicio, Scenarios) {
  struct Caso {
    const char* nombre;
    QString parametros;
    std::vector<Intento> intentos;
    std::optional<int> fin;
    QStringList mensajes;
    long accesos;     // Control_Acceso rows
    long acciones;    // audit rows
    QString usuario;  // the session user when the start-up returned
    QString programa = {};
  };
  // Traced from the expectations: a password that differs only in case is accepted; a password
  // equal to the database name is accepted when the user has a row and refused otherwise; each
  // refused attempt adds one audit row and the third ends with kDemasiados; under "torvex", ana's
  // right password is still refused because her row's SISTEMA is another one.
  const Caso casos[] = {
      {"right password, other case", Params("EMP", "ana", "cLAVE"), {}, {}, {}, 1, 0, "ana"},
      {"user named as the database", Params("EMP", "Emp", "nada"), {}, {}, {}, 1, 0, "Emp"},
      {"password marker with a row", Params("EMP", "ana", "EMP"), {}, {}, {}, 1, 0, "ana"},
      {"marker without a row, then cancel",
       Params("EMP", "nadie", "EMP"),
       {{false}},
       1,
       {kIncorrecto},
       0,
       0,
       {}},
      {"apostrophe in the name", Params("EMP", "o'hara", "q"), {}, {}, {}, 1, 0, "o'hara"},
      {"three refusals",
       Params("EMP", "ana", "mal"),
       {{true, "ana", "a"}, {true, "ana", "b"}, {true, "x", "c"}},
       1,
       {kIncorrecto, kRechazo, kRechazo, kRechazo, kDemasiados},
       0,
       3,
       {}},
      {"cancel in attempt 2",
       Params("EMP", "ana", "mal"),
       {{true, "ana", "a"}, {false}},
       1,
       {kIncorrecto, kRechazo},
       0,
       1,
       {}},
      {"accepted in attempt 2",
       Params("EMP", "ana", "mal"),
       {{true, "ana", "a"}, {true, "jefe", "X"}},
       {},
       {kIncorrecto, kRechazo},
       1,
       1,
       "jefe"},
      {"TORVEX checks its own users",
       Params("EMP", "ana", "Clave"),
       {{true, "tor", "t"}},
       {},
       {kIncorrecto},
       1,
       0,
       "tor",
       "torvex"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Each case starts from a clean session and empty entry and audit tables.
    Limpiar();
    emp->Exec("DELETE FROM Control_Acceso; DELETE FROM V_MV_CPTEACCIONES;");
    host.ClearCalls();
    // Loads this case's dialog script.
    intentos.assign(c.intentos.begin(), c.intentos.end());
    FijarNombrePrograma(c.programa);
    // The dialog starts each case unloaded, with nothing left from the case before.
    dialogo.Unload();
    // One OK answer is queued for each expected message.
    for (int i = 0; i < c.mensajes.size(); ++i) host.QueueAnswer(ui::Mb::OK);

    // The end status must match the case.
    EXPECT_EQ(Iniciar(c.parametros), c.fin);
    // Every scripted attempt was used.
    EXPECT_TRUE(intentos.empty());
    EXPECT_EQ(host.Prompts(), c.mensajes);
    EXPECT_EQ(Contar("Control_Acceso"), c.accesos);
    EXPECT_EQ(Contar("V_MV_CPTEACCIONES WHERE Tipo_accion = 'A'"), c.acciones);
    // The session user is only meaningful when the start-up returned.
    if (!c.fin) {
      EXPECT_EQ(gUsuarioSesion, c.usuario);
    }
  }
}

TEST_F(Inicio, MainConnectionFailingEndsWithoutAnEntryRow) {
  // Answering No to the data layer's question ends the start-up.
  host.QueueAnswer(ui::Mb::No);  // the data layer's "try again?"
  EXPECT_EQ(Iniciar(Params("NOEXISTE", "ana", "Clave")), 1);
  // No entry row is written.
  EXPECT_EQ(Contar("Control_Acceso"), 0);
  // The data layer's question is the only box shown.
  EXPECT_EQ(host.MsgBoxes().size(), 1u);
}

TEST_F(Inicio, NoArgumentsAskForTheConnectionFirst) {
  // The attempt also fills the base and server boxes, since a blank argument gives the start-up
  // nothing to put there.
  intentos = {{true, "ana", "Clave", "EMP", "SRV"}};
  // A blank argument string makes the start-up show the dialog first.
  EXPECT_EQ(Iniciar(" "), std::nullopt);
  EXPECT_EQ(host.ModalShows(), QStringList{"frmAcceso"});
  EXPECT_EQ(gBaseDatos->gDBName, "EMP");
  EXPECT_EQ(Contar("Control_Acceso"), 1);
}

TEST_F(Inicio, ChangedDatabaseInTheDialogReconnects) {
  dbschema::Fixture otra(home.path(), "SRV", "OTRA");
  ASSERT_TRUE(otra.ok());
  // "ana" exists only in OTRA, with the password "nueva".
  otra.Insert(
      "TA_USUARIOS",
      {{"Nombre", "ana"}, {"Password", maker::gFunciones().Cifrar("nueva")}, {"SISTEMA", "ZEKO"}});
  // "bob" exists only in EMP, with the same password "nueva".
  emp->Insert(
      "TA_USUARIOS",
      {{"Nombre", "bob"}, {"Password", maker::gFunciones().Cifrar("nueva")}, {"SISTEMA", "ZEKO"}});
  // Accepted by EMP's check as bob, but on OTRA, where bob has no row: the loop starts again.
  intentos = {{true, "bob", "nueva", "otra"}, {true, "ana", "nueva"}};
  host.QueueAnswers({ui::Mb::OK, ui::Mb::OK});
  EXPECT_EQ(Iniciar(Params("EMP", "ana", "mal")), std::nullopt);
  // The session database is OTRA, with the case the dialog typed.
  EXPECT_EQ(gBaseDatos->gDBName, "otra");
  EXPECT_EQ(host.Prompts(), (QStringList{kIncorrecto, kIncorrecto}));
  // The entry row goes to OTRA.
  EXPECT_EQ(otra.Scalar("SELECT COUNT(*) FROM Control_Acceso").toInt(), 1);
  // EMP gets no entry row.
  EXPECT_EQ(Contar("Control_Acceso"), 0);
  // The ODBC string is rebuilt from the new database name, which also serves as user and password.
  EXPECT_EQ(gCadenaODBC, "DSN=otra; UID=otra; PWD=otra");
}

TEST_F(Inicio, AdministratorFlagFollowsTheAcceptedUser) {
  // A user who is not an administrator.
  emp->Insert("TA_USUARIOS", {{"Nombre", "bob"},
                              {"Password", maker::gFunciones().Cifrar("b")},
                              {"SISTEMA", "ZEKO"},
                              {"Administrador", 0}});
  intentos = {{true, "bob", "b"}};
  host.QueueAnswer(ui::Mb::OK);
  // The parameter string names the administrator "jefe" with a wrong password, and the dialog then
  // accepts "bob".
  EXPECT_EQ(Iniciar(Params("EMP", "jefe", "mal")), std::nullopt);
  EXPECT_EQ(gUsuarioSesion, "bob");
  // The administrator flag comes from bob's row, not from the user named in the parameter string.
  EXPECT_FALSE(gBaseDatos->gEsAdmin) << "not the administrator of the parameter string";
}

TEST_F(Inicio, TimeOutFromTheStatisticsDatabase) {
  struct Caso {
    std::optional<QString> guardado;
    int16_t esperado;
  };
  // Only "120" is taken. A value that is missing, negative, zero or beyond the range of int16_t
  // gives 90.
  const Caso casos[] = {{std::nullopt, 90}, {"120", 120}, {"-5", 90}, {"99999", 90}, {"0", 90}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.guardado.value_or("missing").toStdString());
    Limpiar();
    // Each case starts with no stored settings.
    est->Exec("DELETE FROM TA_CONFIGURACION");
    // Stores the case's value, or nothing when the case has none.
    if (c.guardado)
      est->Insert("TA_CONFIGURACION",
                  {{"CLAVE", "TimeOut"}, {"GRUPO", "BaseDeDatos"}, {"VALOR", *c.guardado}});
    ASSERT_EQ(Iniciar(Params("EMP", "ana", "Clave")), std::nullopt);
    EXPECT_EQ(gTimeOutComando, c.esperado);
    // The session connection's command time-out must match.
    EXPECT_EQ(gBaseDatos->gCnn->CommandTimeout(), c.esperado);
    if (!c.guardado) {
      // When the row is missing, the start-up writes one with "0".
      EXPECT_EQ(est->Scalar("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE='TIMEOUT'").toString(),
                "0");
    }
  }
  // Without the statistics database: no message, 90.
  Limpiar();
  // Closes the statistics database and deletes its file.
  est->Close();
  QFile::remove(est->path());
  // The start-up must still return, with no message and the time-out of 90.
  ASSERT_EQ(Iniciar(Params("EMP", "ana", "Clave")), std::nullopt);
  // With no statistics database the time-out is 90.
  EXPECT_EQ(gTimeOutComando, 90);
}

// The permission bits of a file or folder.
int Modo(const QString& ruta) {
  // Gives -1 when stat fails, so a missing path never matches a mode.
  struct stat st {};
  return ::stat(QFile::encodeName(ruta).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// What an earlier version left readable by others is made owner-only at start-up; a link that
// leads out of the folder is not followed.
TEST_F(Inicio, TheStartUpMakesTheProgramFolderOwnerOnly) {
  // A file outside the program folder, which a link inside it will point to.
  testutil::TempHome afuera;
  const QString ajeno = afuera.file("ajeno.txt");
  testutil::writeBytes(ajeno, "x");
  QDir().mkpath(home.file("reportes"));
  // Files the start-up did not create, which it must restrict as well.
  testutil::writeBytes(home.file("reportes/RP_AsignacionUbicacion.pdf"), "%PDF");
  testutil::writeBytes(home.file("transferencias.ini"), "[PC]\r\n");
  testutil::writeBytes(home.file("KVERR.LOG"), "linea\r\n");
  // The link sits inside "datos" but leads out of the program folder.
  ASSERT_TRUE(QFile::link(ajeno, home.file("datos/enlace.txt")));
  const QStringList carpetas = {"", "datos", "datos/SRV", "reportes"};
  const QStringList archivos = {"BASES.TXT",
                                "transferencias.ini",
                                "KVERR.LOG",
                                "datos/SRV/EMP.db",
                                "datos/SRV/" + kBaseEstadisticas + ".db",
                                "reportes/RP_AsignacionUbicacion.pdf"};
  // Sets the mode directly, giving 0 on success.
  const auto cambiar = [](const QString& ruta, mode_t modo) {
    return ::chmod(QFile::encodeName(ruta).constData(), modo);
  };
  // The folders are opened to 0755 before the start-up runs.
  for (const QString& c : carpetas) ASSERT_EQ(cambiar(home.file(c), 0755), 0) << c;
  // The files are opened to 0644 before the start-up runs.
  for (const QString& a : archivos) ASSERT_EQ(cambiar(home.file(a), 0644), 0) << a;
  ASSERT_EQ(cambiar(ajeno, 0644), 0);

  // The start-up must return normally.
  ASSERT_EQ(Iniciar(Params("EMP", "ana", "Clave")), std::nullopt);
  // After the start-up each folder is 0700.
  for (const QString& c : carpetas) EXPECT_EQ(Modo(home.file(c)), 0700) << c.toStdString();
  // After the start-up each file is 0600.
  for (const QString& a : archivos) EXPECT_EQ(Modo(home.file(a)), 0600) << a.toStdString();
  // The link's target keeps 0644, so the link was not followed.
  EXPECT_EQ(Modo(ajeno), 0644);
}

// A lookup controller whose definitions cannot be written.
class ConsultaFallida : public ConsultaInicio {
 public:
  // The path the start-up passed to Configurar, kept for checking.
  QString ruta;
  // The error to raise; a test can change it between runs.
  long error = rt::kErrFileAccess;
  // Keeps only the path; the other settings are ignored.
  void Configurar(const QString&, bool usar, const QString& r) override { ruta = r; }
  // Raises the chosen error when the start-up asks for the lookup definitions.
  void CrearDefinicionesConsulta() override { rt::Raise(error); }
};

TEST_F(Inicio, UnexpectedErrorIsLoggedShownAndEnds) {
  ConsultaFallida consulta;
  // The start-up uses this failing controller.
  InstalarConsultaInicio(&consulta);
  // A file-access error ends the program with status 2.
  EXPECT_EQ(Iniciar(Params("EMP", "ana", "Clave")), 2);
  // The definitions are asked for in "consultas.kvt" in the program folder.
  EXPECT_EQ(consulta.ruta, home.file("consultas.kvt"));
  ASSERT_EQ(host.MsgBoxes().size(), 1u);
  // One message, with the OK-only and Critical style.
  EXPECT_EQ(host.MsgBoxes().front().style, ui::Mb::OKOnly | ui::Mb::Critical);
  // The error was logged to a non-empty KVERR.LOG in the operator's log folder.
  EXPECT_TRUE(QFile(CarpetaLogOperador() + "KVERR.LOG").size() > 0);
  // The error comes before any entry row is written.
  EXPECT_EQ(Contar("Control_Acceso"), 0);

  // Error 5 goes on with the next operation.
  Limpiar();
  host.ClearCalls();
  // This error lets the start-up go on.
  consulta.error = rt::kErrInvalidCall;
  EXPECT_EQ(Iniciar(Params("EMP", "ana", "Clave")), std::nullopt);
  EXPECT_TRUE(host.MsgBoxes().empty());
  // The start-up went on to write its entry row.
  EXPECT_EQ(Contar("Control_Acceso"), 1);
}

}  // namespace
