// Connection strings, opening with the administrator check, the connect-failure question with
// the connection dialog, the silent re-open and the Access path.

#include "apoyo.h"
#include "db/fixture.h"

namespace {

// The expected prompts are built from these two breaks: the failure text ends each detail line
// with a bare CR and each section with CRLF, so the text only matches when both are used.
const QString kCR = QStringLiteral("\r");
const QString kCRLF = QStringLiteral("\r\n");

// The server text alone picks the provider. A '#' anywhere in it (first, middle or last) gives the
// Oracle string, which leaves gExtended out. Any other text gives SQLOLEDB with gExtended appended
// as written, and a backslash instance name passes through unchanged.
TEST(CadenaConexion, ServerTextDecidesBetweenSqlServerAndOracle) {
  struct Caso {
    const char* servidor;
    const char* extendido;
    const char* cadena;
  };
  const Caso casos[] = {
      {"SRV\\INST", "", "PROVIDER=SQLOLEDB;Server=SRV\\INST;Database =EMP;UId=EMP;Pwd=EMP;"},
      {"SRV", "Packet Size=4096;",
       "PROVIDER=SQLOLEDB;Server=SRV;Database =EMP;UId=EMP;Pwd=EMP;Packet Size=4096;"},
      {"#ORA", "X=1;", "Provider=OraOLEDB.Oracle.1;Data Source=EMP;User Id=EMP;Password=EMP;"},
      {"OR#A", "", "Provider=OraOLEDB.Oracle.1;Data Source=EMP;User Id=EMP;Password=EMP;"},
      {"ORA#", "", "Provider=OraOLEDB.Oracle.1;Data Source=EMP;User Id=EMP;Password=EMP;"},
  };
  // Each case uses a fresh DB_Dll, so no field from the previous case carries over. One value,
  // EMP, fills database, user and password, so each slot in the expected string checks against the
  // same text.
  for (const Caso& c : casos) {
    DB_Dll db;
    db.gServidor = QString::fromUtf8(c.servidor);
    db.gDBName = db.gUsuario = db.gUserPassWord = QStringLiteral("EMP");
    db.gExtended = QString::fromUtf8(c.extendido);
    EXPECT_EQ(db.ArmarCadenaConexion(), QString::fromUtf8(c.cadena)) << c.servidor;
  }
  // With only the server set, the template keeps its empty slots ("Database =;UId=;Pwd=;") instead
  // of dropping them.
  DB_Dll vacio;
  vacio.gServidor = QStringLiteral("S");
  EXPECT_EQ(vacio.ArmarCadenaConexion(), "PROVIDER=SQLOLEDB;Server=S;Database =;UId=;Pwd=;");
}

// A server folder "SRV" with the session database EMP (users ana, admin o'neil, and others).
class Conexion : public EntornoDatos {
 protected:
  // Builds EMP in the temporary program folder, with ana as a plain user and o'neil as an
  // administrator. The fixture is closed before any test opens its own connection.
  void SetUp() override {
    EntornoDatos::SetUp();
    emp = std::make_unique<dbschema::Fixture>(home.path(), "SRV", "EMP");
    ASSERT_TRUE(emp->ok()) << emp->error().toStdString();
    ASSERT_TRUE(emp->Insert("TA_USUARIOS", {{"Nombre", "ana"}, {"Administrador", 0}}));
    ASSERT_TRUE(emp->Insert("TA_USUARIOS", {{"Nombre", "o'neil"}, {"Administrador", 1}}));
    emp->Close();
  }
  // Points the shared instance at a server and database, reusing the database name as login user
  // and password. Nothing is opened here, so OpenServerADODB must follow.
  void Sesion(const QString& server, const QString& database) {
    DB_Dll& db = *gBaseDatos;
    db.gServidor = server;
    db.gDBName = db.gUsuario = db.gUserPassWord = database;
  }
  // Reads the live connection state rather than gOpenFlag, so a test can compare the flag with
  // what the connection really is.
  bool Abierta() { return gBaseDatos->gCnn->State() == ado::adStateOpen; }
  // Expected connect-failure question for database db. It gives the provider's SQL state, number,
  // description and native code, then the process name, three hints and the retry question. For
  // NOPE the description reads Cannot open database "NOPE" requested by the login.
  QString FallaConexion(const QString& db) {
    return QStringLiteral(" Estado de Sql: 42000") + kCR + "Numero de Error: -2147467259" + kCR +
           "Descripcion: Cannot open database \"" + db +
           "\" requested by the login. The login failed." + kCR + "Codigo Nativo: 4060" + kCR +
           kCRLF + "Nombre de Proceso: " + rt::App::EXEName() + kCR + kCRLF + kCRLF +
           QStringLiteral("1. Verifique el Usuario, contraseña y base de datos") + kCRLF +
           "2. Verifique el nombre del servidor, quizas necesite agregarle el nombre de la "
           "instancia, por ejemplo : SRV\\Zekovar" +
           kCRLF + "3. Verifique si el inicio de sesion para el usuario " + db + " existe" + kCRLF +
           kCRLF + kCRLF + " - Desea Intentarlo Nuevamente??? ";
  }

