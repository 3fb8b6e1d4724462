/*
 * Defines the session settings and reads and writes rows of the settings table. Leer and Grabar
 * hold the shared logic. The public readers differ only in the Origen they pass, that is the
 * database, table, whether GRUPO filters, and the error label. The public writers differ only in
 * the statement and flags they hand to Grabar. CargarConfiguracion runs a fixed sequence of steps,
 * most of them Ajuste closures that read one key through LeerConfiguracion and store it by rule
 * into a global; the session user's row is read part-way, and later steps depend on values set by
 * earlier ones.
 */
#include "app/configuracion.h"

#include <functional>
#include <variant>
#include <vector>

#include "app/errores.h"
#include "app/servicios.h"
#include "data/db_dll.h"
#include "platform/maker/globales.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/strings.h"

// CargarConfiguracion sets it to "ta_configuracion"; LeerConfiguracion fills it only when blank,
// and GrabarConfiguracion uses it as it stands.
QString gTablaConfiguracion;

bool gMostrarStockenConsultas = false;
QString gTituloClientes;
QString gTituloProveedores;
QString gRutaDocTareas;
bool gExigeClaveConsultaLikeArticulos = false;
bool gUsaConsultaLike = false;
QString gCantidadDecimales;
bool gUsaMultilesMonedas = false;
bool gUsaFacturaProforma = false;
bool gUsaCCosto = false;
bool gUsaStkStockUdKg = false;
QString gUnidadNegocio;
QString gClasePUsa;
QString gUnidadMedidaM3;
QString gUnidadMedidaBL;
QString gUnidadMedidaKG;
int16_t gPeriodo = 0;
bool gRazonSocialPorUneg = false;
bool gValidaCodigoBarra = false;
int32_t gCFondo = 0;
int32_t gCLetra = 0;
bool gModuloOrdenDeTrabajo = false;
bool gVModificaCPrecio = false;
bool gCModificaCPrecio = false;
bool gMaderera = false;
QString gMadTiras;
QString gMadP2;
QString gMadML;
QString gMadM2;
QString gMadHojas;
QString gMadMLP2;
QString gMadM2P2;
QString gMadMLM2;
QString gCuentaCtroDist;
rt::Currency gMaxDto;
rt::Currency gMaxDtoProforma;
bool gPideClaveStockNeg = false;
bool gPideClaveMarkUpBase = false;
bool gPideClaveLimiteCredito = false;
bool gSSBloqueoActivo = false;
bool gUtilizarFechaDia = false;
bool gAsignacionAutomaticaDeLoteING = false;
bool gAsignacionAutomaticaDeLoteINGOP = false;
int16_t gCondIvaEmpresa = 0;
QString gTopDefault;

