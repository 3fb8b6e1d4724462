/*
 * Builds and runs the connection dialog. The constructor lays out the controls and wires each
 * event to a member. Form_Load resets the look-up state and fills the list from the bases file.
 * Picking an entry in the list copies it into the boxes. Hints live in the boxes' own text, so
 * Valor, MensajeInicial and TextoCambiado must agree on them. Registrar checks the names, refuses
 * duplicates, tests a connection, appends the entry, starts the registration program and refills
 * the list; the DialogoAcceso setters load the form before writing to it.
 */
#include "app/frmacceso.h"

#include <QProcess>
#include <vector>

#include "app/atajo.h"
#include "app/bases.h"
#include "app/errores.h"
#include "app/parametros.h"
#include "app/servicios.h"
#include "data/db_dll.h"
#include "data/sesion.h"
#include "platform/ado/connection.h"
#include "platform/maker/funciones.h"
#include "platform/runtime/app.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/strings.h"
#include "platform/ui/host.h"

const QString FrmAcceso::kDireccionWeb = QStringLiteral("https://example.com/transferencias");

namespace {

// These texts are both the grey placeholders and what Valor compares against, so changing one
// changes which box text counts as empty.
const QString kHintUsuario = QStringLiteral("Ingrese el usuario");
const QString kHintBase = QStringLiteral("ingrese el nombre de la base de datos");
const QString kHintServidor = QStringLiteral("ingrese el nombre del servidor e instancia");

// The colour of a hint, and of what the operator types.
constexpr ui::Color kColorHint = ui::Rgb(128, 128, 128);
constexpr ui::Color kColorTexto = ui::kSysWindowText;

// The plain OK box with the information icon used for the dialog's notices.
constexpr int kAtencion = ui::Mb::OKOnly | ui::Mb::Information;

// Errors the registration passes over: closing a closed connection, and the server-start
// notices of a local server.
bool SeIgnoraEnRegistro(long numero) {
  // The hexadecimal code is cast through int32_t so it equals the negative number it arrives as in
  // a long.
  return numero == rt::kErrObjectClosed || numero == 1056 || numero == 440 || numero == 20480 ||
         numero == static_cast<long>(static_cast<int32_t>(0x80070420u));
}

// Adds a label with a fixed height of 255 and returns the reference Add gives, so the constructor
// can bind its member to it.
ui::Label& Etiqueta(ui::Form& f, const char* name, const QString& caption, int left, int top,
                    int width) {
  auto& l = f.Add<ui::Label>(QString::fromLatin1(name));
  l.SetCaption(caption);
  l.Move(left, top, width, 255);
  return l;
}

}  // namespace

