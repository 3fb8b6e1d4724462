/*
 * Writes the session's traces into shared tables and reads the server clock. RegistrarAccesoTarea
 * first resolves the program's name through TablaAliasProgramas, then looks up its task in
 * TA_TAREAS/TA_MENU. It builds one Control_Acceso insert through AgregarCampoValor and
 * ArmarSentenciaGrabacion into gSentencias, runs it with EjecutarTransaccion, and reads back the
 * new row's Id into gIdAcceso. RegistrarEgresoAcceso later uses that Id, and CerrarSesion calls it
 * before releasing the shared objects and gBaseDatos. RegistrarAccion and RegistrarError append
 * audit and error rows. FechaServidor supplies the audit row's time.
 */
#include "app/registro.h"

#include "app/configuracion.h"
#include "app/parametros.h"
#include "app/transacciones.h"
#include "data/db_dll.h"
#include "data/sesion.h"
#include "platform/maker/globales.h"
#include "platform/runtime/app.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/strings.h"
#include "platform/ui/host.h"

long gIdAcceso = 0;
QString gProcesoLote;

namespace {

const QString kComilla = QStringLiteral("'");

// The executable's name, which the suite's shared tables know this program by.
QString NombreEjecutable() {
  return rt::App::EXEName();
}

}  // namespace

// A function-local static, so the table exists on first use whatever the order in which globals
// are initialised.
std::vector<AliasPrograma>& TablaAliasProgramas() {
  static std::vector<AliasPrograma> tabla;
  return tabla;
}

void RegistrarAccesoTarea(const QString& Programa) {
  DB_Dll& db = *gBaseDatos;
  const QString exe = NombreEjecutable();
  QString programa = Programa.isEmpty() ? exe : Programa;
  if (gUsuarioSesion.isEmpty()) gUsuarioSesion = db.gUsuario;

  bool buscarTarea = true;
  // Only the first entry whose name matches counts, because of the break after it.
  for (const AliasPrograma& a : TablaAliasProgramas()) {
    if (!rt::TextEquals(a.programa, programa)) continue;
    // SinFila returns before any query or insert, so gIdAcceso stays as it was.
    if (a.tipo == AliasPrograma::SinFila) return;
    if (a.tipo == AliasPrograma::Alias) programa = a.alias;
    if (a.tipo == AliasPrograma::SinTarea) buscarTarea = false;
    break;
  }

  QString tarea;
  if (buscarTarea) {
    ado::Recordset rs;
    rt::PassOver({
        [&] {
          // The task is any TA_MENU entry assigned to the session user whose Proceso contains the
          // program name (LIKE '%name%').
          QString sql = QStringLiteral(
                            "SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso, TA_MENU.Clave , "
                            "TA_MENU.Nombre  FROM TA_TAREAS  with(nolock) INNER JOIN TA_MENU ON "
                            "TA_TAREAS.TAREA = TA_MENU.Clave  WHERE (TA_TAREAS.USUARIO = ") +
                        TextoSQL(gUsuarioSesion + QStringLiteral(" ")) +
                        QStringLiteral(") AND (TA_MENU.Proceso LIKE ") +
                        TextoSQL(QStringLiteral("%") + programa + QStringLiteral("%")) +
                        QStringLiteral(")");
          db.AbrirRecordset(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1);
        },
        [&] {
          if (!rs.EOF_()) {
            tarea = maker::gFunciones().CampoATexto(rs.Fields(QStringLiteral("Nombre")).Value());
          } else if (rt::TextEquals(db.gDBName, db.gUsuario) ||
                     rt::TextEquals(db.gUsuario, QStringLiteral("SUPERVISOR KORVANE MC"))) {
            tarea = exe;
          }
        },
        [&] { db.CierraRecordset(rs); },
    });
  }

  // Under this executable name the task lookup still runs, but no entry row is written and
  // gIdAcceso keeps its value.
  if (rt::TextEquals(exe, QStringLiteral("QZ417MR"))) return;

  // The values as stored (apostrophes dropped), kept to find the row again.
  QString maquina, usuario, formulario, ingreso;
  // Starts as failed, so the Id lookup below runs only when EjecutarTransaccion reports success by
  // clearing it.
  bool fallo = true;
  rt::PassOver({
      [&] {
        // The statement list is reset to one empty entry before the fields are added. Only the
        // first AgregarCampoValor call passes true.
        gSentencias = QStringList{QString()};
        const QString tipo = kComilla;
        maquina = rt::UCase(rt::Trim(maker::gSistema().NombreEquipo()));
        AgregarCampoValor(QStringLiteral("Maquina"), maquina, tipo, true);
        usuario = rt::UCase(rt::Trim(gUsuarioSesion));
        AgregarCampoValor(QStringLiteral("Usuario"), usuario, tipo, false);
        formulario = rt::UCase(rt::Trim(programa));
        AgregarCampoValor(QStringLiteral("Formulario"), formulario, tipo, false);
        QString t = rt::UCase(rt::Trim(tarea));
        AgregarCampoValor(QStringLiteral("Tarea"), t, tipo, false);
        ingreso = rt::DateTimeSql(rt::Now());
        AgregarCampoValor(QStringLiteral("Ingreso"), ingreso, tipo, false);
        // A copy: the session user keeps its apostrophes.
        QString nombre = gUsuarioSesion;
        AgregarCampoValor(QStringLiteral("NombreUsuario"), nombre, tipo, false);
        QString condicion;
        // The generator builds the statement for table Control_Acceso from gListaCampos into
        // gSentencias; the condition is empty.
        ArmarSentenciaGrabacion(gListaCampos, gSentencias, QStringLiteral("Control_Acceso"), false,
                                condicion, false);
      },
      [&] {
        long nro = 0;
        QString lote, texto;
        EjecutarTransaccion(gSentencias, fallo, nro, false, false, lote, texto, true);
      },
      [&] {
        // The row is found again by value: the transaction gives back no Id, and MAX(Id) picks the
        // newest one should several match.
        if (fallo) return;
        // This session's own row: the newest one with its machine, user, program and entry.
        QString sql = AdaptarSentenciaOracle(
            QStringLiteral("SELECT MAX(Id) AS Id FROM Control_Acceso  with(nolock)  WHERE "
                           "Maquina = ") +
            TextoSQL(maquina) + QStringLiteral(" AND Usuario = ") + TextoSQL(usuario) +
            QStringLiteral(" AND Formulario = ") + TextoSQL(formulario) +
            QStringLiteral(" AND Ingreso = ") + TextoSQL(ingreso) +
            QStringLiteral(" AND EGRESO IS NULL"));
        ado::Recordset rs;
        db.AbrirRecordset(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1);
        rt::Try([&] {
          // An empty result leaves gIdAcceso at its earlier value, 0 in a fresh session.
          if (!rs.EOF_()) gIdAcceso = rs.Fields(QStringLiteral("Id")).Value().ToLong();
        });
        db.CierraRecordset(rs);
      },
  });
}