  // Held as a pointer so SetUp can build it after the base SetUp has made the program folder it
  // lives in.
  std::unique_ptr<dbschema::Fixture> emp;
};

// Each case first writes ana's Administrador cell, then opens a new session as the case's user and
// reads gEsAdmin. The cell values 1 and '1.0' give true. The values 0, 2 and NULL give false, and
// so does a user with no row.
TEST_F(Conexion, AdministratorCheckReadsTheSessionUsersRow) {
  struct Caso {
    const char* usuario;
    const char* valorAna;  // SQL value put in ana's Administrador first
    bool admin;
  };
  const Caso casos[] = {
      {"o'neil", "0", true},  // an apostrophe in the name reaches the right row
      {"ana", "0", false},   {"ana", "1", true},     {"ana", "'1.0'", true},
      {"ana", "2", false},   {"ana", "NULL", false}, {"nadie", "1", false},
  };
  for (const Caso& c : casos) {
    {
      // A separate connection, scoped so it closes before the session under test opens.
      ado::Connection cnn;
      cnn.Open("PROVIDER=SQLOLEDB;Server=SRV;Database =EMP;");
      cnn.Execute(QStringLiteral("UPDATE TA_USUARIOS SET Administrador = %1 WHERE Nombre = 'ana'")
                      .arg(QString::fromUtf8(c.valorAna)));
    }
    // Drops the instance the previous case opened, so its connection and flags do not reach this
    // case.
    gBaseDatos.Release();
    gUsuarioSesion = QString::fromUtf8(c.usuario);
    Sesion("SRV", "EMP");
    // Preset to the opposite of the expected value, so the check below fails unless the open
    // really rewrites gEsAdmin.
    gBaseDatos->gEsAdmin = !c.admin;
    // No connection string is passed, so the open builds one from the fields Sesion set, as the
    // gConnString check shows.
    gBaseDatos->OpenServerADODB(false, 3, {}, true, true);
    EXPECT_TRUE(gBaseDatos->gOpenFlag) << c.usuario;
    EXPECT_TRUE(Abierta());
    EXPECT_EQ(gBaseDatos->gEsAdmin, c.admin) << c.usuario << " " << c.valorAna;
    EXPECT_EQ(gBaseDatos->gConnString,
              "PROVIDER=SQLOLEDB;Server=SRV;Database =EMP;UId=EMP;Pwd=EMP;");
  }
  // No case raises a message box or any other host call: a successful open and its admin check are
  // silent.
  EXPECT_TRUE(host.Calls().empty());
}

// A second instance, not the session's, opens on STATS with the fifth argument false. The session
// user nadie has no row anywhere, yet gEsAdmin comes out true, and DefaultDatabase is set to
// STATS.
TEST_F(Conexion, StatisticsConnectionIsAdministratorWithoutReadingUsers) {
  Sesion("SRV", "EMP");
  gBaseDatos->OpenServerADODB(false, 3, {}, true, true);
  ASSERT_TRUE(gBaseDatos->gOpenFlag);
  // STATS is made in the same server folder after the session is open, then closed so the second
  // instance can open it.
  dbschema::Fixture stats(home.path(), "SRV", "STATS");
  ASSERT_TRUE(stats.ok());
  stats.Close();

  gUsuarioSesion = QStringLiteral("nadie");
  DB_Dll estadisticas;
  estadisticas.gServidor = QStringLiteral("SRV");
  estadisticas.gDBName = estadisticas.gUsuario = estadisticas.gUserPassWord = "STATS";
  estadisticas.OpenServerADODB(false, 3, {}, true, false);
  EXPECT_TRUE(estadisticas.gOpenFlag);
  EXPECT_TRUE(estadisticas.gEsAdmin);
  EXPECT_EQ(estadisticas.gCnn->DefaultDatabase(), "STATS");
}

// Opening an open session again leaves it open and shows nothing, whether or not the show-error
// argument is set.
TEST_F(Conexion, OpeningAnOpenConnectionClosesItOnceWithoutAMessage) {
  Sesion("SRV", "EMP");
  gBaseDatos->OpenServerADODB(false, 3, {}, false, true);
  ASSERT_TRUE(gBaseDatos->gOpenFlag);
  for (bool muestra : {true, false}) {
    gBaseDatos->OpenServerADODB(false, 3, {}, false, muestra);
    EXPECT_TRUE(gBaseDatos->gOpenFlag);
    EXPECT_TRUE(Abierta());
  }
  EXPECT_TRUE(host.Calls().empty());
}

// NOPE fails, and Yes brings up the dialog. Its first answer, NOPE2, fails and asks again. The
// second Yes with EMP opens. Each round logs Hide, Load, ShowModal and Unload in that order.
TEST_F(Conexion, ConnectFailureAsksAndRetriesThroughTheDialogUntilItOpens) {
  DialogoGuionado dlg;
  InstalarFrmAcceso(&dlg);
  dlg.respuestas = {{true, "NOPE2", "SRV", 0}, {true, "EMP", "SRV", 0}};
  gUsuarioSesion = QStringLiteral("ana");
  gClaveSesion = QStringLiteral("clave");
  Sesion("SRV", "NOPE");
  // One Yes for each failed attempt.
  host.QueueAnswers({6, 6});

  gBaseDatos->OpenServerADODB(false, 3, {}, true, true);

  ASSERT_EQ(host.MsgBoxes().size(), 2u);
  // The first question names the session's database and the second names the one typed in the
  // dialog. So the dialog's choice is stored before the retry.
  EXPECT_EQ(host.MsgBoxes()[0].prompt, FallaConexion("NOPE"));
  EXPECT_EQ(host.MsgBoxes()[0].style, 20);
  EXPECT_EQ(host.MsgBoxes()[0].title, " Error de Conexion a Base de Datos");
  EXPECT_EQ(host.MsgBoxes()[1].prompt, FallaConexion("NOPE2"));
  EXPECT_EQ(dlg.llamadas, QStringList({"Hide", "Load", "ShowModal", "Unload", "Hide", "Load",
                                       "ShowModal", "Unload"}));
  // The dialog is filled from the instance and the session; its user boxes do not log in.
  EXPECT_EQ(dlg.dbEscrita, "NOPE2");
  // The boxes hold what was written before the last show: NOPE2 from the previous round, the
  // server, and the session user and password.
  EXPECT_EQ(dlg.servidorEscrito, "SRV");
  EXPECT_EQ(dlg.usuarioEscrito, "ana");
  EXPECT_EQ(dlg.claveEscrita, "clave");
  EXPECT_EQ(dlg.plataformaEscrita, 0);
  DB_Dll& db = *gBaseDatos;
  EXPECT_TRUE(db.gOpenFlag);
  EXPECT_TRUE(Abierta());
  EXPECT_EQ(db.gUsuario, "EMP");
  EXPECT_EQ(db.gUserPassWord, "EMP");
  // Provider and string are rebuilt from the dialog's database and server with the instance's own
  // EMP login.
  EXPECT_EQ(db.gProveedor, "SQLOLEDB");
  EXPECT_EQ(db.gConnString, "PROVIDER=SQLOLEDB;Server=SRV;Database =EMP;UId=EMP;Pwd=EMP;");
  EXPECT_FALSE(db.gEsAdmin);  // ana is no administrator: the check ran after the re-open
}

TEST_F(Conexion, AfterYesAFailedAdministratorCheckReopensWithTheNewString) {
  // The given string opens EMP, but the database to check is missing: the default database
  // fails after the open.
  DialogoGuionado dlg;
  InstalarFrmAcceso(&dlg);
  dlg.respuestas = {{true, "EMP", "SRV", 0}};
  gUsuarioSesion = QStringLiteral("o'neil");
  Sesion("SRV", "NOPE");
  host.QueueAnswer(6);
  // The given string has no user or password. After Yes and the dialog, the connection is reopened
  // on the rebuilt string with UId and Pwd, not on the given one.
  gBaseDatos->OpenServerADODB(false, 3, "PROVIDER=SQLOLEDB;Server=SRV;Database =EMP;", true, true);
  EXPECT_EQ(host.MsgBoxes().size(), 1u);
  EXPECT_TRUE(gBaseDatos->gOpenFlag);
  // o'neil's row is read on the reopened connection and gives true.
  EXPECT_TRUE(gBaseDatos->gEsAdmin);
  EXPECT_EQ(gBaseDatos->gCnn->ConnectionString(),
            "PROVIDER=SQLOLEDB;Server=SRV;Database =EMP;UId=EMP;Pwd=EMP;");
}

// Three ways of giving up: No at the question, Yes then cancel in the dialog, or no error shown at
// all. With muestraError false, no box is raised.
TEST_F(Conexion, EveryWayOfGivingUpLeavesTheFlagFalse) {
  DialogoGuionado dlg;
  InstalarFrmAcceso(&dlg);
  struct Caso {
    const char* como;
    bool muestraError;
    std::vector<int> answers;
    size_t boxes;
  };
  const Caso casos[] = {
      {"No to the question", true, {7}, 1},
      {"Yes, then cancel in the dialog", true, {6}, 1},
      {"no question asked", false, {}, 0},
  };
  for (const Caso& c : casos) {
    host.ClearCalls();
    gBaseDatos.Release();
    Sesion("SRV", "NOPE");
    for (int a : c.answers) host.QueueAnswer(a);
    // The dialog cancels in every case, though only a Yes reaches it.
    dlg.respuestas = {{false, "", "", 0}};
    gBaseDatos->OpenServerADODB(false, 3, {}, true, c.muestraError);
    EXPECT_FALSE(gBaseDatos->gOpenFlag) << c.como;
    EXPECT_FALSE(Abierta()) << c.como;
    EXPECT_EQ(host.MsgBoxes().size(), c.boxes) << c.como;
  }
}

// The Oracle provider is missing in this environment. Its own description is shown once under the
// application title, no retry is offered, and gConnString keeps the string that was tried.
TEST_F(Conexion, AnUnavailableProviderShowsItsDescriptionAndLeavesTheFlagFalse) {
  Sesion("#ORA", "EMP");
  host.QueueAnswer(1);
  gBaseDatos->OpenServerADODB(false, 3, {}, false, true);
  ASSERT_EQ(host.MsgBoxes().size(), 1u);
  EXPECT_EQ(host.MsgBoxes()[0].prompt, "provider not available on this system");
  EXPECT_EQ(host.MsgBoxes()[0].style, 0);
  EXPECT_EQ(host.MsgBoxes()[0].title, rt::App::Title());
  EXPECT_FALSE(gBaseDatos->gOpenFlag);
  EXPECT_EQ(gBaseDatos->gConnString,
            "Provider=OraOLEDB.Oracle.1;Data Source=EMP;User Id=EMP;Password=EMP;");
}

// Instances on a recording connection: the Oracle choice in the dialog, the re-open and the
// Access path.
class ConexionGrabada : public EntornoGrabado {
 protected:
  // Only the Open entries of the recorder's log, each written as Open(string|user|password).
  QStringList Opens() const { return enlace->llamadas.filter("Open("); }
};

// With a string given and the first argument true, the dialog decides. Platform 1 adds '#' to the
// server once, never twice. Platform 0 leaves the server as typed, so '#SRV' stays Oracle through
// its '#'. Exactly one Open runs, on the rebuilt string with empty user and password.
TEST_F(ConexionGrabada, TheDialogReplacesAGivenStringAndMarksOracleOnce) {
  DialogoGuionado dlg;
  InstalarFrmAcceso(&dlg);
  struct Caso {
    const char* servidor;
    int plataforma;
    const char* servidorFinal;
    const char* proveedor;
  };
  const Caso casos[] = {{"SRV", 1, "#SRV", "OraOLEDB.Oracle.1"},
                        {"#SRV", 1, "#SRV", "OraOLEDB.Oracle.1"},
                        {"#SRV", 0, "#SRV", "SQLOLEDB"},
                        {"SRV", 0, "SRV", "SQLOLEDB"}};
  for (const Caso& c : casos) {
    // Clears the log and closes the recorder, so each case starts closed and counts only its own
    // Opens.
    enlace->llamadas.clear();
    if (enlace->State()) enlace->Close();
    dlg.respuestas = {{true, "ORA", QString::fromUtf8(c.servidor), c.plataforma}};
    db.OpenServerADODB(true, 3, "PROVIDER=SQLOLEDB;Server=X;Database =Y;", false, true);
    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_TRUE(db.gEsAdmin);
    EXPECT_EQ(db.gServidor, QString::fromUtf8(c.servidorFinal));
    EXPECT_EQ(db.gProveedor, QString::fromUtf8(c.proveedor));
    EXPECT_EQ(db.gConnString, db.ArmarCadenaConexion());
    EXPECT_EQ(db.EsOracle(), c.plataforma > 0 || QString(c.servidor).contains('#'));
    EXPECT_EQ(Opens(), QStringList("Open(" + db.gConnString + "||)"));
  }

  // A cancelled dialog stops before any Open call and leaves the flag false.
  dlg.respuestas = {{false, "", "", 0}};
  enlace->llamadas.clear();
  db.OpenServerADODB(true, 3, {}, false, true);
  EXPECT_FALSE(db.gOpenFlag);
  EXPECT_TRUE(Opens().isEmpty());
}

// The reopen uses db's own login, not gBaseDatos's, which is set to other values to tell them
// apart. The recorded order is: timeout raised to 90, Close, Open on the old string with
// STATS/clave, then the timeout put back to 45.
TEST_F(ConexionGrabada, ReopenUsesTheInstancesOwnLoginAndRestoresTheTimeout) {
  gBaseDatos->gUsuario = QStringLiteral("EMP");
  gBaseDatos->gUserPassWord = QStringLiteral("EMP");
  db.gUsuario = QStringLiteral("STATS");
  db.gUserPassWord = QStringLiteral("clave");
  enlace->Abierta("PROVIDER=SQLOLEDB;Server=SRV;Database =STATS;");
  enlace->timeout = 45;
  db.ReintentaConectar();
  EXPECT_TRUE(db.gOpenFlag);
  EXPECT_EQ(enlace->llamadas,
            QStringList({"CommandTimeout(90)", "Close",
                         "Open(PROVIDER=SQLOLEDB;Server=SRV;Database =STATS;|STATS|clave)",
                         "CommandTimeout(45)"}));
  EXPECT_TRUE(host.Calls().empty());
}

// Starting from a closed recorder, the reopen still reaches exactly one Open and shows nothing.
TEST_F(ConexionGrabada, ReopenOfAClosedConnectionGoesOnToTheOpen) {
  db.ReintentaConectar();
  EXPECT_TRUE(db.gOpenFlag);
  EXPECT_EQ(Opens().size(), 1);
  EXPECT_TRUE(host.Calls().empty());
}

// Each case queues one failing Open. The unspecified failure is dropped silently. Error 3706
// raises the operator box titled with the source and routine, and only retry (4) opens again.
// After ignore (5) or the answer 3, the flag follows the still-closed connection.
TEST_F(ConexionGrabada, ReopenFailuresFollowTheOperatorsAnswer) {
  struct Caso {
    long number;
    std::vector<int> answers;
    int opens;
    bool open;
  };
  const Caso casos[] = {
      {-2147467259, {}, 1, false},  // unspecified failure: silent
      {3706, {4}, 2, true},         // retry: the second open succeeds
      {3706, {5}, 1, false},        // ignore: the flag still follows the connection
      {3706, {3}, 1, false},
  };
  for (const Caso& c : casos) {
    enlace->llamadas.clear();
    if (enlace->State()) enlace->Close();
    // Only one failure is queued, so the second Open in the retry case succeeds.
    enlace->fallasOpen = {{c.number, "no", {}}};
    host.ClearCalls();
    for (int a : c.answers) host.QueueAnswer(a);
    db.ReintentaConectar();
    EXPECT_EQ(db.gOpenFlag, c.open) << c.number;
    EXPECT_EQ(Opens().size(), c.opens) << c.number;
    EXPECT_EQ(host.MsgBoxes().size(), c.answers.size()) << c.number;
    if (!c.answers.empty()) {
      EXPECT_EQ(host.MsgBoxes()[0].title,
                "Microsoft OLE DB Provider - AbrirRecordset Aviso al operador!!! - 5 ");
    }
  }
}

// Jet access with a scripted file picker placed in db.CmdDlg and admin/pw as the instance login.
class AccesoLocal : public ConexionGrabada {
 protected:
  void SetUp() override {
    ConexionGrabada::SetUp();
    archivo = std::make_shared<ArchivoGuionado>();
    db.CmdDlg = archivo;
    db.gProveedor = db.pJETOLEDB40();
    db.gUsuario = QStringLiteral("admin");
    db.gUserPassWord = QStringLiteral("pw");
  }
  // Expected Jet string for a file. The login goes inside the string under the keys Abrir passes,
  // which is why each Open shows an empty user and password.
  static QString Cadena(const QString& file) {
    return "PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =" + file + ";User ID=admin;Password=pw;";
  }
  void Abrir() { db.OpenLocalADODB({}, QStringLiteral("User ID"), QStringLiteral("Password")); }
  std::shared_ptr<ArchivoGuionado> archivo;
};

// No file is named, so the picker is shown. The first file fails with 3024, so the picker is shown
// again. The second file opens and becomes gConnString: two picks, two Opens.
TEST_F(AccesoLocal, PicksTheFileWhenNoneIsNamedAndAgainWhenItCannotBeOpened) {
  archivo->elecciones = {"/datos/a.mdb", "/datos/b.mdb"};
  enlace->fallasOpen = {EnlaceGrabador::FallaJet("3024", "Could not find file")};
  Abrir();
  EXPECT_EQ(archivo->Title, "Buscar Base de Datos");
  EXPECT_EQ(archivo->Filter, "Base de Datos de Microsoft Access |*.MDB");
  EXPECT_EQ(archivo->veces, 2);
  EXPECT_EQ(Opens(), QStringList({"Open(" + Cadena("/datos/a.mdb") + "||)",
                                  "Open(" + Cadena("/datos/b.mdb") + "||)"}));
  EXPECT_EQ(db.gConnString, Cadena("/datos/b.mdb"));
  EXPECT_TRUE(db.gOpenFlag);
}

// An empty choice is a cancel in ArchivoGuionado. It stops the open before any Open and with no
// host call.
TEST_F(AccesoLocal, ACancelledPickOpensNothing) {
  archivo->elecciones = {""};
  Abrir();
  EXPECT_TRUE(Opens().isEmpty());
  EXPECT_TRUE(host.Calls().empty());
}

// Each 3031 failure asks for the database password and retries with it appended after a space. The
// empty third input stops the loop, so three failures give three prompts, three Opens and a false
// flag.
TEST_F(AccesoLocal, ADatabasePasswordIsAskedUntilCancelled) {
  db.gDBName = QStringLiteral("/datos/a.mdb");
  enlace->fallasOpen = {EnlaceGrabador::FallaJet("3031", "Not a valid password."),
                        EnlaceGrabador::FallaJet("3031", "Not a valid password."),
                        EnlaceGrabador::FallaJet("3031", "Not a valid password.")};
  host.QueueInput("mala");
  host.QueueInput("buena");
  host.QueueInput("");
  Abrir();
  EXPECT_EQ(
      Opens(),
      QStringList({"Open(" + Cadena("/datos/a.mdb") + "||)",
                   "Open(" + Cadena("/datos/a.mdb") + " Jet OLEDB:Database Password=mala;||)",
                   "Open(" + Cadena("/datos/a.mdb") + " Jet OLEDB:Database Password=buena;||)"}));
  ASSERT_EQ(host.Calls().size(), 3u);
  EXPECT_EQ(host.Calls()[0].prompt, "ingrese el password:");
  EXPECT_EQ(host.Calls()[0].title, "Password Access");
  EXPECT_FALSE(db.gOpenFlag);
}

// With gIgnoraPassWord true, the stored pw is tried once, appended with no space, instead of
// asking. When that also fails, number and description are shown in a single box and no input is
// asked.
TEST_F(AccesoLocal, TheStoredPasswordIsTriedOnceWithoutAsking) {
  db.gDBName = QStringLiteral("/datos/a.mdb");
  db.gIgnoraPassWord = rt::Variant(true);
  enlace->fallasOpen = {EnlaceGrabador::FallaJet("3031", "Not a valid password."),
                        EnlaceGrabador::FallaJet("3031", "Not a valid password.")};
  host.QueueAnswer(1);
  Abrir();
  EXPECT_EQ(Opens(),
            QStringList({"Open(" + Cadena("/datos/a.mdb") + "||)",
                         "Open(" + Cadena("/datos/a.mdb") + "Jet OLEDB:Database Password=pw;||)"}));
  ASSERT_EQ(host.Calls().size(), 1u);
  EXPECT_EQ(host.Calls()[0].prompt, "-2147467259  Not a valid password.");
  EXPECT_EQ(host.Calls()[0].style, 16);
}

// A given string is used as it is, without the login keys. Any other failure shows number, two
// spaces and description, then stops.
TEST_F(AccesoLocal, OtherFailuresShowNumberAndDescription) {
  db.gDBName = QStringLiteral("/datos/a.mdb");
  enlace->fallasOpen = {{3706, "Provider cannot be found.", {}}};
  host.QueueAnswer(1);
  db.OpenLocalADODB("PROVIDER=X;", {}, {});
  EXPECT_EQ(Opens(), QStringList("Open(PROVIDER=X;||)"));
  ASSERT_EQ(host.MsgBoxes().size(), 1u);
  EXPECT_EQ(host.MsgBoxes()[0].prompt, "3706  Provider cannot be found.");
  EXPECT_FALSE(db.gOpenFlag);
}

}  // namespace