FrmAcceso::FrmAcceso()
    : ui::Form(QStringLiteral("frmAcceso")),
      lblAutenticacion(Etiqueta(*this, "Label6", QStringLiteral("AUTENTICACION"), 240, 180, 2400)),
      lblUsuario(Etiqueta(*this, "Label1", QStringLiteral("Usuario"), 240, 600, 1320)),
      lblContrasena(Etiqueta(*this, "Label2", QStringLiteral("Contraseña"), 240, 1020, 1320)),
      lblBaseDatos(Etiqueta(*this, "Label3", QStringLiteral("Base de datos"), 240, 1440, 1320)),
      lblServidor(Etiqueta(*this, "Label4", QStringLiteral("Servidor"), 240, 1860, 1320)),
      lblPlataforma(Etiqueta(*this, "Label5", QStringLiteral("Plataforma"), 240, 2280, 1320)),
      lblConexiones(
          Etiqueta(*this, "Label7", QStringLiteral("Conexiones registradas"), 5280, 180, 2640)),
      Label8(Etiqueta(*this, "Label8", kDireccionWeb, 240, 3540, 3600)),
      txtUserId(Add<ui::TextBox>(QStringLiteral("TxtUserId"))),
      txtUserPassword(Add<ui::TextBox>(QStringLiteral("TxtUserPassword"))),
      txtDbName(Add<ui::TextBox>(QStringLiteral("TxtDbName"))),
      txtServidor(Add<ui::TextBox>(QStringLiteral("TxtServidor"))),
      txtPuerto(Add<ui::TextBox>(QStringLiteral("TxtPuerto"))),
      cboPlataformaDB(Add<ui::ComboBox>(QStringLiteral("CboPlataformaDB"))),
      lstBases(Add<ui::ListBox>(QStringLiteral("lstBases"))),
      bcAceptar(Add<ui::CommandButton>(QStringLiteral("bcAceptar"))),
      bcCancelar(Add<ui::CommandButton>(QStringLiteral("bcCancelar"))),
      CmdRegistrar(Add<ui::CommandButton>(QStringLiteral("CmdRegistrar"))),
      CmdLineaComando(Add<ui::CommandButton>(QStringLiteral("CmdLineaComando"))) {
  SetCaption(QStringLiteral("Control de Acceso"));
  SetBorderStyle(3);
  Move(0, 0, 8280, 4380);

  ui::Font negrita;
  negrita.Bold = true;
  lblAutenticacion.SetFont(negrita);
  lblConexiones.SetFont(negrita);
  Label8.SetForeColor(ui::Rgb(0, 0, 192));
  ui::Font enlace;
  enlace.Underline = true;
  Label8.SetFont(enlace);

  txtUserId.Move(1680, 570, 3360, 315);
  txtUserId.SetToolTipText(QStringLiteral("Ingrese el nombre de usuario"));
  txtUserPassword.Move(1680, 990, 3360, 315);
  txtUserPassword.SetPasswordChar(QLatin1Char('*'));
  txtUserPassword.SetToolTipText(QStringLiteral("Ingrese la contraseña"));
  txtDbName.Move(1680, 1410, 3360, 315);
  txtDbName.SetToolTipText(kHintBase);
  txtServidor.Move(1680, 1830, 2520, 315);
  txtServidor.SetToolTipText(kHintServidor);
  txtPuerto.Move(4260, 1830, 780, 315);
  txtPuerto.SetText(QStringLiteral("1433"));
  txtPuerto.SetToolTipText(QStringLiteral("Ingrese el Puerto "));
  cboPlataformaDB.Move(1680, 2250, 3360, 315);
  cboPlataformaDB.SetStyle(2);
  cboPlataformaDB.AddItem(QStringLiteral("SQL Server"));
  cboPlataformaDB.AddItem(QStringLiteral("ORACLE"));
  cboPlataformaDB.SetListIndex(0);
  lstBases.Move(5280, 510, 2640, 2055);

  bcAceptar.SetCaption(QStringLiteral("Conectar"));
  bcAceptar.Move(240, 2880, 1500, 420);
  bcCancelar.SetCaption(QStringLiteral("Cancelar"));
  bcCancelar.Move(1860, 2880, 1500, 420);
  CmdRegistrar.SetCaption(QStringLiteral("Registrar"));
  CmdRegistrar.Move(3480, 2880, 1560, 420);
  CmdLineaComando.SetCaption(QStringLiteral("Crear Acceso Directo"));
  CmdLineaComando.Move(5280, 2880, 2640, 420);

  // Tab order follows this list, 0 for txtUserId up to 10 for lstBases, so the list is reached
  // last.
  int orden = 0;
  for (ui::Control* c : std::vector<ui::Control*>{
           &txtUserId, &txtUserPassword, &txtDbName, &txtServidor, &txtPuerto, &cboPlataformaDB,
           &bcAceptar, &bcCancelar, &CmdRegistrar, &CmdLineaComando, &lstBases})
    c->SetTabIndex(orden++);

  // The default launcher; Registrar treats a missing Lanzar, or one returning false, as a program
  // that was not found.
  Lanzar = [](const QString& programa, const QStringList& argumentos) {
    return QProcess::startDetached(programa, argumentos);
  };

  OnLoad = [this] { Form_Load(); };
  // A new form is not accepted; closing by the frame therefore reads as "Cancelar".
  OnUnload = [this](int&) { aceptar_ = false; };

  txtUserId.OnGotFocus = [this] { MensajeInicial(txtUserId); };
  // Unlike the other boxes, emptying the user box doesn't bring its hint back here; it only
  // recolours text that isn't the hint.
  txtUserId.OnChange = [this] {
    if (txtUserId.Text() != kHintUsuario) txtUserId.SetForeColor(kColorTexto);
  };
  txtDbName.OnChange = [this] { TextoCambiado(txtDbName); };
  txtServidor.OnChange = [this] { TextoCambiado(txtServidor); };
  txtUserPassword.OnChange = [this] { TextoCambiado(txtUserPassword); };

  // Enter moves through user, password, database and server, then to Conectar; the port box and
  // the list have no such handler.
  txtUserId.OnKeyPress = [this](int& k) { SiguienteCaja(txtUserPassword, k); };
  txtUserPassword.OnKeyPress = [this](int& k) { SiguienteCaja(txtDbName, k); };
  txtDbName.OnKeyPress = [this](int& k) { SiguienteCaja(txtServidor, k); };
  txtServidor.OnKeyPress = [this](int& k) { SiguienteCaja(bcAceptar, k); };

  lstBases.OnClick = [this] { AsignarDatosBase(); };
  // Any key pressed on the list copies the entry named by its current text into the boxes.
  lstBases.OnKeyDown = [this](int&, int) { AsignarDatosBase(); };
  // A double-click copies the entry and connects at once, as if Conectar were pressed.
  lstBases.OnDblClick = [this] {
    AsignarDatosBase();
    bcAceptar_Click();
  };
  bcAceptar.OnClick = [this] { bcAceptar_Click(); };
  bcCancelar.OnClick = [this] { bcCancelar_Click(); };
  CmdRegistrar.OnClick = [this] { Registrar(); };
  CmdLineaComando.OnClick = [this] { CmdLineaComando_Click(); };
  Label8.OnClick = [this] { Label8_Click(); };
}

