// The connection dialog: BASES.TXT read and written byte for byte, picking an entry, the
// registration on a connection of its own, the hints, the Enter chain and the desktop shortcut.

#include "app/frmacceso.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/atajo.h"
#include "app/bases.h"
#include "data/db_dll.h"
#include "data/sesion.h"
#include "db/fixture.h"
#include "platform/ado/provider.h"
#include "platform/maker/funciones.h"
#include "platform/runtime/app.h"
#include "platform/ui/scripted_host.h"
#include "support/base_prueba.h"
#include "support/sesion_base.h"
#include "support/testutil.h"

namespace {

// Every permission bit, to compare a file's own.
constexpr QFile::Permissions kTodos = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                      QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

// The ciphered form as Latin-1 bytes, so it can be joined into the expected contents of BASES.TXT.
QByteArray Cif(const QString& s) {
  return maker::gFunciones().Cifrar(s).toLatin1();
}

// The session base (a fresh program folder, scripted host, boxes checked) with the test database
// PRUEBA of server folder SERVIDOR.
class Acceso : public SesionBase {
 protected:
  // Adds the database PRUEBA in server folder SERVIDOR to the fresh program folder. The test stops
  // if the fixture could not create it.
  void SetUp() override {
    SesionBase::SetUp();
    base = tf_test::NuevaBase(home.path(), QStringLiteral("SERVIDOR"), QStringLiteral("PRUEBA"));
    ASSERT_TRUE(base->ok()) << base->error().toStdString();
  }
  // The BASES.TXT of the test's program folder, the file the dialog reads and writes.
  QString Bases() const { return home.file(QStringLiteral("BASES.TXT")); }
  // The prompts of every message box the host has shown, in order. Tests clear the host or read
  // the last prompt to pick out the one they expect.
  QStringList Mensajes() const {
    QStringList r;
    for (const auto& c : host.MsgBoxes()) r << c.prompt;
    return r;
  }
  // The session connection, open on the test database.
  void AbrirSesion() {
    // Sets the session's globals the way the start-up does, with the database name also used as
    // user and password. The session must then be open.
    DB_Dll& db = *gBaseDatos;
    db.gServidor = QStringLiteral("SERVIDOR");
    db.gDBName = db.gUsuario = db.gUserPassWord = QStringLiteral("PRUEBA");
    db.OpenServerADODB(false, 3, QString(), false, false);
    ASSERT_TRUE(db.gOpenFlag);
  }

