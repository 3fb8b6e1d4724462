// Building the connection string, opening and re-opening the connection, the connection
// dialog and the Access path.

#include <algorithm>

#include "data/db_dll.h"
#include "data/pasos.h"
#include "data/sesion.h"
#include "platform/ado/provider.h"
#include "platform/runtime/app.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/strings.h"
#include "platform/ui/host.h"

namespace {

// The Oracle provider: ArmarCadenaConexion uses it when gServidor holds "#", and the dialog uses
// it when a platform other than index 0 is picked.
const QString kOracleProvider = QStringLiteral("OraOLEDB.Oracle.1");
const QChar kCR = QChar(13);
const QString kCRLF = QStringLiteral("\r\n");

bool Contiene(const QString& s, const QString& find) {
  // InStr gives a 1-based position or 0, so any value above 0 means the text occurs somewhere in
  // s, ignoring case.
  return rt::InStr(s, find, rt::Compare::Text) > 0;
}

// A Variant flag: True only when it reads as True (Empty, Null and text that is no Boolean are
// False).
bool EsVerdadero(const rt::Variant& v) {
  bool b = false;
  // A conversion that raises is swallowed by rt::Try, leaving b false.
  if (!v.IsEmpty() && !v.IsNull()) rt::Try([&] { b = v.ToBool(); });
  return b;
}

}  // namespace

QString DB_Dll::ArmarCadenaConexion() const {
  // A "#" anywhere in gServidor selects the Oracle form. That form takes gDBName as its data
  // source and leaves gServidor out, so the marker never reaches the provider. The SQL Server form
  // appends gExtended after its final ";" as extra keys.
  if (Contiene(gServidor, QStringLiteral("#"))) {
    return QStringLiteral("Provider=") + kOracleProvider + QStringLiteral(";Data Source=") +
           gDBName + QStringLiteral(";User Id=") + gUsuario + QStringLiteral(";Password=") +
           gUserPassWord + QStringLiteral(";");
  }
  return QStringLiteral("PROVIDER=") + pSQLOLEDB() + QStringLiteral(";Server=") + gServidor +
         QStringLiteral(";Database =") + gDBName + QStringLiteral(";UId=") + gUsuario +
         QStringLiteral(";Pwd=") + gUserPassWord + QStringLiteral(";") + gExtended;
}

bool DB_Dll::EsCadenaOracle(const QString& connectionString) {
  const auto keys = ado::ParseConnectionString(connectionString);
  const auto it = keys.find(QStringLiteral("PROVIDER"));
  // Only the Provider value is searched for ORACLE, so a SQLOLEDB string whose database or server
  // is called ORACLE does not count.
  return it != keys.end() && Contiene(it->second, QStringLiteral("ORACLE"));
}

// Asks for server and database in the connection dialog. Returns gOpenFlag: False when the
// operator cancelled (or no dialog is installed).
bool DB_Dll::ProtocoloDialogo() {
  DialogoAcceso* dlg = frmAcceso();
  // No dialog is installed: this is treated like a cancel.
  if (!dlg) {
    gOpenFlag = false;
    return false;
  }
  dlg->Load();
  dlg->SetTxtDbName(gDBName);
  dlg->SetTxtServidor(gServidor);
  dlg->SetTxtUserId(gUsuarioSesion);
  dlg->SetTxtUserPassword(gClaveSesion);
  // The platform box starts at index 0 on each call, whatever gProveedor held before.
  dlg->SetCboPlataformaDB(0);
  dlg->ShowModal();
  if (dlg->Aceptar()) {
    gOpenFlag = true;
    gDBName = dlg->TxtDbName();
    gServidor = dlg->TxtServidor();
    // The database login and its password are the database name; the user boxes carry the
    // application user, which the dialog hands to the session itself.
    gUsuario = dlg->TxtDbName();
    gUserPassWord = dlg->TxtDbName();
    if (dlg->CboPlataformaDB() > 0) {
      gProveedor = kOracleProvider;
      // Prefixing "#" only when it is missing keeps repeated dialogs from stacking markers: "ORCL"
      // becomes "#ORCL", and "#ORCL" stays as it is.
      if (!Contiene(gServidor, QStringLiteral("#"))) gServidor = QStringLiteral("#") + gServidor;
    } else {
      gProveedor = pSQLOLEDB();
    }
  } else {
    gOpenFlag = false;
  }
  // Unload runs after both an accept and a cancel.
  dlg->Unload();
  return gOpenFlag;
}