// ---- DialogoAcceso ----------------------------------------------------------------------------

void FrmAcceso::Load() {
  ui::Form::Load();
}

void FrmAcceso::Unload() {
  ui::Form::Unload();
}

void FrmAcceso::Hide() {
  ui::Form::Hide();
}

void FrmAcceso::ShowModal() {
  ui::Form::Show(1);
}

// The setters call this first, so a caller can fill the boxes before showing the dialog; IsLoaded
// keeps Load from running twice here.
void FrmAcceso::AsegurarCargado() {
  if (!IsLoaded()) ui::Form::Load();
}

QString FrmAcceso::TxtDbName() const {
  return Valor(txtDbName);
}
void FrmAcceso::SetTxtDbName(const QString& text) {
  AsegurarCargado();
  txtDbName.SetText(text);
}
QString FrmAcceso::TxtServidor() const {
  return Valor(txtServidor);
}
void FrmAcceso::SetTxtServidor(const QString& text) {
  AsegurarCargado();
  txtServidor.SetText(text);
}
void FrmAcceso::SetTxtUserId(const QString& text) {
  AsegurarCargado();
  txtUserId.SetText(text);
}
void FrmAcceso::SetTxtUserPassword(const QString& text) {
  AsegurarCargado();
  txtUserPassword.SetText(text);
}
// Index 0 is SQL Server and 1 is ORACLE, in the order the constructor adds them.
int FrmAcceso::CboPlataformaDB() const {
  return cboPlataformaDB.ListIndex();
}
void FrmAcceso::SetCboPlataformaDB(int listIndex) {
  AsegurarCargado();
  cboPlataformaDB.SetListIndex(listIndex);
}

// Matched by address, so only these three boxes have hints; the password and port boxes get an
// empty hint.
QString FrmAcceso::Hint(const ui::TextBox& box) const {
  if (&box == &txtUserId) return kHintUsuario;
  if (&box == &txtDbName) return kHintBase;
  if (&box == &txtServidor) return kHintServidor;
  return {};
}