  // Kept for the test's whole run, so that the database it created stays.
  std::unique_ptr<dbschema::Fixture> base;
};

TEST_F(Acceso, WriterAppendsByteForByte) {
  // The blanks around the name, database and server passed below are gone. The fourth field is the
  // ciphered password.
  const QByteArray entrada = "PRUEBA / HOST,prueba,prueba," + Cif("prueba") + ",host:1434\r\n";
  struct Caso {
    const char* nombre;
    std::optional<QByteArray> antes;
    QByteArray despues;
  };
  // A last line without its end gets only "\r" before the entry. A last line of blanks is kept,
  // and the entry is written right after those blanks.
  const Caso casos[] = {
      {"missing file", std::nullopt, entrada},
      {"empty file", QByteArray(), entrada},
      {"ends with CR LF", "A / B,a,a,X,b\r\n", "A / B,a,a,X,b\r\n" + entrada},
      {"last line without an end", "A / B,a,a,X,b", "A / B,a,a,X,b\r" + entrada},
      {"blank last line", "A / B,a,a,X,b\r\n  ", "A / B,a,a,X,b\r\n  " + entrada},
  };
  for (const Caso& c : casos) {
    // Each case removes the file first. The nullopt case then leaves it missing, while an empty
    // QByteArray writes an empty file.
    SCOPED_TRACE(c.nombre);
    QFile::remove(Bases());
    if (c.antes) testutil::writeBytes(Bases(), *c.antes);
    // Name, database, user, password, server and a flag. The padded values check that the writer
    // trims them.
    RegistrarBaseEnArchivo(QStringLiteral(" PRUEBA / HOST "), QStringLiteral("prueba "),
                           QStringLiteral("prueba"), QStringLiteral("prueba"),
                           QStringLiteral("host:1434 "), false);
    EXPECT_EQ(testutil::readBytes(Bases()), c.despues);
  }
  // Starts from no file for the flagged write.
  QFile::remove(Bases());
  RegistrarBaseEnArchivo(QStringLiteral("X / Y"), QStringLiteral("x"), QStringLiteral("x"),
                         QStringLiteral("x"), QStringLiteral("y"), true);
  // With the last argument true, the server field is written with "#" in front.
  EXPECT_EQ(testutil::readBytes(Bases()), "X / Y,x,x," + Cif("x") + ",#y\r\n");
}

TEST_F(Acceso, ReaderToleratesQuotesShortLinesAndLoneCR) {
  // Five lines: quoted fields holding commas, padded fields ending in a lone CR, an empty CR LF
  // line, a line with a sixth field ending in LF, and a line with three fields and no end.
  testutil::writeBytes(Bases(),
                       "\"A, B / S\",\"a,b\",l,p,s1\r\n"
                       "   C / S , c ,c,p,s2\r"
                       "\r\n"
                       "D / S,d,d,p,s3,extra\n"
                       "E / S,e,e");
  const auto e = LeerBases(Bases());
  // Three entries are read: the empty line and the three-field line are dropped, and the extra
  // sixth field is ignored.
  ASSERT_EQ(e.size(), 3u);
  // The quotes are stripped and the commas inside them kept.
  EXPECT_EQ(e[0].Nombre, "A, B / S");
  EXPECT_EQ(e[0].Base, "a,b");
  // The padding around fields is trimmed.
  EXPECT_EQ(e[1].Nombre, "C / S");
  EXPECT_EQ(e[1].Base, "c");
  EXPECT_EQ(e[1].Servidor, "s2");
  EXPECT_EQ(e[2].Servidor, "s3");
  // A file that does not exist reads as an empty list, not as an error.
  EXPECT_TRUE(LeerBases(home.file(QStringLiteral("nada.txt"))).empty());
}

TEST_F(Acceso, LoadListsEntriesAndSelectingFillsTheBoxes) {
  // The file holds a line with a blank name, a server with "#" in front, and a second entry with
  // the same name as the first.
  testutil::writeBytes(Bases(),
                       "PRUEBA / HOST,prueba,prueba,X,host:1434\r\n"
                       " ,nada,nada,X,s\r\n"
                       "OTRA / SRV,Otra,Otra,X,srv\r\n"
                       "ORA / SRV,ora,ora,X,#orasrv\r\n"
                       "PRUEBA / HOST,segunda,segunda,X,otro:1\r\n");
  FrmAcceso f;
  f.Load();
  // The blank-named line is left out, duplicates are kept and the file's order holds.
  EXPECT_EQ(f.lstBases.All(),
            (QStringList{"PRUEBA / HOST", "OTRA / SRV", "ORA / SRV", "PRUEBA / HOST"}));
  // The first entry was selected at load: the host in upper case without the port.
  EXPECT_EQ(f.lstBases.ListIndex(), 0);
  // "host:1434" is shown split into "HOST", in upper case, and the port "1434".
  EXPECT_EQ(f.txtServidor.Text(), "HOST");
  EXPECT_EQ(f.txtPuerto.Text(), "1434");
  EXPECT_EQ(f.txtDbName.Text(), "prueba");
  // Valor treats a box that shows its hint as empty.
  EXPECT_EQ(f.Valor(f.txtUserId), QString()) << "user box shows its hint, which reads as empty";

  // A password typed before the selection, to show that choosing an entry clears it.
  f.txtUserPassword.SetText(QStringLiteral("x"));
  // Selects the second listed entry, OTRA / SRV.
  f.lstBases.OperatorClickItem(1);
  // A server without a port is shown as stored, with no change of case.
  EXPECT_EQ(f.txtServidor.Text(), "srv") << "no port: shown as stored";
  // The port box keeps the port from the earlier selection.
  EXPECT_EQ(f.txtPuerto.Text(), "1434") << "the remembered port stays";
  EXPECT_EQ(f.txtDbName.Text(), "Otra");
  // Choosing an entry clears the password box.
  EXPECT_EQ(f.txtUserPassword.Text(), "");

  f.lstBases.OperatorClickItem(2);
  // The "#" in front is kept in what the box gives back.
  EXPECT_EQ(f.TxtServidor(), "#orasrv");

  f.lstBases.OperatorClickItem(3);
  // Index 3 is the second "PRUEBA / HOST". Entries are looked up by name, so its data come from
  // the first line with that name.
  EXPECT_EQ(f.txtDbName.Text(), "prueba") << "a duplicate name selects the first entry";

  // Keyboard moves select too.
  f.lstBases.SetFocus();
  // Up from index 3 moves to the ORA entry, and that move fills the boxes as a click would.
  f.lstBases.OperatorKey(ui::Key::Up, 0);
  EXPECT_EQ(f.txtServidor.Text(), "#orasrv");
}

TEST_F(Acceso, HintsReadAsEmptyAndTypingReplacesThem) {
  FrmAcceso f;
  f.Load();
  // Empty boxes show their hints as text.
  EXPECT_EQ(f.txtDbName.Text(), "ingrese el nombre de la base de datos");
  EXPECT_EQ(f.txtServidor.Text(), "ingrese el nombre del servidor e instancia");
  // The accessors read a hint as empty.
  EXPECT_EQ(f.TxtDbName(), "");
  EXPECT_EQ(f.TxtServidor(), "");
  // The whole hint is selected, so the first key typed replaces it.
  EXPECT_EQ(f.txtDbName.SelLength(), f.txtDbName.Text().size());

  f.txtDbName.SetFocus();
  // Typing 'P' replaces the selected hint.
  f.txtDbName.OperatorKey('P', 0, 'P');
  EXPECT_EQ(f.txtDbName.Text(), "P");
  EXPECT_EQ(f.TxtDbName(), "P");
  // Emptied again, the box shows its hint again.
  f.SetTxtDbName(QString());
  EXPECT_EQ(f.txtDbName.Text(), "ingrese el nombre de la base de datos");
  EXPECT_EQ(f.TxtDbName(), "");
}

TEST_F(Acceso, EnterMovesAlongTheBoxesToConectar) {
  FrmAcceso f;
  f.Load();
  // The chain starts at the user box.
  f.txtUserId.SetFocus();
  for (ui::Control* siguiente :
       std::vector<ui::Control*>{&f.txtUserPassword, &f.txtDbName, &f.txtServidor, &f.bcAceptar}) {
    // Return, with key code 13, goes to whichever control has focus. The focus moves user,
    // password, database, server, then the Conectar button.
    f.ActiveControl()->OperatorKey(ui::Key::Return, 0, 13);
    EXPECT_EQ(f.ActiveControl(), siguiente) << siguiente->Name().toStdString();
  }
  // Reaching the button by Enter does not press it, so the dialog is not accepted.
  EXPECT_FALSE(f.Aceptar()) << "Enter on the last box only moves the focus";
}

TEST_F(Acceso, ConectarAndCancelarHandValuesBack) {
  // The file already lists the entry that Load selects.
  testutil::writeBytes(Bases(), "PRUEBA / SERVIDOR,PRUEBA,PRUEBA,X,SERVIDOR\r\n");
  FrmAcceso f;
  // The scripted host runs this while ShowModal is in progress: it fills user and password and
  // presses Conectar.
  host.OnModal(QStringLiteral("frmAcceso"), [&](ui::Form&) {
    f.txtUserId.SetText(QStringLiteral("ana"));
    f.txtUserPassword.SetText(QStringLiteral("clave"));
    f.bcAceptar.OperatorClick();
  });
  f.Load();
  f.ShowModal();
  EXPECT_TRUE(f.Aceptar());
  EXPECT_FALSE(f.Visible());
  // The same form object is shown again below, so it must stay loaded.
  EXPECT_TRUE(f.IsLoaded()) << "Conectar hides the form without unloading it";
  // Conectar hands the user box's value to the session global.
  EXPECT_EQ(gUsuarioSesion, "ana");
  // Conectar hands the password box's value to the session global.
  EXPECT_EQ(gClaveSesion, "clave");

  // The same form is shown again. Aceptar must be set again on each show, not kept from the last
  // one.
  host.OnModal(QStringLiteral("frmAcceso"), [&](ui::Form&) { f.bcCancelar.OperatorClick(); });
  f.ShowModal();
  EXPECT_FALSE(f.Aceptar());

  // Closing by the frame reads as Cancelar.
  host.OnModal(QStringLiteral("frmAcceso"), [&](ui::Form& form) { form.OperatorClose(); });
  // The form is shown a third time, and this time closed by its frame.
  f.ShowModal();
  EXPECT_FALSE(f.Aceptar());
}

TEST_F(Acceso, DoubleClickActsAsConectarWithThatEntry) {
  // The double click below targets index 1, the PRUEBA entry and not the first line.
  testutil::writeBytes(Bases(), "A / S,a,a,X,s\r\nPRUEBA / SERVIDOR,PRUEBA,PRUEBA,X,SERVIDOR\r\n");
  FrmAcceso f;
  // A double click on the entry fills the boxes and accepts in one step.
  host.OnModal(QStringLiteral("frmAcceso"), [&](ui::Form&) { f.lstBases.OperatorDblClickItem(1); });
  f.Load();
  f.ShowModal();
  EXPECT_TRUE(f.Aceptar());
  EXPECT_EQ(f.TxtDbName(), "PRUEBA");
  EXPECT_EQ(f.TxtServidor(), "SERVIDOR");
  // Selecting the entry clears the user box, so the session user ends up empty.
  EXPECT_EQ(gUsuarioSesion, "") << "the user box was emptied";
}

TEST_F(Acceso, RegistrationWritesTheEntryAndLeavesTheSessionAlone) {
  AbrirSesion();
  // Puts an ODBC.exe in the program folder for the registration to hand to Lanzar.
  testutil::writeBytes(home.file(QStringLiteral("ODBC.exe")), "x");
  FrmAcceso f;
  QStringList lanzados;
  // Lanzar is replaced so the call is only recorded: file name plus arguments, and nothing is run.
  f.Lanzar = [&](const QString& programa, const QStringList& args) {
    lanzados << QFileInfo(programa).fileName() + QStringLiteral(" ") + args.join(u' ');
    return true;
  };
  f.Load();
  // The padded database name checks that it is trimmed. The port box's "0" is overwritten by the
  // refill.
  f.txtDbName.SetText(QStringLiteral(" prueba "));
  f.txtServidor.SetText(QStringLiteral("servidor:1434"));
  f.txtPuerto.SetText(QStringLiteral("0"));
  f.CmdRegistrar.OperatorClick();

  // No message box at all on success.
  EXPECT_EQ(Mensajes(), QStringList());
  // The entry's name is upper case, while the database field keeps the case typed. The password
  // field is the database name ciphered.
  EXPECT_EQ(testutil::readBytes(Bases()),
            "PRUEBA / SERVIDOR,prueba,prueba," + Cif("prueba") + ",servidor:1434\r\n");
  // Only the owner's read and write bits are set, out of every permission bit.
  EXPECT_EQ(QFile::permissions(Bases()) & kTodos, QFile::ReadOwner | QFile::WriteOwner)
      << "the ciphered passwords are the owner's only";
  // The launched program gets the server as typed, port included, and the trimmed database name.
  EXPECT_EQ(lanzados, QStringList{"ODBC.exe Server=servidor:1434;DB=prueba;"});
  EXPECT_EQ(f.lstBases.All(), QStringList{"PRUEBA / SERVIDOR"});
  // After the refill, the port comes from the selected entry's server field.
  EXPECT_EQ(f.txtPuerto.Text(), "1434") << "the entry's port after the refill";
  // The registration's own connection leaves the session connection open and on PRUEBA.
  EXPECT_EQ(gBaseDatos->gCnn->State(), ado::adStateOpen);
  EXPECT_EQ(gBaseDatos->gDBName, "PRUEBA");

  // The same name again: a message, nothing written, the session still open.
  const QByteArray antes = testutil::readBytes(Bases());
  // Answers the "already exists" box.
  host.QueueAnswer(ui::Mb::OK);
  f.txtDbName.SetText(QStringLiteral("PRUEBA"));
  f.txtServidor.SetText(QStringLiteral("SERVIDOR"));
  f.CmdRegistrar.OperatorClick();
  // The name is compared after upper-casing, so PRUEBA / SERVIDOR is found as already registered.
  EXPECT_EQ(Mensajes().last(), "La conexion que intenta registrar ya existe ");
  EXPECT_EQ(testutil::readBytes(Bases()), antes);
  // No second launch for a refused registration.
  EXPECT_EQ(lanzados.size(), 1);
  // The session is still open after the refused attempt.
  EXPECT_EQ(gBaseDatos->gCnn->State(), ado::adStateOpen);
}

TEST_F(Acceso, RegistrationRefusesWhatItCannotWriteOrReach) {
  // A lower-case entry, used at the end to show that the duplicate check is exact.
  testutil::writeBytes(Bases(), "prueba / servidor,p,p,X,servidor\r\n");
  // A database the file's code page cannot name, which the test connection would reach.
  const auto japonesa =
      tf_test::NuevaBase(home.path(), QStringLiteral("SERVIDOR"), QStringLiteral("日本"));
  ASSERT_TRUE(japonesa->ok());
  FrmAcceso f;
  f.Load();
  const QString kNoCabe =
      "El nombre de la base de datos y el del servidor no pueden llevar caracteres que "
      "BASES.TXT no puede guardar";
  struct Caso {
    const char* base;
    const char* servidor;
    QString mensaje;
  };
  // In order: a comma or quote gives the format message; a database that does not exist gives the
  // connection message with the server in it; names the file's code page cannot hold give kNoCabe.
  // The last case repeats one of these to show that the first refusal left nothing behind.
  const Caso casos[] = {
      {"a,b", "SERVIDOR",
       "El nombre de la base de datos y el del servidor no pueden llevar "
       "comas, comillas ni saltos de línea"},
      {"PRUEBA", "SER\"VIDOR",
       "El nombre de la base de datos y el del servidor no pueden "
       "llevar comas, comillas ni saltos de línea"},
      {"NOEXISTE", "SERVIDOR",
       "NO SE PUDO CONECTAR AL SERVIDOR SERVIDOR VERIFIQUE EL NOMBRE DE USUARIO Y PASSWORD "
       "INGRESADO"},
      {"日本", "SERVIDOR", kNoCabe},
      {"PRUEBA", "サーバ", kNoCabe},
      {"日本", "SERVIDOR", kNoCabe},  // and again: still nothing written
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.base);
    // Each case compares the file with its bytes taken just before that case.
    const QByteArray antes = testutil::readBytes(Bases());
    // One OK per case, for the box that shows its message.
    host.QueueAnswer(ui::Mb::OK);
    f.txtDbName.SetText(QString::fromUtf8(c.base));
    f.txtServidor.SetText(QString::fromUtf8(c.servidor));
    f.CmdRegistrar.OperatorClick();
    EXPECT_EQ(Mensajes().last(), c.mensaje);
    EXPECT_EQ(testutil::readBytes(Bases()), antes);
  }
  // A look-up is exact: the lower-case entry does not stop "PRUEBA / SERVIDOR".
  f.txtDbName.SetText(QStringLiteral("prueba"));
  f.txtServidor.SetText(QStringLiteral("servidor"));
  f.CmdRegistrar.OperatorClick();
  // It is registered and appended after the lower-case entry, and the list is refilled in file
  // order.
  EXPECT_EQ(f.lstBases.All(), (QStringList{"prueba / servidor", "PRUEBA / SERVIDOR"}));
}