namespace {

const QString kTabla = QStringLiteral("TA_CONFIGURACION");
const QString kDatos = QStringLiteral("DATOS");

bool EsDatos(const QString& grupo) {
  return rt::TextEquals(grupo, kDatos);
}

// How one read differs between the session database and the statistics database.
struct Origen {
  DB_Dll& db;
  QString tabla;
  bool filtrarGrupo;
  QString rutina;
};

// The read runs as separate steps under rt::RunSteps, so the operator's answer to an error applies
// to the failing step alone.
QString Leer(const Origen& o, const QString& Clave, QString& ValorAux, const QString& Grupo) {
  maker::Funciones& f = maker::gFunciones();
  ado::Recordset rs;
  QString resultado;
  bool hayFila = false;
  const QString k = rt::Trim(Clave);
  QString sql;
  const bool completo = rt::RunSteps(
      {
          [&] {
            sql = QStringLiteral("SELECT VALOR, valoraux FROM ") + o.tabla +
                  QStringLiteral(" with(nolock)  WHERE CLAVE = ") + TextoSQL(k);
            if (o.filtrarGrupo && !EsDatos(Grupo))
              sql += QStringLiteral(" AND GRUPO =") + TextoSQL(Grupo);
            // For these two keys the whole statement is upper-cased, quoted literals included, so
            // a group given as Caja is looked up as CAJA.
            if (rt::TextEquals(k, QStringLiteral("[FECHA HASTA]")) ||
                rt::TextEquals(k, QStringLiteral("[FECHA DESDE]")))
              sql = rt::UCase(sql);
          },
          [&] {
            o.db.AbrirRecordset(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1,
                                true);
          },
          [&] { hayFila = !rs.EOF_(); },
          [&] {
            // hayFila is set in its own earlier step, so a failure there leaves it false and this
            // step writes the missing-row values.
            if (hayFila) {
              resultado = f.CampoATexto(rs.Fields(QStringLiteral("Valor")).Value());
              ValorAux = f.CampoATexto(rs.Fields(QStringLiteral("ValorAux")).Value());
            } else {
              resultado = QStringLiteral(" ");
              ValorAux.clear();
            }
          },
          [&] { o.db.CierraRecordset(rs); },
          [&] {
            // The test uses the untrimmed key, while the query used the trimmed one.
            if (rt::TextEquals(Clave, QStringLiteral("THEME")) && rt::Trim(resultado).isEmpty())
              resultado = QStringLiteral("1");
          },
      },
      [&](const rt::Error& e) { return MostrarErrorOperador(e, std::nullopt, o.rutina); });
  // A read abandoned by the operator's answer may leave the recordset open, so it is closed here
  // with any error swallowed.
  if (!completo) {
    rt::Try([&] { o.db.CierraRecordset(rs); });
    return {};
  }
  return resultado;
}

// Each step runs under rt::PassOver, so a failing step is skipped and the next still runs, and the
// closing step runs even when opening failed. escribir, set by the second step, tells the field
// steps whether there is a row to fill. It is false after a delete and when a delete finds no row.
void Grabar(DB_Dll& db, const QString& sql, const QString& Clave, const rt::Variant& Valor,
            const QString& ValorAux, bool PoliticaNegocio, const QString& Grupo, bool Recortar,
            bool recortarAux, bool Borrar) {
  maker::Funciones& f = maker::gFunciones();
  ado::Recordset rs;
  QString sentencia = sql;
  bool escribir = true;
  // Each field is set in its own step below, so one rejected field stops neither the others nor
  // Update.
  auto campo = [&rs](const char* nombre, const rt::Variant& valor) {
    rs.Fields(QString::fromLatin1(nombre)).Value(valor);
  };
  rt::PassOver({
      [&] {
        db.AbrirRecordset(sentencia, rs, db.gCnn.Get(), ado::adOpenDynamic, ado::adLockOptimistic,
                          -1, true);
      },
      [&] {
        if (rs.EOF_()) {
          // Nothing to delete: a delete request for a missing key writes nothing.
          if (Borrar) {
            escribir = false;
            return;
          }
          rs.AddNew();
        } else if (Borrar) {
          escribir = false;
          // After Delete no field is set and Update is not called.
          rs.Delete();
        } else {
          // When several rows match, the first one is updated.
          rs.MoveFirst();
        }
      },
      [&] {
        if (escribir) campo("Grupo", f.CampoATexto(Grupo));
      },
      [&] {
        if (escribir) campo("Clave", rt::UCase(rt::Trim(Clave)));
      },
      [&] {
        if (!escribir) return;
        const QString valor = f.CampoATexto(Valor);
        campo("Valor", Recortar ? rt::Trim(valor) : valor);
      },
      [&] {
        if (escribir) campo("PoliticaNegocio", rt::Variant(PoliticaNegocio));
      },
      [&] {
        // An empty ValorAux is not written, so an updated row keeps its stored value.
        if (escribir && !ValorAux.isEmpty())
          campo("valoraux", recortarAux ? rt::Trim(ValorAux) : ValorAux);
      },
      [&] {
        if (escribir) rs.Update();
      },
      [&] { db.CierraRecordset(rs); },
  });
}

// One read of the loader: the key's value converted by its rule into its variable.
enum class Regla {
  S,      // "SI" (any case)
  STrim,  // "SI" after trimming
  T,      // trimmed text
  U,      // text as read
  N,      // true unless "NO"
  P,      // false when blank or "NO"
  I,      // 16-bit integer of the leading number
  M,      // currency amount of the trimmed text
  L,      // 32-bit integer of the currency amount
};
using Destino = std::variant<bool*, QString*, int16_t*, int32_t*, rt::Currency*>;

rt::Step Ajuste(const char* clave, Regla regla, Destino destino) {
  return [clave, regla, destino] {
    maker::Funciones& f = maker::gFunciones();
    QString aux;
    const QString v = LeerConfiguracion(QString::fromLatin1(clave), aux, kDatos);
    const QString si = QStringLiteral("SI"), no = QStringLiteral("NO");
    switch (regla) {
      case Regla::S:
        *std::get<bool*>(destino) = rt::TextEquals(v, si);
        break;
      case Regla::STrim:
        *std::get<bool*>(destino) = rt::TextEquals(rt::Trim(v), si);
        break;
      case Regla::T:
        *std::get<QString*>(destino) = rt::Trim(v);
        break;
      case Regla::U:
        *std::get<QString*>(destino) = v;
        break;
      case Regla::N:
        *std::get<bool*>(destino) = !rt::TextEquals(rt::Trim(v), no);
        break;
      case Regla::P:
        *std::get<bool*>(destino) = !rt::Trim(v).isEmpty() && !rt::TextEquals(v, no);
        break;
      case Regla::I:
        *std::get<int16_t*>(destino) = rt::CInt(rt::Val(v));
        break;
      case Regla::M:
        *std::get<rt::Currency*>(destino) = f.ValorMoneda(rt::Trim(v));
        break;
      case Regla::L:
        *std::get<int32_t*>(destino) = rt::CLng(f.ValorMoneda(v).ToDouble());
        break;
    }
  };
}

}  // namespace