// An empty hint never matches, so the password and port boxes always hand on their text as it
// stands.
QString FrmAcceso::Valor(const ui::TextBox& box) const {
  const QString hint = Hint(box);
  if (!hint.isEmpty() && box.Text() == hint) return {};
  return box.Text();
}

// ---- Load, list and look-up -------------------------------------------------------------------

void FrmAcceso::Form_Load() {
  // Clears what earlier look-ups left, since DatosBase only overwrites these fields when it finds
  // a match.
  aceptar_ = false;
  servidorHallado_.clear();
  baseHallada_.clear();
  puerto_.clear();
  rutaBases_ = RutaBases();
  const ui::Host& host = ui::CurrentHost();
  // Centres the form: with a screen 15360 wide and the form 8280 wide, the left edge is (15360 -
  // 8280) / 2 = 3540.
  Move((host.ScreenWidth() - Width()) / 2, (host.ScreenHeight() - Height()) / 2, Width(), Height());
  llenarlist();
  // Hints are applied after the list is filled; a box already holding real text keeps it.
  MensajeInicial(txtUserId);
  MensajeInicial(txtUserPassword);
  MensajeInicial(txtDbName);
  MensajeInicial(txtServidor);
}

void FrmAcceso::llenarlist() {
  std::vector<EntradaBase> entradas;
  // Errors from any step go to the handler, which returns the operator's answer from
  // MostrarErrorOperador to RunSteps.
  rt::RunSteps({
                   [&] { lstBases.Clear(); },
                   [&] { entradas = LeerBases(rutaBases_); },
                   [&] {
                     for (const EntradaBase& e : entradas) {
                       // Entries whose name is blank after trimming are not listed.
                       if (!rt::Trim(e.Nombre).isEmpty()) lstBases.AddItem(e.Nombre);
                     }
                   },
                   [&] {
                     // Selects the first entry only when there is one; an empty file leaves the
                     // list with no selection.
                     if (lstBases.ListCount() > 0) lstBases.SetListIndex(0);
                   },
               },
               [](const rt::Error& e) {
                 return MostrarErrorOperador(e, std::nullopt, QStringLiteral("FormLoad"));
               });
}

// With no file it returns at once and leaves servidorHallado_ and baseHallada_ untouched. Names
// are compared trimmed and the first match wins; with no match both fields keep their previous
// values. Errors are stored in Err and shown to the operator, not thrown to the caller.
void FrmAcceso::DatosBase(const QString& entrada) {
  if (!ExisteArchivo(rutaBases_)) return;
  try {
    const QString buscado = rt::Trim(entrada);
    for (const EntradaBase& e : LeerBases(rutaBases_)) {
      if (rt::Trim(e.Nombre) == buscado) {
        servidorHallado_ = e.Servidor;
        baseHallada_ = e.Base;
        // The password field is deciphered but never shown.
        maker::gFunciones().Descifrar(e.Clave);
        break;
      }
    }
  } catch (const rt::Error& e) {
    rt::Err().Set(e);
    MostrarErrorOperador(e, std::nullopt, QStringLiteral("DatosBase"));
  }
}

// A stored server "srv1\SQL:1450" gives port "1450" and server "SRV1\SQL". Without a colon the
// server is shown as stored, and the port box gets whatever puerto_ already held. User and
// password are always cleared.
void FrmAcceso::AsignarDatosBase() {
  DatosBase(rt::Trim(lstBases.Text()));
  QString servidor = servidorHallado_;
  const int dos = servidor.indexOf(QLatin1Char(':'));
  if (dos >= 0) {
    puerto_ = servidor.mid(dos + 1);
    servidor = rt::UCase(rt::Trim(servidor.left(dos)));
  }
  txtServidor.SetText(servidor);
  txtUserId.SetText(QString());
  txtUserPassword.SetText(QString());
  txtDbName.SetText(baseHallada_);
  txtPuerto.SetText(puerto_);
}