void RegistrarEgresoAcceso() {
  try {
    // The "EGRESO IS NULL" test makes a second call leave the stored exit time alone. With
    // gIdAcceso 0 the update targets Id 0.
    QString sql = QStringLiteral("UPDATE CONTROL_ACCESO  SET EGRESO = ") +
                  TextoSQL(rt::DateTimeSql(rt::Now())) +
                  QStringLiteral(" WHERE EGRESO IS NULL AND  ID = ") + QString::number(gIdAcceso);
    gBaseDatos->EjecutaConsultaSQL(sql);
  } catch (const rt::Error& e) {
    ui::MsgBox(e.Description());
  }
}

void RegistrarAccion(const QString& TC, const QString& IdComprobante, QString& IdComplemento,
                     bool EsAlta, bool EsModificacion, bool EsBaja, const QString& DetalleSistema,
                     const QString& Cuenta, int EsError) {
  (void)EsBaja;  // 'B' is what remains when no other flag is set
  if (IdComplemento.isEmpty()) IdComplemento = QStringLiteral("0");
  const QString complemento = IdComplemento;
  rt::Try([&] {
    maker::Funciones& f = maker::gFunciones();
    // Flags are checked in order. For example, EsError 0, EsAlta false and EsModificacion true
    // gives "M"; EsError set gives "ER" whatever the others say.
    const QString accion = EsError != 0     ? QStringLiteral("ER")
                           : EsAlta         ? QStringLiteral("A")
                           : EsModificacion ? QStringLiteral("M")
                                            : QStringLiteral("B");
    // Every value is built before anything is sent: a value that fails sends nothing.
    gListaCampos = {
        {QStringLiteral("TC"), TextoSQL(f.FormatearCodigo(rt::Trim(TC), 4))},
        {QStringLiteral("IdComprobante"), TextoSQL(IdComprobante)},
        {QStringLiteral("IdComplemento"),
         gBaseDatos->SQLValue(rt::Variant(complemento), QStringLiteral("@")).ToString()},
        {QStringLiteral("Tipo_accion"), TextoSQL(accion)},
        {QStringLiteral("FECHAHORA"), TextoSQL(rt::DateTimeSql(FechaServidor()))},
        {QStringLiteral("Usuario"), TextoSQL(gUsuarioSesion)},
        {QStringLiteral("PC"), TextoSQL(maker::gSistema().NombreEquipo())},
        {QStringLiteral("SYSTEMUSER"), TextoSQL(rt::Trim(f.LimitarLargo(DetalleSistema, 255)))},
        {QStringLiteral("Proceso"),
         TextoSQL(f.LimitarLargo(
             rt::Trim(NombreEjecutable()) + QStringLiteral(" ") + gParametroAdicional, 255))},
        {QStringLiteral("ProcesoLote"),
         TextoSQL(rt::Trim(f.LimitarLargo(rt::Trim(gProcesoLote), 25)))},
        {QStringLiteral("Cuenta"), TextoSQL(rt::Trim(f.LimitarLargo(rt::Trim(Cuenta), 15)))},
    };
    // The INSERT text is finished by ArmarValoresInsert from gListaCampos, so the field order
    // above is the column order sent.
    QString sql = QStringLiteral(" INSERT INTO V_MV_CPTEACCIONES ");
    ArmarValoresInsert(sql, gListaCampos, true);
    gBaseDatos->EjecutaConsultaSQL(sql);
  });
}