QString LeerConfiguracion(const QString& Clave, QString& ValorAux, const QString& Grupo) {
  DB_Dll& db = *gBaseDatos;
  if (!db.gOpenFlag) return {};
  // Filling the name here makes later reads and writes reuse it.
  if (rt::Trim(gTablaConfiguracion).isEmpty()) gTablaConfiguracion = kTabla;
  return Leer(Origen{db, gTablaConfiguracion, true, QStringLiteral("Cfg")}, Clave, ValorAux, Grupo);
}

QString LeerConfiguracionKV(const QString& Clave, QString& ValorAux) {
  // There is no check of the session connection here, and the group argument has no effect because
  // filtrarGrupo is false.
  return Leer(Origen{*gBaseDatosEstadisticas, kTabla, false, QStringLiteral("CfgKV")}, Clave,
              ValorAux, kDatos);
}

void GrabarConfiguracion(const QString& Clave, const rt::Variant& Valor, const QString& ValorAux,
                         bool PoliticaNegocio, const QString& Grupo, bool Recortar, bool Borrar) {
  QString sql = QStringLiteral("SELECT * FROM ") + gTablaConfiguracion +
                QStringLiteral(" with(nolock)  WHERE CLAVE = ") + TextoSQL(Clave);
  if (!EsDatos(Grupo)) sql += QStringLiteral(" AND GRUPO = ") + TextoSQL(Grupo);
  // Recortar governs trimming of both the value and ValorAux.
  Grabar(*gBaseDatos, sql, Clave, Valor, ValorAux, PoliticaNegocio, Grupo, Recortar, Recortar,
         Borrar);
}

void GrabarConfiguracionKV(const QString& Clave, const rt::Variant& Valor, const QString& ValorAux,
                           bool PoliticaNegocio, const QString& Grupo, bool Recortar) {
  const QString sql = QStringLiteral("SELECT * FROM ") + kTabla +
                      QStringLiteral(" with(nolock)  WHERE CLAVE = ") + TextoSQL(Clave);
  // The group is still written into the row even though it does not filter the lookup.
  Grabar(*gBaseDatosEstadisticas, sql, Clave, Valor, ValorAux, PoliticaNegocio, Grupo, Recortar,
         true, false);
}