QString DB_Dll::TextoFallaConexion(const ado::Error& e) const {
  // The hints use the session instance's server and user, even when this is called on another
  // instance.
  DB_Dll& sesion = *gBaseDatos;
  return QStringLiteral(" Estado de Sql: ") + e.SQLState + kCR +
         QStringLiteral("Numero de Error: ") + QString::number(e.Number) + kCR +
         QStringLiteral("Descripcion: ") + e.Description + kCR + QStringLiteral("Codigo Nativo: ") +
         QString::number(e.NativeError) + kCR + kCRLF + QStringLiteral("Nombre de Proceso: ") +
         rt::App::EXEName() + kCR + kCRLF + kCRLF +
         QStringLiteral("1. Verifique el Usuario, contraseña y base de datos") + kCRLF +
         QStringLiteral(
             "2. Verifique el nombre del servidor, quizas necesite agregarle el nombre "
             "de la instancia, por ejemplo : ") +
         sesion.gServidor + QStringLiteral("\\Zekovar") + kCRLF +
         QStringLiteral("3. Verifique si el inicio de sesion para el usuario ") + sesion.gUsuario +
         QStringLiteral(" existe") + kCRLF + kCRLF + kCRLF +
         QStringLiteral(" - Desea Intentarlo Nuevamente??? ");
}

void DB_Dll::OpenServerADODB(bool PideParametrosSQL, long lCursor, const QString& ConnString,
                             bool ValidaAdmin, bool MuestraError) {
  // Starts true; only the failure paths and a cancelled dialog set it false.
  gOpenFlag = true;
  bool cerradoUnaVez = false;
  bool salir = false;
  bool existeUsuarios = false;
  // Index of the cursor-location step. A retry after a new dialog resumes here, skipping the
  // provider, string and dialog steps, since the string is already rebuilt.
  constexpr int kPasoAbrir = 3;

  // CorrerPasos runs these in order. salir stops the run after the current step, and alFallar's
  // return picks the step to run after a failure, with -1 ending the run.
  const std::vector<std::function<void()>> pasos = {
      // 0
      [&] {
        if (gProveedor.isEmpty()) gProveedor = pSQLOLEDB();
      },
      // 1
      [&] { gConnString = rt::Trim(ConnString).isEmpty() ? ArmarCadenaConexion() : ConnString; },
      // 2
      [&] {
        // Without PideParametrosSQL the string from step 1 stands.
        if (!PideParametrosSQL) return;
        if (!ProtocoloDialogo()) {
          salir = true;
          return;
        }
        // An accepted dialog replaces even a non-blank ConnString with the string built from its
        // values.
        gConnString = ArmarCadenaConexion();
      },
      // 3 (kPasoAbrir)
      [&] { Enlace().CursorLocation(int(lCursor)); },
      // 4
      [&] { Enlace().Open(gConnString, QString(), QString()); },
      // 5: the administrator check
      [&] {
        // Without ValidaAdmin the caller counts as administrator, and steps 6 to 8 never run.
        if (!ValidaAdmin) {
          gEsAdmin = true;
          salir = true;  // done
        } else if (rt::Trim(gDBName).isEmpty()) {
          salir = true;  // gEsAdmin keeps its value
        }
      },
      // 6
      [&] { Enlace().DefaultDatabase(gDBName); },
      // 7
      [&] {
        // The table is looked up through the session instance gBaseDatos, not through this one.
        existeUsuarios = gBaseDatos->ExisteTablaDB(QStringLiteral("TA_USUARIOS"));
        if (!existeUsuarios) salir = true;
      },
      // 8
      [&] {
        // With MuestraError false the user is counted as administrator without reading the table.
        if (!MuestraError) {
          gEsAdmin = true;
          return;
        }
        // Reads the Administrador column of the ta_usuarios row whose nombre is gUsuarioSesion, as
        // text (type 8), trimmed, with errors not ignored.
        const QString valor = DatosTabla(QStringLiteral("ta_usuarios"), gUsuarioSesion,
                                         QStringLiteral("Administrador"), QStringLiteral("nombre"),
                                         8, QString(), true, false);
        // Only a value reading as 1 grants the role: "1" gives true, while "" or "0" gives false.
        gEsAdmin = rt::Val(valor) == 1;
      },
  };

  auto alFallar = [&](const rt::Error& e, int failing) -> int {
    ado::Errors& errores = Enlace().Errors();
    const bool listaVacia = errores.Count() == 0;
    // An "object already open" error gets one close and a retry of the same step. cerradoUnaVez
    // stops a second one, and it applies only when errors are not shown or the provider list is
    // empty.
    if (e.Number() == rt::kErrObjectOpen && !cerradoUnaVez && (!MuestraError || listaVacia)) {
      rt::Try([&] { Enlace().Close(); });
      cerradoUnaVez = true;
      return failing;
    }
    if (!MuestraError) {
      gOpenFlag = false;
      return -1;
    }
    if (!listaVacia) {
      // 4 + 16 asks Yes/No with the critical icon; 6 is Yes, so any other answer ends with
      // gOpenFlag false.
      const int answer = ui::MsgBox(TextoFallaConexion(errores.Item(0)), 4 + 16,
                                    QStringLiteral(" Error de Conexion a Base de Datos"));
      if (answer != 6) {
        gOpenFlag = false;
        return -1;
      }
      errores.Clear();
      if (DialogoAcceso* dlg = frmAcceso()) dlg->Hide();
      // A cancelled dialog ends the run; ProtocoloDialogo has already set gOpenFlag false.
      if (!ProtocoloDialogo()) return -1;
      gConnString = ArmarCadenaConexion();
      // Open again with the new string (the old connection may be open when the failure came
      // after the open), then check the administrator again.
      if (Enlace().State() == ado::adStateOpen) rt::Try([&] { Enlace().Close(); });
      return kPasoAbrir;
    }
    // A failure with no provider errors shows only its own description. gOpenFlag stays true when
    // the connection is open anyway.
    ui::MsgBox(e.Description(), 0, rt::App::Title());
    if (Enlace().State() != ado::adStateOpen) gOpenFlag = false;
    return -1;
  };

  datos::CorrerPasos(pasos, alFallar, salir);
}