// ---- Hints and keys ---------------------------------------------------------------------------

void FrmAcceso::MensajeInicial(ui::TextBox& box) {
  const QString hint = Hint(box);
  if (!rt::Trim(box.Text()).isEmpty() && box.Text() != hint) return;
  box.SetText(hint);
  if (!hint.isEmpty()) box.SetForeColor(kColorHint);
  box.SetSelStart(0);
  box.SetSelLength(rt::Trim(box.Text()).size());
}

// Restores the hint when a box is emptied, then uses the typed-text colour for anything but the
// hint; boxes without a hint are always recoloured.
void FrmAcceso::TextoCambiado(ui::TextBox& box) {
  MensajeInicial(box);
  if (box.Text() != Hint(box) || Hint(box).isEmpty()) box.SetForeColor(kColorTexto);
}

// Only Enter acts here; zeroing KeyAscii keeps the key from reaching the box before focus moves.
void FrmAcceso::SiguienteCaja(ui::Control& siguiente, int& KeyAscii) {
  if (KeyAscii != ui::Key::Return) return;
  KeyAscii = 0;
  siguiente.SetFocus();
}

// ---- Buttons ----------------------------------------------------------------------------------

void FrmAcceso::bcAceptar_Click() {
  // The user goes through Valor, so a box still showing its hint gives ""; the password has no
  // hint and is taken as typed.
  gUsuarioSesion = Valor(txtUserId);
  gClaveSesion = txtUserPassword.Text();
  // Set before RegistrarBases, and Registrar never changes it, so the answer stays accepted
  // whatever the registration does.
  aceptar_ = true;
  RegistrarBases();
  Hide();
}

void FrmAcceso::bcCancelar_Click() {
  aceptar_ = false;
  Hide();
}

void FrmAcceso::RegistrarBases() {
  // Only when the bases file doesn't exist yet: the first connection is registered here, and later
  // entries need the Registrar button.
  if (!ExisteArchivo(rutaBases_)) Registrar();
}

void FrmAcceso::Label8_Click() {
  AbrirDocumento(kDireccionWeb, rt::Variant(true));
}

bool FrmAcceso::ExisteBaseDeDatos(const QString& servidor, const QString& base,
                                  const QString& login, const QString& clave,
                                  const QString& proveedor) {
  // A connection of its own: the session's connection is never closed or re-pointed here.
  ado::Connection prueba;
  const QString cadena = QStringLiteral("PROVIDER=") + proveedor + QStringLiteral(";Server=") +
                         servidor + QStringLiteral(";Database =") + base + QStringLiteral(";UId=") +
                         login + QStringLiteral(";Pwd=") + clave + QStringLiteral(";");
  bool abierta = false;
  // Any failure to open is swallowed and gives false; Close is tried only on a connection that
  // opened, and its failure is ignored too.
  rt::Try([&] {
    prueba.Open(cadena, QString(), QString());
    abierta = true;
  });
  if (abierta) rt::Try([&] { prueba.Close(); });
  return abierta;
}

