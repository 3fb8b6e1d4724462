#include "app/inicio.h"

#include <QDir>
#include <QFileInfo>
#include <functional>

#include "app/configuracion.h"
#include "app/errores.h"
#include "app/parametros.h"
#include "app/registro.h"
#include "data/db_dll.h"
#include "data/dialogos.h"
#include "data/sesion.h"
#include "platform/ado/recordset.h"
#include "platform/maker/globales.h"
#include "platform/runtime/app.h"
#include "platform/runtime/files.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/strings.h"
#include "platform/ui/host.h"

QString gCadenaODBC;
int16_t gTimeOutComando = 0;

namespace {

ConsultaInicio* gConsultaInicio = nullptr;
QString gNombrePrograma;

// How the start-up ends when it cannot complete.
constexpr int kFinSinSesion = 1;
constexpr int kFinError = 2;
constexpr int kTimeOutPorDefecto = 90;

QString NombrePrograma() {
  return gNombrePrograma.isEmpty() ? rt::App::EXEName() : gNombrePrograma;
}

// The start-up's error trap around one operation: the status window is closed; error 5 goes
// on with the next operation; any other error is logged and shown once, then the program ends.
void Operacion(const std::function<void()>& op) {
  rt::Error error(0);
  try {
    op();
    return;
  } catch (const rt::Error& e) {
    error = e;
  } catch (const std::exception& e) {
    error = rt::ToError(e);
  }
  rt::Err().Set(error);
  rt::Try([] { maker::gVentanaEspera().Cerrar(); });
  if (error.Number() == rt::kErrInvalidCall) return;
  MostrarErrorOperador(error, ui::Mb::OKOnly | ui::Mb::Critical,
                       QStringLiteral("IniciarAplicacion"));
  rt::End(kFinError);
}

// What an earlier version left readable by others is made owner-only: the program folder, its
// files (BASES.TXT, the INI, KVERR.LOG...) and the databases and reports under it.
void ProtegerCarpetaPrograma(const QString& carpeta) {
  rt::MakeOwnerOnly(carpeta);
  for (const QFileInfo& f : QDir(carpeta).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
    rt::MakeOwnerOnly(f.filePath());
  for (const char* sub : {"datos", "reportes"})
    rt::MakeOwnerOnlyTree(QDir(carpeta).filePath(QString::fromLatin1(sub)));
}

bool AbiertaEstadisticas() {
  DB_Dll& e = *gBaseDatosEstadisticas;
  return e.gOpenFlag && e.gCnn->State() == ado::adStateOpen;
}

// The administrator flag of the session user, as the connection routine computes it.
void CalcularAdministrador() {
  const QString valor = gBaseDatos->DatosTabla(
      QStringLiteral("ta_usuarios"), gUsuarioSesion, QStringLiteral("Administrador"),
      QStringLiteral("nombre"), rt::Variant(int16_t(8)), QString(), true, false);
  gBaseDatos->gEsAdmin = rt::Val(valor) == 1;
}

enum class Login { Aceptado, OtraBase };

// The login loop: up to three attempts in the connection dialog. Ends the program when the
// dialog is cancelled or the attempts run out; OtraBase when the operator was accepted on
// another database or server, whose names then replace `valores`.
Login BucleIngreso(ValoresConexion& valores) {
  ui::MsgBox(QStringLiteral("El usuario o clave en la base de datos es incorrecto!\r\n"
                            "Intentelo nuevamente"),
             ui::Mb::OKOnly | ui::Mb::Critical, QStringLiteral("Atencion!"));
  for (int intento = 1; intento <= 3; ++intento) {
    DialogoAcceso* dlg = frmAcceso();
    if (!dlg) rt::End(kFinSinSesion);
    Operacion([&] {
      dlg->Load();
      dlg->SetTxtDbName(gBaseDatos->gDBName);
      dlg->SetTxtServidor(gBaseDatos->gServidor);
      dlg->SetTxtUserId(gUsuarioSesion);
      dlg->SetTxtUserPassword(gClaveSesion);
      dlg->SetCboPlataformaDB(0);
      dlg->ShowModal();
    });
    if (!dlg->Aceptar()) rt::End(kFinSinSesion);

    bool aceptado = false;
    Operacion([&] { aceptado = ValidarUsuario(gUsuarioSesion, gClaveSesion); });
    if (aceptado) {
      const QString base = dlg->TxtDbName();
      const QString servidor = dlg->TxtServidor();
      if (rt::TextEquals(base, gBaseDatos->gDBName) &&
          rt::TextEquals(servidor, gBaseDatos->gServidor)) {
        // The user may differ from the one the connection checked.
        Operacion(CalcularAdministrador);
        return Login::Aceptado;
      }
      valores.DbName = base;
      valores.Servidor = servidor;
      return Login::OtraBase;
    }
    Operacion([] {
      ui::MsgBox(QStringLiteral("Usuario o Clave incorrecta"), ui::Mb::OKOnly | ui::Mb::Information,
                 QStringLiteral("Atencion"));
    });
    Operacion([] {
      QString complemento = QStringLiteral("0");
      RegistrarAccion(QString(), QString(), complemento, true, false, false,
                      QStringLiteral("Intento de inicio de sesion fallido"), QString(), false);
    });
  }
  ui::MsgBox(QStringLiteral("Demasiados intentos para iniciar sesión!\r\n"
                            "Comuniquese con el administrador de sistemas"),
             ui::Mb::OKOnly | ui::Mb::Critical, QStringLiteral("Atencion!"));
  rt::End(kFinSinSesion);
}

}  // namespace

ConsultaInicio* InstalarConsultaInicio(ConsultaInicio* consulta) {
  ConsultaInicio* anterior = gConsultaInicio;
  gConsultaInicio = consulta;
  return anterior;
}

void FijarNombrePrograma(const QString& nombre) {
  gNombrePrograma = nombre;
}

bool ValidarUsuario(QString& NombreUsuario, QString& ClaveUsuario) {
  DB_Dll& db = *gBaseDatos;
  if (rt::TextEquals(NombreUsuario, db.gDBName)) {
    gUsuarioSesion = NombreUsuario;
    return true;
  }
  const QString sistemas = rt::TextEquals(NombrePrograma(), QStringLiteral("TORVEX"))
                               ? QStringLiteral(" AND SISTEMA = 'TORVEX'")
                               : QStringLiteral(" AND (SISTEMA = 'qz417mr' OR SISTEMA = 'ZEKO')");
  QString sql = QStringLiteral("SELECT * FROM TA_USUARIOS WHERE NOMBRE = ") +
                TextoSQL(rt::Trim(NombreUsuario)) + sistemas;
  ado::Recordset rs;
  db.AbrirRecordset(sql, rs, nullptr, 0, 1, -1, true);
  bool valido = false;
  if (!rs.EOF_()) {
    const QString nombre = NombreUsuario;
    gUsuarioSesion = nombre;
    const maker::Funciones& f = maker::gFunciones();
    const QString guardada =
        f.Descifrar(f.CampoATexto(rs.Fields(QStringLiteral("Password")).Value()));
    valido = rt::TextEquals(guardada, ClaveUsuario);
  }
  db.CierraRecordset(rs);
  return valido;
}

void ConectarEstadisticas() {
  DB_Dll& est = *gBaseDatosEstadisticas;
  rt::PassOver({
      [] { gTimeOutComando = kTimeOutPorDefecto; },
      [&] {
        if (AbiertaEstadisticas()) est.gCnn->Close();
      },
      [&] { est.gProveedor = gBaseDatos->pSQLOLEDB(); },
      [&] { est.gServidor = gBaseDatos->gServidor; },
      [&] {
        est.gDBName = kBaseEstadisticas;
        est.gUsuario = kBaseEstadisticas;
        est.gUserPassWord = kBaseEstadisticas;
      },
      [&] { est.OpenServerADODB(false, 3, QString(), true, false); },
      [&] {
        if (AbiertaEstadisticas()) est.gCnn->DefaultDatabase(kBaseEstadisticas);
      },
      [&] {
        if (!AbiertaEstadisticas()) return;
        QString aux;
        gTimeOutComando = rt::CInt(rt::Val(LeerConfiguracionKV(QStringLiteral("TimeOut"), aux)));
      },
      [&] {
        if (AbiertaEstadisticas() && gTimeOutComando == 0)
          GrabarConfiguracionKV(QStringLiteral("TimeOut"), rt::Variant(QStringLiteral("0")),
                                QString(), false, QStringLiteral("BaseDeDatos"), true);
      },
      // A time-out of 0 or below is no time-out the connection accepts.
      [] {
        if (gTimeOutComando <= 0) gTimeOutComando = kTimeOutPorDefecto;
      },
  });
}

void IniciarAplicacion(bool& UsarIni, QString& Parametros, QString& CadenaConexion,
                       long& UbicacionCursor) {
  maker::VentanaEspera& espera = maker::gVentanaEspera();
  QString carpeta;
  ValoresConexion valores;

  // 1.-3. Status window, folders, colours.
  Operacion([&] { espera.Mostrar(QStringLiteral("Conectando Base de Datos"), 0); });
  Operacion([&] {
    espera.Actualizar(0, QStringLiteral("Iniciando Aplicacion"), rt::App::EXEName(),
                      QStringLiteral("Espere por favor"));
  });
  Operacion([&] { carpeta = maker::gFunciones().AgregarBarra(rt::App::Path()); });
  Operacion([] { ProtegerCarpetaPrograma(rt::App::Path()); });
  Operacion([&] { rt::App::SetHelpFile(carpeta + QStringLiteral("htmlhelp/veveraririz.chm")); });
  gCLetra = 0;
  gCFondo = 0xFFFFFF;

  // 4.-6. The session parameters; the keys only while no session connection is open.
  bool abierta = gBaseDatos->gOpenFlag;
  Operacion([&] { valores = LeerParametrosSesion(UsarIni, Parametros, CadenaConexion, abierta); });

  for (;;) {
    if (!abierta) {
      DB_Dll& db = *gBaseDatos;
      // 7. The database is also the login and its password.
      Operacion([&] {
        db.gUsuario = valores.DbName;
        db.gDBName = valores.DbName;
        db.gUserPassWord = valores.DbName;
      });
      Operacion([&] { db.gServidor = ExtraerServidor(valores.Servidor); });
      // 8. The connection; the data layer asks and reports.
      Operacion([&] {
        const bool pedir =
            rt::Trim(valores.Servidor).isEmpty() || rt::Trim(valores.Usuario).isEmpty();
        db.OpenServerADODB(pedir, UbicacionCursor, CadenaConexion, true, true);
      });
      if (!db.gOpenFlag) rt::End(kFinSinSesion);
      // 9. Statistics and time-outs.
      Operacion(ConectarEstadisticas);
      Operacion([&] { db.gCnn->CommandTimeout(gTimeOutComando); });
      Operacion([&] { db.gCnn->IsolationLevel(ado::adXactReadUncommitted); });
    }
    abierta = false;

    // 10. Reports, lookups and the session settings.
    DB_Dll& db = *gBaseDatos;
    if (!db.gDBName.isEmpty()) {
      Operacion([&] {
        gCadenaODBC = QStringLiteral("DSN=") + db.gDBName + QStringLiteral("; UID=") + db.gUsuario +
                      QStringLiteral("; PWD=") + db.gUserPassWord;
      });
      Operacion([&] { maker::gReporte().RutaReportes(carpeta); });
      Operacion([&] { db.gCnn->DefaultDatabase(db.gDBName); });
      if (gConsultaInicio) {
        const QString ruta = carpeta + QStringLiteral("consultas.kvt");
        Operacion([&] { gConsultaInicio->Configurar(db.gConnString, true, ruta); });
        Operacion([&] {
          if (!rt::FileExists(ruta)) gConsultaInicio->CrearDefinicionesConsulta();
        });
      }
      Operacion([&] { CargarConfiguracion(carpeta); });
    }

    // 11. The password marker: the user's stored password.
    Operacion([&] {
      if (gClaveSesion != kMarcaClave) return;
      QString sql = QStringLiteral("Select * from ta_usuarios  with(nolock)  where Nombre = ") +
                    TextoSQL(gUsuarioSesion);
      ado::Recordset rs;
      db.AbrirRecordset(sql, rs, nullptr, 0, 1, -1, true);
      if (!rs.EOF_()) {
        const maker::Funciones& f = maker::gFunciones();
        gClaveSesion = f.Descifrar(f.CampoATexto(rs.Fields(QStringLiteral("Password")).Value()));
      }
      db.CierraRecordset(rs);
    });

    // 12.-13. The user check, then the login loop.
    bool aceptado = false;
    Operacion([&] { aceptado = ValidarUsuario(gUsuarioSesion, gClaveSesion); });
    if (aceptado) break;
    if (BucleIngreso(valores) == Login::Aceptado) break;
    // Accepted on another database or server: connect there and check again (from step 7).
  }

  // 14. The session's entry row.
  Operacion([] { RegistrarAccesoTarea(QString()); });
  Operacion([&] { espera.Cerrar(); });
}