void DB_Dll::ReintentaConectar() {
  bool salir = false;
  // -1 means the time-out was never read, so nothing is restored at the end.
  long tiempoAnterior = -1;
  const std::vector<std::function<void()>> pasos = {
      [&] { gOpenFlag = false; },
      [&] {
        tiempoAnterior = Enlace().CommandTimeout();
        // The re-open steps run with a 90-second command time-out; the old value is restored
        // afterwards.
        Enlace().CommandTimeout(90);
      },
      [&] { Enlace().Close(); },
      [&] {
        // Within the time left to the operation; the connection's own time-out afterwards.
        const long propio = Enlace().ConnectionTimeoutMs();
        // Waits no longer than the operation has left: with 15000 ms of its own and 4000 ms left,
        // the open waits 4000 ms.
        Enlace().ConnectionTimeoutMs(std::min(propio, TiempoParaAbrir()));
        try {
          Enlace().Open(Enlace().ConnectionString(), gUsuario, gUserPassWord);
        } catch (...) {
          // The connection's own time-out is restored before the failure reaches alFallar, and
          // again after a success below.
          Enlace().ConnectionTimeoutMs(propio);
          throw;
        }
        Enlace().ConnectionTimeoutMs(propio);
      },
      [&] { gOpenFlag = Enlace().State() == ado::adStateOpen; },
  };
  auto alFallar = [&](const rt::Error& e, int failing) -> int {
    // "Object closed" comes from Close on a connection already closed, so that step is skipped and
    // the open runs next.
    if (e.Number() == rt::kErrObjectClosed) return failing + 1;
    gOpenFlag = false;
    // An unspecified provider error ends the retry with no dialog, leaving gOpenFlag false.
    if (e.Number() == ado::kErrUnspecified) return -1;
    return datos::Destino(TratamientoErrores(e, std::nullopt, QStringLiteral("AbrirRecordset")),
                          failing);
  };
  datos::CorrerPasos(pasos, alFallar, salir);
  // Restored under rt::Try so that a failure here cannot undo the outcome already in gOpenFlag.
  if (tiempoAnterior >= 0) rt::Try([&] { Enlace().CommandTimeout(tiempoAnterior); });
}

// Only the outermost instance owns the deadline; nested ones find conPlazo_ set and touch nothing,
// even in their destructor.
DB_Dll::PlazoOperacion::PlazoOperacion(DB_Dll& db) : db_(db), propio_(!db.conPlazo_) {
  if (!propio_) return;
  db_.conPlazo_ = true;
  db_.IniciarPlazo();
}

DB_Dll::PlazoOperacion::~PlazoOperacion() {
  if (!propio_) return;
  db_.conPlazo_ = false;
  db_.plazo_.reset();
}