void RegistrarError(const QString& Sentencia, QString& Proceso, long NroError,
                    const QString& Descripcion) {
  if (Proceso.isEmpty()) Proceso = NombreEjecutable();
  DB_Dll& db = *gBaseDatos;
  maker::Funciones& f = maker::gFunciones();
  ado::Recordset rs;
  // Writes one column of the current record; each call is its own PassOver step below.
  auto campo = [&rs](const char* nombre, const rt::Variant& valor) {
    rs.Fields(QString::fromLatin1(nombre)).Value(valor);
  };
  rt::PassOver({
      [&] {
        QString sql = QStringLiteral("select  top 1 * from AUX_ERR  with(nolock) ");
        // Opened dynamic and optimistic so AddNew and Update can append through the recordset;
        // "top 1" keeps the read small.
        db.AbrirRecordset(sql, rs, nullptr, ado::adOpenDynamic, ado::adLockOptimistic, -1, true);
      },
      [&] { rs.AddNew(); },
      [&] { campo("Proceso", Proceso); },
      [&] { campo("Fecha", rt::DateTimeSql(rt::Now())); },
      [&] { campo("Error", rt::Variant(int32_t(NroError))); },
      [&] { campo("Descripcion", f.LimitarLargo(Descripcion, 250)); },
      [&] { campo("sql", Sentencia); },
      [&] { campo("PC", maker::gSistema().NombreEquipo()); },
      [&] { campo("Usuario", gUsuarioSesion); },
      [&] { rs.Update(); },
      [&] { db.CierraRecordset(rs); },
  });
}

QDateTime FechaServidor() {
  QDateTime fecha;
  bool hay = false;
  ado::Recordset rs;
  rt::PassOver({
      [&] {
        QString sql = QStringLiteral("select  getDate() as fecha");
        gBaseDatos->AbrirRecordset(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly,
                                   -1, true);
      },
      [&] {
        if (rs.EOF_()) return;
        // Milliseconds are subtracted, so 10:15:30.742 becomes 10:15:30.000.
        const QDateTime d = rs.Fields(QStringLiteral("Fecha")).Value().ToDate();
        // To the whole second, by number: no text round trip.
        fecha = d.addMSecs(-d.time().msec());
        hay = fecha.isValid();
      },
      [&] { gBaseDatos->CierraRecordset(rs); },
  });
  if (hay) return fecha;
  // The fallback date counts only when the setting reads as a date; otherwise the local clock is
  // used.
  if (gUtilizarFechaDia) {
    QString aux;
    const QString hasta =
        LeerConfiguracion(QStringLiteral("FECHAOPERHASTA"), aux, QStringLiteral("DATOS"));
    if (rt::IsDate(hasta)) return rt::CDate(hasta);
  }
  return rt::Now();
}

// The exit time is written first, because gBaseDatos is still needed for the update and is
// released last.
void CerrarSesion() {
  RegistrarEgresoAcceso();
  maker::LiberarGlobales();
  gBaseDatos.Release();
}