TEST_F(Acceso, ConectarRegistersWhenTheFileIsMissing) {
  AbrirSesion();
  FrmAcceso f;
  f.Load();
  // The setters fill the boxes directly, with no file entry to select from.
  f.SetTxtDbName(QStringLiteral("PRUEBA"));
  f.SetTxtServidor(QStringLiteral("SERVIDOR"));
  f.bcAceptar.OperatorClick();
  EXPECT_TRUE(f.Aceptar());
  // With no BASES.TXT, Conectar registers the entry typed before accepting.
  EXPECT_EQ(testutil::readBytes(Bases()),
            "PRUEBA / SERVIDOR,PRUEBA,PRUEBA," + Cif("PRUEBA") + ",SERVIDOR\r\n");
  EXPECT_EQ(gBaseDatos->gCnn->State(), ado::adStateOpen)
      << "the session connection is not closed by the registration";
}

TEST_F(Acceso, RunAndWaitTellsWhetherTheCommandCouldBeStarted) {
  FrmAcceso f;
  struct Caso {
    const char* linea;
    bool corrio;
  };
  // A command that started counts as run whatever its exit status. A missing program or an empty
  // line counts as not started.
  const Caso casos[] = {
      {"true", true},
      {"sh -c \"exit 3\"", true},  // it ran; its exit status is its own matter
      {"/no/existe/programa --x", false},
      {"", false},
  };
  for (const Caso& c : casos) {
    // A preset text that shows whether the call overwrote the error.
    QString error = QStringLiteral("antes");
    EXPECT_EQ(f.EjecutarCmdRegDB(QString::fromLatin1(c.linea), error), c.corrio) << c.linea;
    // On success the error is left untouched; on failure it gets the fixed message.
    EXPECT_EQ(error, c.corrio ? "antes" : "Error al ejecutar el comando") << c.linea;
  }

  // A command of a second: the events go through while it runs, and it has ended on return.
  const QString marca = home.file(QStringLiteral("hecho"));
  // Counts the host's event passes made while the marker file does not exist yet.
  int mientrasCorre = 0;
  // Each event pass while the marker is missing adds one.
  host.onDoEvents = [&] { mientrasCorre += QFile::exists(marca) ? 0 : 1; };
  QString error;
  // The command sleeps a second and then creates the marker.
  EXPECT_TRUE(
      f.EjecutarCmdRegDB(QStringLiteral("sh -c \"sleep 1; touch '%1'\"").arg(marca), error));
  // The marker exists on return, so the call waited for the command to end.
  EXPECT_TRUE(QFile::exists(marca));
  // At least 5 event passes during the second it took shows that events were handled while the
  // call waited.
  EXPECT_GE(mientrasCorre, 5);
  EXPECT_TRUE(error.isEmpty());
}