void DB_Dll::IniciarPlazo() {
  const long segundos = Enlace().CommandTimeout();
  plazo_.reset();
  // A command time-out of 0 or less leaves no deadline, and TiempoParaAbrir then gives the
  // connection's own time-out.
  if (segundos > 0)
    plazo_ = std::chrono::steady_clock::now() +
             std::chrono::milliseconds(std::min(segundos, 2000000L) * 1750);
}

long DB_Dll::TiempoParaAbrir() {
  const long propio = Enlace().ConnectionTimeoutMs();
  if (!plazo_) return propio;
  const auto resto = std::chrono::duration_cast<std::chrono::milliseconds>(
      *plazo_ - std::chrono::steady_clock::now());
  // Kept between 1 ms and the connection's own time-out: 20000 ms left with 15000 of its own gives
  // 15000, and a deadline already passed gives 1.
  return long(std::clamp<long long>(resto.count(), 1, propio));
}

// The file picker of the Access path. False when the operator cancelled.
bool DB_Dll::ElegirArchivoAccess() {
  // The picker is created on first use; a null factory result counts as a cancel.
  if (!CmdDlg) CmdDlg = NuevoDialogoArchivo();
  if (!CmdDlg) return false;
  CmdDlg->Cancelado = false;
  CmdDlg->Title = QStringLiteral("Buscar Base de Datos");
  CmdDlg->Filter = QStringLiteral("Base de Datos de Microsoft Access |*.MDB");
  CmdDlg->ShowOpen();
  // gDBName takes FileName even when the operator cancels.
  gDBName = CmdDlg->FileName;
  return !CmdDlg->Cancelado;
}

void DB_Dll::OpenLocalADODB(const QString& ConnString, const QString& CadenaID,
                            const QString& CadenaPWD) {
  // Once set, claveBase is appended to every later attempt's string, whether built or given.
  QString claveBase;  // the database password key, once the engine asked for one
  bool claveGuardadaUsada = false;
  for (;;) {
    // A blank gDBName sends the operator to the picker first; a cancel returns with gOpenFlag
    // untouched.
    if (rt::Trim(gDBName).isEmpty() && !ElegirArchivoAccess()) return;
    QString cadena = !ConnString.isEmpty()
                         ? ConnString
                         : QStringLiteral("PROVIDER=") + gProveedor +
                               QStringLiteral(";Data Source =") + gDBName + QStringLiteral(";") +
                               CadenaID + QStringLiteral("=") + gUsuario + QStringLiteral(";") +
                               CadenaPWD + QStringLiteral("=") + gUserPassWord +
                               QStringLiteral(";") + gExtended;
    cadena += claveBase;
    try {
      Enlace().Open(cadena, QString(), QString());
      gConnString = cadena;
      gOpenFlag = true;
      return;
    } catch (const rt::Error& e) {
      rt::Err().Set(e);
      // After a failed open, gOpenFlag follows the connection's actual state.
      gOpenFlag = Enlace().State() == ado::adStateOpen;
      ado::Errors& errores = Enlace().Errors();
      const QString estado = errores.Count() > 0 ? errores.Item(0).SQLState : QString();
      // These three states send the operator back to the picker and then try the open again with
      // the new file.
      if (errores.Count() > 0 &&
          (estado == QLatin1String("3024") || estado == QLatin1String("3051") ||
           estado == QLatin1String("3044"))) {
        if (!ElegirArchivoAccess()) return;
        continue;
      }
      if (errores.Count() > 0 && estado == QLatin1String("3031")) {
        // With gIgnoraPassWord True, gUserPassWord is tried as the database password without
        // asking. A second refusal falls through to the error box below.
        if (EsVerdadero(gIgnoraPassWord)) {
          // The stored password is tried once; refused, it is reported instead of looping.
          if (!claveGuardadaUsada) {
            claveGuardadaUsada = true;
            claveBase = QStringLiteral("Jet OLEDB:Database Password=") + gUserPassWord +
                        QStringLiteral(";");
            continue;
          }
        } else {
          const QString clave = ui::InputBox(QStringLiteral("ingrese el password:"),
                                             QStringLiteral("Password Access"));
          // An empty answer counts as a cancel; otherwise the typed password is retried, as often
          // as the engine refuses it.
          if (clave.isEmpty()) return;  // cancelled: no open
          claveBase = QStringLiteral(" Jet OLEDB:Database Password=") + clave + QStringLiteral(";");
          continue;
        }
      }
      // Every other failure, and a stored password refused twice, ends in a box with the error
      // number and description.
      ui::MsgBox(QString::number(e.Number()) + QStringLiteral("  ") + e.Description(), 16,
                 rt::App::Title());
      return;
    }
  }
}