void FrmAcceso::Registrar() {
  const QString base = rt::Trim(Valor(txtDbName));
  const QString servidorEscrito = rt::Trim(Valor(txtServidor));
  // The file is written unquoted: a name that would break its fields is refused.
  if (!TextoValidoParaBases(base) || !TextoValidoParaBases(servidorEscrito)) {
    ui::MsgBox(QStringLiteral("El nombre de la base de datos y el del servidor no pueden llevar "
                              "comas, comillas ni saltos de línea"),
               kAtencion, QStringLiteral("Atencion"));
    return;
  }
  // Nor characters its code page lacks: they would be written as "?".
  if (!TextoRepresentableEnBases(base) || !TextoRepresentableEnBases(servidorEscrito)) {
    ui::MsgBox(QStringLiteral("El nombre de la base de datos y el del servidor no pueden llevar "
                              "caracteres que BASES.TXT no puede guardar"),
               kAtencion, QStringLiteral("Atencion"));
    return;
  }

  // The steps run in order until one sets detener; the loop below decides where an error leads.
  QString nombre;
  QString servidor;
  bool detener = false;
  const std::vector<std::function<void()>> pasos = {
      // 1. The entry name.
      [&] { nombre = NombreEntradaBase(Valor(txtDbName), Valor(txtServidor)); },
      // 2. An entry of that name with a server exists already.
      [&] {
        servidorHallado_.clear();
        DatosBase(nombre);
        // Only an entry with a non-blank server counts as a duplicate; servidorHallado_ was
        // cleared just before, so a value left by an earlier look-up can't trigger it.
        if (!rt::Trim(servidorHallado_).isEmpty()) {
          ui::MsgBox(QStringLiteral("La conexion que intenta registrar ya existe "), kAtencion,
                     QStringLiteral("Atencion"));
          detener = true;
        }
      },
      // 3. Remember the port (a box that holds no number counts as 0).
      [&] {
        // An error raised by the conversion is ignored and valor stays default-constructed. A
        // result of 0 gives "1433"; 1450 gives "1450", trimmed from the text Str produces.
        rt::Currency valor;
        rt::Try([&] { valor = maker::gFunciones().ValorMoneda(txtPuerto.Text()); });
        const double numero = valor.ToDouble();
        puerto_ = numero == 0 ? QStringLiteral("1433") : rt::Trim(rt::Str(numero));
      },
      // 4. Trim the boxes in place.
      [&] {
        txtServidor.SetText(rt::Trim(txtServidor.Text()));
        txtUserId.SetText(rt::Trim(txtUserId.Text()));
        txtUserPassword.SetText(rt::Trim(txtUserPassword.Text()));
        txtDbName.SetText(rt::Trim(txtDbName.Text()));
        // Read only after trimming, so servidor holds the trimmed name, or "" when the box shows
        // its hint.
        servidor = Valor(txtServidor);
      },
      // 5.-8. Test the connection, then append the entry.
      [&] {
        const QString db = Valor(txtDbName);
        const QString mayus = rt::UCase(db);
        // The connection names the host without the port, as the start-up connects.
        QString texto = servidor;
        const QString host = ExtraerServidor(texto);
        // The first try uses the upper-cased database name as database, login and password; the
        // typed user is tried only when that fails.
        bool conecta = ExisteBaseDeDatos(host, mayus, mayus, mayus, QStringLiteral("SQLOLEDB"));
        if (!conecta) {
          // The typed login, on a data-access object of its own that asks nothing.
          DB_Dll prueba;
          prueba.gServidor = host;
          prueba.gUsuario = Valor(txtUserId);
          prueba.gUserPassWord = txtUserPassword.Text();
          prueba.gDBName = db;
          // Whether it opened is read from gOpenFlag, and a connection that opened is closed again
          // at once.
          prueba.OpenServerADODB(false, 3, QString(), false, false);
          conecta = prueba.gOpenFlag;
          if (conecta) rt::Try([&] { prueba.gCnn->Close(); });
        }
        if (!conecta) {
          ui::MsgBox(QStringLiteral("NO SE PUDO CONECTAR AL SERVIDOR ") + servidor +
                         QStringLiteral(" VERIFIQUE EL NOMBRE DE USUARIO Y PASSWORD INGRESADO"),
                     kAtencion, QStringLiteral("AVISO AL OPERADOR"));
          detener = true;
          return;
        }
        // The database name is written as base, login and password alike; the server is stored as
        // typed, with any port still on it.
        RegistrarBaseEnArchivo(nombre, db, db, db, servidor, false);
      },
      // 9. The registration program, with the database just registered.
      [&] {
        const QString programa =
            maker::gFunciones().AgregarBarra(rt::App::Path()) + QStringLiteral("ODBC.exe");
        // When the program is not beside the executable, this step ends quietly and the list is
        // still refilled.
        if (!ExisteArchivo(programa)) return;
        const QString argumento = QStringLiteral("Server=") + servidor + QStringLiteral(";DB=") +
                                  Valor(txtDbName) + QStringLiteral(";");
        // A launcher that is absent or fails to start raises file-not-found, which the loop
        // handles like any other error.
        if (!Lanzar || !Lanzar(programa, {argumento}))
          rt::Raise(rt::kErrFileNotFound, QStringLiteral("File not found: ") + programa);
      },
      // 10. Refill the list.
      [&] { llenarlist(); },
  };
  // The index of the registration-program step, where an early error jumps to.
  constexpr size_t kPrograma = 5;  // step 9 above

  size_t i = 0;
  // A step that sets detener stops the loop at once and skips the program and the refill.
  while (i < pasos.size() && !detener) {
    try {
      pasos[i]();
      ++i;
    } catch (const rt::Error& e) {
      rt::Err().Set(e);
      // Ignored errors fall through to the next step. Any other error is shown, and one raised
      // before the program step jumps to it. An error at index 1 skips the duplicate check's
      // followers, the test and the append, but still runs the program and refills the list. An
      // error at index 5 or later just moves on.
      if (!SeIgnoraEnRegistro(e.Number())) {
        ui::MsgBox(QStringLiteral("SQL Server start failed.  ") + QChar(13) +
                       QStringLiteral("SQL-DMO error:  ") + rt::Str(double(e.Number())) +
                       QStringLiteral(" ") + e.Description(),
                   ui::Mb::OKOnly, QString());
        if (i < kPrograma) {
          i = kPrograma;
          continue;
        }
      }
      ++i;
    }
  }
}