// A desktop in Spanish: the user's user-dirs.dirs names ~/Escritorio, and nothing in the
// environment names the desktop.
class Atajo : public Acceso {
 protected:
  // Saves the three variables, or their absence, then points HOME and the XDG config folder at the
  // test home. XDG_DESKTOP_DIR is removed so that the desktop can only come from user-dirs.dirs.
  void SetUp() override {
    Acceso::SetUp();
    for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_DESKTOP_DIR"})
      antes_.emplace_back(v,
                          qEnvironmentVariableIsSet(v) ? std::optional(qgetenv(v)) : std::nullopt);
    // The desktop "$HOME/Escritorio" now resolves inside the test home.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.file(QStringLiteral(".config")).toUtf8());
    // Nothing in the environment names the desktop.
    qunsetenv("XDG_DESKTOP_DIR");
    // The desktop folder must exist for the launcher to be written there.
    QDir().mkpath(escritorio());
    // Writes the user-dirs.dirs that names ~/Escritorio as the desktop.
    Escritorio("$HOME/Escritorio");
  }
  void TearDown() override {
    // Puts back each saved value, and unsets those that were not set before.
    for (const auto& [nombre, valor] : antes_) {
      if (valor)
        qputenv(nombre, *valor);
      else
        qunsetenv(nombre);
    }
    Acceso::TearDown();
  }
  // Writes the user's user-dirs.dirs with that desktop.
  void Escritorio(const QByteArray& carpeta) {
    // Creates .config if it is missing.
    QDir().mkpath(home.file(QStringLiteral(".config")));
    // A comment line and a download line come before the desktop line, so the reader has to pick
    // out XDG_DESKTOP_DIR.
    testutil::writeBytes(home.file(QStringLiteral(".config/user-dirs.dirs")),
                         "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Descargas\"\n"
                         "XDG_DESKTOP_DIR=\"" +
                             carpeta + "\"\n");
  }
  // The folder the user-dirs.dirs written in SetUp names.
  QString escritorio() const { return home.file(QStringLiteral("Escritorio")); }
  // The saved environment: each variable with its earlier value, or nullopt.
  std::vector<std::pair<const char*, std::optional<QByteArray>>> antes_;
};