void CargarConfiguracion(const QString& Carpeta) {
  maker::Funciones& f = maker::gFunciones();
  DB_Dll& db = *gBaseDatos;
  ado::Recordset usuario;
  bool hayUsuario = false;
  // This is set before the first Ajuste, whose reads take this table name.
  gTablaConfiguracion = QStringLiteral("ta_configuracion");

  rt::PassOver({
      Ajuste("MostrarStockenConsultas", Regla::S, &gMostrarStockenConsultas),
      Ajuste("TituloClientes", Regla::T, &gTituloClientes),
      Ajuste("TituloProveedores", Regla::T, &gTituloProveedores),
      [&] { gRutaDocTareas = Carpeta + QStringLiteral("KVDOCTareas.kvt"); },
      Ajuste("EXIGECLAVECONSULTALIKEARTICULOS", Regla::S, &gExigeClaveConsultaLikeArticulos),
      Ajuste("UsaConsultaLike", Regla::S, &gUsaConsultaLike),
      Ajuste("CantidadDecimales", Regla::U, &gCantidadDecimales),
      Ajuste("SS_CONFIDENCIALIDAD", Regla::S, &gSSConfidencialidad),
      Ajuste("UsaMultilesMonedas", Regla::S, &gUsaMultilesMonedas),
      Ajuste("UsaFacturaProforma", Regla::S, &gUsaFacturaProforma),
      Ajuste("USACCOSTO", Regla::S, &gUsaCCosto),
      Ajuste("USA_STK_STOCK_UDKG", Regla::S, &gUsaStkStockUdKg),
      // The session user's row.
      [&] {
        // The user recordset stays open across the following steps and is closed only by the last
        // one.
        QString sql = QStringLiteral("Select * from ta_usuarios  with(nolock)  where Nombre = ") +
                      TextoSQL(gUsuarioSesion);
        db.AbrirRecordset(sql, usuario, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1,
                          true);
      },
      [&] { hayUsuario = !usuario.EOF_(); },
      [&] {
        // When the query failed, hayUsuario stays false and the user's fields keep their earlier
        // values.
        if (hayUsuario)
          gUnidadNegocio = f.CampoATexto(usuario.Fields(QStringLiteral("UNegocio")).Value());
      },
      [&] {
        // A null verproforma raises and leaves the setting as it was.
        if (hayUsuario && gUsaFacturaProforma)
          gUsaFacturaProforma = usuario.Fields(QStringLiteral("verproforma")).Value().ToBool();
      },
      [&] {
        // The column is trimmed and its commas removed, so " A,B " becomes "AB".
        if (hayUsuario)
          gClasePUsa = f.QuitarCaracteres(
              rt::Trim(f.CampoATexto(usuario.Fields(QStringLiteral("clasepusa")).Value())),
              QStringLiteral(","));
      },
      [&] {
        // This tests for empty, not blank, so a stored unit made of spaces is kept.
        if (gUnidadNegocio.isEmpty()) gUnidadNegocio = QStringLiteral("   1");
      },
      Ajuste("UNIDADDEMEDIDA_M3", Regla::T, &gUnidadMedidaM3),
      Ajuste("UNIDADDEMEDIDA_BL", Regla::T, &gUnidadMedidaBL),
      Ajuste("UNIDADDEMEDIDA_KG", Regla::T, &gUnidadMedidaKG),
      Ajuste("PERIODO", Regla::I, &gPeriodo),
      Ajuste("RazonSocialPorUneg", Regla::STrim, &gRazonSocialPorUneg),
      Ajuste("VALIDACODIGOBARRA", Regla::STrim, &gValidaCodigoBarra),
      Ajuste("CFondo", Regla::L, &gCFondo),
      Ajuste("CLetra", Regla::L, &gCLetra),
      [&] {
        if (gCFondo == 0) gCFondo = 0xFFFF00;
      },
      Ajuste("ModuloOrdenDeTrabajo", Regla::N, &gModuloOrdenDeTrabajo),
      Ajuste("V_ModificaCPrecio", Regla::P, &gVModificaCPrecio),
      Ajuste("C_ModificaCPrecio", Regla::P, &gCModificaCPrecio),
      Ajuste("MADERERA", Regla::P, &gMaderera),
      Ajuste("MAD_TIRAS", Regla::T, &gMadTiras),
      Ajuste("MAD_P2", Regla::T, &gMadP2),
      Ajuste("MAD_ML", Regla::T, &gMadML),
      Ajuste("MAD_M2", Regla::T, &gMadM2),
      Ajuste("MAD_HOJAS", Regla::T, &gMadHojas),
      Ajuste("MAD_ML_P2", Regla::T, &gMadMLP2),
      Ajuste("MAD_M2_P2", Regla::T, &gMadM2P2),
      Ajuste("MAD_ML_M2", Regla::T, &gMadMLM2),
      Ajuste("CuentaCtroDist", Regla::T, &gCuentaCtroDist),
      Ajuste("MaxDto", Regla::M, &gMaxDto),
      Ajuste("MaxDtoProforma", Regla::M, &gMaxDtoProforma),
      Ajuste("PideClave_StockNeg", Regla::P, &gPideClaveStockNeg),
      Ajuste("PideClave_MarkUpBase", Regla::P, &gPideClaveMarkUpBase),
      Ajuste("PideClave_LimiteCredito", Regla::P, &gPideClaveLimiteCredito),
      Ajuste("SS_BloqueoActivo", Regla::S, &gSSBloqueoActivo),
      Ajuste("UTILIZARFECHADIA", Regla::S, &gUtilizarFechaDia),
      Ajuste("AsignacionAutomaticaDeLoteING", Regla::S, &gAsignacionAutomaticaDeLoteING),
      Ajuste("AsignacionAutomaticaDeLoteINGOP", Regla::S, &gAsignacionAutomaticaDeLoteINGOP),
      Ajuste("CONDIVAEMPRESA", Regla::I, &gCondIvaEmpresa),
      [&] {
        QString r, c, i, ib, ci, pv, d;
        // This step must follow the unit default above, since it is called with gUnidadNegocio;
        // the outputs it fills here are discarded.
        ObtenerDatosUnidadNegocio(gUnidadNegocio, r, c, i, ib, ci, pv, d);
      },
      // The unit's IVA condition; a text that is no number leaves the setting's value.
      [&] { gCondIvaEmpresa = rt::Variant(gCondicionIva).ToInteger(); },
      [&] {
        // This runs after gCondIvaEmpresa has been overwritten from gCondicionIva, so the fallback
        // applies to the final value.
        if (gCondIvaEmpresa == 0) gCondIvaEmpresa = 1;
      },
      Ajuste("Top_Default", Regla::U, &gTopDefault),
      [&] {
        // Regla::U keeps a missing key as " ", and the trim here turns that into "1000" as well.
        if (rt::Trim(gTopDefault).isEmpty()) gTopDefault = QStringLiteral("1000");
      },
      [&] { db.CierraRecordset(usuario); },
  });
}