bool FrmAcceso::EjecutarCmdRegDB(const QString& CmdLine, QString& Error) {
  auto fallo = [&Error] {
    Error = QStringLiteral("Error al ejecutar el comando");
    return false;
  };
  // Splits with shell-style quoting; an empty or blank line yields no program and fails.
  QStringList partes = QProcess::splitCommand(CmdLine);
  if (partes.isEmpty()) return fallo();
  QProcess proceso;
  proceso.setProgram(partes.takeFirst());
  proceso.setArguments(partes);
  // All three standard streams go to the null device, so the child never waits for input and its
  // output is discarded.
  proceso.setStandardInputFile(QProcess::nullDevice());
  proceso.setStandardOutputFile(QProcess::nullDevice());
  proceso.setStandardErrorFile(QProcess::nullDevice());
  proceso.start();
  // Waits without limit for the start; the exit status is never read, so any run that started
  // counts as success.
  if (!proceso.waitForStarted(-1)) return fallo();
  // Short waits with the events let through between them: the window keeps answering.
  while (proceso.state() != QProcess::NotRunning && !proceso.waitForFinished(50)) ui::DoEvents();
  return true;
}

void FrmAcceso::CmdLineaComando_Click() {
  try {
    // The shortcut is named after the application title, or after the executable when the title is
    // blank.
    QString nombre = rt::Trim(rt::App::Title());
    if (nombre.isEmpty()) nombre = rt::App::EXEName();
    const QString argumentos =
        ArgumentosAccesoDirecto(Valor(txtServidor), Valor(txtDbName), Valor(txtUserId));
    // False from CrearLanzador means a shortcut of that name already exists, and nothing is
    // written.
    if (!CrearLanzador(CarpetaEscritorio(), nombre, ProgramaEjecutable(), argumentos)) {
      ui::MsgBox(QStringLiteral("El acceso directo ya existe."), kAtencion,
                 QStringLiteral("Acceso Directo"));
      return;
    }
  } catch (const rt::Error& e) {
    rt::Err().Set(e);
    // A shortcut that failed is never followed by the success message.
    ui::MsgBox(QStringLiteral("Se ha producido un error: ") + e.Description(),
               ui::Mb::OKOnly | ui::Mb::Critical, QStringLiteral("Error"));
    return;
  }
  ui::MsgBox(QStringLiteral("Acceso directo creado correctamente en el escritorio."), kAtencion,
             QStringLiteral("Acceso Directo"));
}