TEST_F(Atajo, WritesAnExecutableLauncherOnceAndReportsFailures) {
  // "$HOME/Escritorio" from user-dirs.dirs is expanded with the HOME set in SetUp.
  EXPECT_EQ(CarpetaEscritorio(), escritorio());
  FrmAcceso f;
  f.Load();
  f.txtServidor.SetText(QStringLiteral("SRV"));
  f.txtDbName.SetText(QStringLiteral("BASE"));
  // One OK for the success message and one for the "already exists" message.
  host.QueueAnswers({ui::Mb::OK, ui::Mb::OK});
  f.CmdLineaComando.OperatorClick();

  // The launcher is named after the application's title.
  const QString ruta =
      escritorio() + QStringLiteral("/") + rt::App::Title() + QStringLiteral(".desktop");
  // The launcher file exists at that path.
  ASSERT_TRUE(QFileInfo::exists(ruta));
  // The launcher is executable.
  EXPECT_TRUE(QFileInfo(ruta).isExecutable());
  const QByteArray texto = testutil::readBytes(ruta);
  // The program path is quoted, followed by one quoted parameter string that carries the server
  // and database from the boxes. Every other parameter is empty.
  const QByteArray exec = "Exec=\"" + ProgramaEjecutable().toUtf8() +
                          "\" \" ; @server=SRV; @dbname=BASE; @usuario=; @Password=; "
                          "@ParametroAdicional=; zeko@ ; @UsuarioLogeado = ; @Caja=;\"\n";
  EXPECT_TRUE(texto.contains(exec)) << texto.toStdString();
  // The file begins with the desktop-entry header.
  EXPECT_TRUE(texto.startsWith("[Desktop Entry]\n"));
  EXPECT_EQ(Mensajes().last(), "Acceso directo creado correctamente en el escritorio.");

  // A second one leaves the file as it is.
  f.txtDbName.SetText(QStringLiteral("OTRA"));
  // Another database, but the launcher file already exists.
  f.CmdLineaComando.OperatorClick();
  EXPECT_EQ(Mensajes().last(), "El acceso directo ya existe.");
  // The existing launcher is not rewritten.
  EXPECT_EQ(testutil::readBytes(ruta), texto);

  // A desktop that cannot be written: the error only, never the success message.
  QFile::remove(ruta);
  // The desktop is now a folder that does not exist.
  Escritorio("$HOME/no/existe");
  host.QueueAnswer(ui::Mb::OK);
  // Clears the earlier boxes, so exactly one message must follow.
  host.ClearCalls();
  f.CmdLineaComando.OperatorClick();
  ASSERT_EQ(Mensajes().size(), 1);
  EXPECT_TRUE(Mensajes().front().startsWith("Se ha producido un error: "));
  // The error box is titled "Error".
  EXPECT_EQ(host.MsgBoxes().front().title, "Error");
}

TEST(Lanzador, QuotesAndEscapesTheArgument) {
  // The argument holds double quotes, a "$", a "%" and a backslash.
  const QString t = TextoLanzador(QStringLiteral("Mi programa"), QStringLiteral("/opt/a b/prog"),
                                  QStringLiteral("x=\"1\"; $HOME 50% c:\\d"));
  // Traced through: each quote becomes \\", "$" becomes \\$, "%" becomes %%, and the backslash
  // becomes four backslashes. The program path is only quoted, with its blank kept.
  EXPECT_TRUE(t.contains(
      QStringLiteral("\nExec=\"/opt/a b/prog\" \"x=\\\\\"1\\\\\"; \\\\$HOME 50%% c:\\\\\\\\d\"\n")))
      << t.toStdString();
  // The name line carries the given name as it stands.
  EXPECT_TRUE(t.contains(QStringLiteral("\nName=Mi programa\n")));
}

}  // namespace
