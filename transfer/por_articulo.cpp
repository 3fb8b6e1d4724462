// The "Por Articulo" tab: the origin positions of an article, the lots of the chosen position,
// the destinations proposed for a quantity and the "Aceptar >>" that saves them; also the
// articles grid of the "Por Posicion" tab.

#include <algorithm>
#include <memory>

#include "app/shell.h"
#include "platform/maker/globales.h"
#include "platform/maker/ventanaespera.h"
#include "platform/runtime/strings.h"
#include "platform/ui/host.h"
#include "transfer/frm_transferencias.h"
#include "transfer/grabacion.h"
#include "transfer/restablecer.h"

namespace {

using transfer::Restablecer;

// Closes the status window on every way out.
class CerrarEspera {
 public:
  ~CerrarEspera() {
    rt::Try([] { maker::gVentanaEspera().Cerrar(); });
  }
};

using transfer::Texto;

}  // namespace

// ---- Grids --------------------------------------------------------------------------------------

namespace {

struct Columna {
  const char* titulo;
  int blancos;  // 0: as designed
};

}  // namespace

static void Armar(frmQUARNEL_TRANSFERENCIAS& w, ui::FlexGrid& g, std::initializer_list<Columna> cs,
                  bool fijarColumnas) {
  g.Clear();
  g.SetRows(2);
  g.SetFixedCols(0);  // designed without a fixed column: the first column is data
  if (fijarColumnas || g.Cols() != static_cast<int>(cs.size()))
    g.SetCols(static_cast<int>(cs.size()));
  int c = 0;
  for (const Columna& col : cs) {
    g.SetTextMatrix(0, c, QString::fromUtf8(col.titulo));
    if (col.blancos > 0) g.SetColWidth(c, w.TextWidth(rt::Space(col.blancos)));
    ++c;
  }
}

void frmQUARNEL_TRANSFERENCIAS::ArmarGrillaPosicionOrigen() {
  Armar(*this, *GridPosicionOrigen,
        {{"IdPosicion", 0}, {"Descripcion", 45}, {"U.M.", 11}, {"Cant", 12}}, false);
  Campo(QStringLiteral("cantidad")).SetText(QStringLiteral("0"));
  lblcantidad->SetCaption(QStringLiteral("0"));
  DescartarPropuesta();
}

void frmQUARNEL_TRANSFERENCIAS::ArmarGrillaLoteOrigen() {
  Armar(*this, *GridLoteOrigen, {{"NroLote", 50}, {"U.M.", 11}, {"Cant", 12}}, false);
  filaLotes_ = 0;
  Campo(QStringLiteral("cantidad")).SetText(QStringLiteral("0"));
  lblcantidad->SetCaption(QStringLiteral("0"));
  DescartarPropuesta();
}

void frmQUARNEL_TRANSFERENCIAS::ArmarGrillaPosicionDestino() {
  Armar(*this, *GridPosicionDestino, {{"IdPosicion", 35}, {"U.M.", 11}, {"Cant", 12}}, false);
}

void frmQUARNEL_TRANSFERENCIAS::ArmarGrillaArticulos() {
  Armar(*this, *GridArticulos, {{"IdArticulo", 17}, {"Descripcion", 35}, {"U.M", 10}, {"Cant", 14}},
        true);
}

void frmQUARNEL_TRANSFERENCIAS::LimpiarGrillas() {
  ArmarGrillaPosicionOrigen();
  ArmarGrillaLoteOrigen();
  ArmarGrillaPosicionDestino();
}

void frmQUARNEL_TRANSFERENCIAS::DescartarPropuesta(bool porCambio) {
  const bool habia = Documento.DescartarPropuesta();
  if (habia) {
    ArmarGrillaPosicionDestino();
    cmdAceptarART->SetToolTipText(QString());
  }
  // Rebuilding the grids or making a new proposal is no change of the operator's.
  if (!porCambio)
    propuestaCambiada_ = false;
  else if (habia)
    propuestaCambiada_ = true;
}

// ---- Loaders ------------------------------------------------------------------------------------

namespace {

// Writes each record into the last row and adds one; the trailing empty row goes when at least
// one record was written. The grid is drawn once, full.
template <typename Escribir>
void Llenar(ui::FlexGrid& g, ado::Recordset& rs, Escribir escribir) {
  ui::RedrawOff sinDibujar(g);
  if (rs.State() == ado::adStateOpen && !rs.BOF()) {
    rs.MoveFirst();
    while (!rs.EOF_()) {
      escribir(g.Rows() - 1);
      g.SetRows(g.Rows() + 1);
      rs.MoveNext();
    }
  }
  if (g.Rows() > 2) g.SetRows(g.Rows() - 1);
  // A column is never narrower than its widest value with a blank either side: no number is cut
  // at the grid's edge; a grid wider than its frame scrolls sideways to it.
  const ui::Host& host = ui::CurrentHost();
  for (int c = 0; c < g.Cols(); ++c) {
    if (g.ColWidth(c) == 0) continue;  // hidden by design
    int ancho = g.ColWidth(c);
    for (int r = 1; r < g.Rows(); ++r)
      ancho = std::max(ancho, host.TextWidth(QStringLiteral("  ") + g.TextMatrix(r, c), g.Font()));
    if (ancho != g.ColWidth(c)) g.SetColWidth(c, ancho);
  }
}

}  // namespace

void frmQUARNEL_TRANSFERENCIAS::CargarPosicionesOrigen() {
  maker::Funciones& f = maker::gFunciones();
  ArmarGrillaLoteOrigen();
  const QString a = f.FormatearCodigo(Campo(QStringLiteral("IDARTICULO")).Text(), 25);
  const QString w = f.FormatearCodigo(rt::Trim(Campo(QStringLiteral("iddeposito")).Text()), 4);
  QString sql =
      QStringLiteral(
          "SELECT MA_POSICIONES.IDPOSICION,MA_POSICIONES.DESCRIPCION,MA_POSICIONES.idunidad, "
          "ISNULL(sum(ac_saldoslayout.saldoposicion),0) as cantidad FROM  ") +
      QStringLiteral(
          " AC_SALDOSLAYOUT INNER JOIN MA_POSICIONES ON AC_SALDOSLAYOUT.IDPOSICION "
          "=MA_POSICIONES.IDPOSICION ") +
      QStringLiteral(" WHERE AC_SALDOSLAYOUT.IDARTICULO=") + Texto(a) + QStringLiteral(" ") +
      QStringLiteral(" AND SALDOPOSICION>0 ") + QStringLiteral(" and ac_saldoslayout.iddeposito=") +
      Texto(w) +
      // The position belongs to the same warehouse as the balance.
      QStringLiteral(" and MA_POSICIONES.iddeposito=ac_saldoslayout.iddeposito") +
      QStringLiteral(
          " GROUP BY MA_POSICIONES.IDPOSICION,MA_POSICIONES.DESCRIPCION ,MA_POSICIONES.idunidad");
  auto rs = std::make_shared<ado::Recordset>();
  gBaseDatos->AbrirRecordset(sql, *rs, nullptr, 0, 1, -1, true);
  ui::FlexGrid& g = *GridPosicionOrigen;
  Llenar(g, *rs, [&](int fila) {
    g.SetTextMatrix(fila, 0, f.CampoATexto(rs->Fields(QStringLiteral("IdPosicion")).Value()));
    g.SetTextMatrix(fila, 1, f.CampoATexto(rs->Fields(QStringLiteral("Descripcion")).Value()));
    g.SetTextMatrix(fila, 2, f.CampoATexto(rs->Fields(QStringLiteral("IdUnidad")).Value()));
    g.SetTextMatrix(fila, 3, f.CampoATexto(rs->Fields(QStringLiteral("Cantidad")).Value()));
  });
  gBaseDatos->CierraRecordset(*rs);
}

void frmQUARNEL_TRANSFERENCIAS::CargarLotesOrigen() {
  maker::Funciones& f = maker::gFunciones();
  ArmarGrillaLoteOrigen();
  ui::FlexGrid& o = *GridPosicionOrigen;
  if (!(o.Row() > 0 && o.Rows() > 1)) return;
  const QString p = rt::Trim(o.TextMatrix(o.Row(), 0));
  const QString a = f.FormatearCodigo(Campo(QStringLiteral("IDARTICULO")).Text(), 25);
  const QString w = f.FormatearCodigo(rt::Trim(Campo(QStringLiteral("iddeposito")).Text()), 4);
  QString sql =
      QStringLiteral(
          "SELECT ISNULL(nrolote,'')AS NROLOTE ,idunidadposicion, ISNULL(sum(saldoposicion),0) "
          "as cantidad FROM  ") +
      QStringLiteral(" AC_SALDOSLAYOUT  ") + QStringLiteral(" WHERE IDARTICULO=") + Texto(a) +
      QStringLiteral(" ") + QStringLiteral(" AND IDPOSICION=") + Texto(p) + QStringLiteral(" ") +
      QStringLiteral(" AND SALDOPOSICION>0 ") + QStringLiteral(" and ac_saldoslayout.iddeposito=") +
      Texto(w) + QStringLiteral(" GROUP BY IDARTICULO,IDPOSICION,NROLOTE,idunidadposicion");
  auto rs = std::make_shared<ado::Recordset>();
  gBaseDatos->AbrirRecordset(sql, *rs, nullptr, 0, 1, -1, true);
  ui::FlexGrid& g = *GridLoteOrigen;
  Llenar(g, *rs, [&](int fila) {
    g.SetTextMatrix(fila, 0, f.CampoATexto(rs->Fields(QStringLiteral("NroLote")).Value()));
    g.SetTextMatrix(fila, 1, f.CampoATexto(rs->Fields(QStringLiteral("IdUnidadposicion")).Value()));
    g.SetTextMatrix(fila, 2, f.CampoATexto(rs->Fields(QStringLiteral("Cantidad")).Value()));
  });
  gBaseDatos->CierraRecordset(*rs);
  filaLotes_ = o.Row();
}

void frmQUARNEL_TRANSFERENCIAS::CargarArticulosPosicion() {
  maker::Funciones& f = maker::gFunciones();
  maker::VentanaEspera& espera = maker::gVentanaEspera();
  CerrarEspera cerrar;  // the status window goes on every way out
  espera.Mostrar(QStringLiteral("Obteniendo Articulos...."), 0);
  ArmarGrillaArticulos();
  const QString o = Campo(QStringLiteral("IDposicionorigen")).Text();
  if (rt::Trim(o).isEmpty()) return;
  const QString w = f.FormatearCodigo(rt::Trim(Campo(QStringLiteral("iddeposito")).Text()), 4);
  // The origin and every position below it; the operator's code is taken literally.
  QString sql = QStringLiteral(
                    "SELECT AC_SALDOSLAYOUT.idarticulo,AC_SALDOSLAYOUT.idunidadposicion,"
                    "v_ma_articulos.descripcion, ISNULL(sum(saldoposicion),0) as cantidad FROM  ") +
                QStringLiteral(
                    " AC_SALDOSLAYOUT inner join v_ma_articulos on  "
                    "AC_SALDOSLAYOUT.idarticulo=v_ma_articulos.idarticulo ") +
                QStringLiteral(" WHERE 1=1") +
                transfer::CondicionPrefijo(QStringLiteral("AC_SALDOSLAYOUT.IDPOSICION"), o) +
                QStringLiteral(" ") + QStringLiteral(" AND SALDOPOSICION>0 ") +
                QStringLiteral(" and ac_saldoslayout.iddeposito=") + Texto(w) +
                QStringLiteral(
                    " GROUP BY AC_SALDOSLAYOUT.idarticulo,AC_SALDOSLAYOUT.idunidadposicion,"
                    "v_ma_articulos.descripcion");
  auto rs = std::make_shared<ado::Recordset>();
  gBaseDatos->AbrirRecordset(sql, *rs, nullptr, 0, 1, -1, true);
  ui::FlexGrid& g = *GridArticulos;
  Llenar(g, *rs, [&](int fila) {
    const QString id = rt::Trim(f.CampoATexto(rs->Fields(QStringLiteral("IdArticulo")).Value()));
    const QString d = rt::Trim(f.CampoATexto(rs->Fields(QStringLiteral("Descripcion")).Value()));
    espera.Actualizar(0, id, d,
                      QString::number(rs->AbsolutePosition()) + QStringLiteral(" de ") +
                          QString::number(rs->RecordCount()));
    g.SetTextMatrix(fila, 0, id);
    g.SetTextMatrix(fila, 1, d);
    g.SetTextMatrix(fila, 2, f.CampoATexto(rs->Fields(QStringLiteral("IdUnidadposicion")).Value()));
    g.SetTextMatrix(fila, 3, f.CampoATexto(rs->Fields(QStringLiteral("Cantidad")).Value()));
  });
  gBaseDatos->CierraRecordset(*rs);
}

// ---- Buttons ------------------------------------------------------------------------------------

void frmQUARNEL_TRANSFERENCIAS::CMDVerLotes_Click() {
  CargarLotesOrigen();
  if (!frmLoteOrigen->Visible()) {
    CmdAsignarDestino_Click();
  } else {
    GridLoteOrigen->SetFocus();
  }
}

void frmQUARNEL_TRANSFERENCIAS::CmdAsignarDestino_Click() {
  maker::Funciones& f = maker::gFunciones();
  ui::FlexGrid& l = *GridLoteOrigen;
  DescartarPropuesta();
  const QString cant = l.TextMatrix(l.Row(), 2);
  if (f.ValorDoble(cant) > 0 && l.Rows() > 1) {
    Campo(QStringLiteral("cantidad")).SetText(cant);
    lblcantidad->SetCaption(cant);
    Campo(QStringLiteral("cantidad")).SetFocus();
  } else {
    Campo(QStringLiteral("cantidad")).SetText(QStringLiteral("0"));
    lblcantidad->SetCaption(QStringLiteral("0"));
  }
  cmdAceptarART->SetToolTipText(QStringLiteral("Transferir Articulo: ") +
                                Campo(QStringLiteral("idarticulo")).Text() +
                                QStringLiteral(" Nrolote: ") + l.TextMatrix(l.Row(), 0));
}

void frmQUARNEL_TRANSFERENCIAS::cmdAceptarART_Click() {
  // What the save would write, exactly, not the grid's text.
  if (!(Documento.TotalPropuesto() > 0)) {
    // Nothing to move. Where a change dropped the destinations, the click says so rather than
    // doing nothing in silence.
    if (propuestaCambiada_) {
      ui::MsgBox(TextoPropuestaDescartada(), ui::Mb::OKOnly | ui::Mb::Exclamation,
                 QStringLiteral("Aviso al operador..."));
      Campo(QStringLiteral("cantidad")).SetFocus();
    }
    return;
  }
  // The header rules only check while the save drives the window; reset on every way out.
  Restablecer fin(EnProceso);
  EnProceso = true;
  if (ValidarEncabezado()) {
    GrabarTransferencia();
    SSTab1->SetTabEnabled(2, true);
  }
}

// ---- Save and delete ----------------------------------------------------------------------------

void frmQUARNEL_TRANSFERENCIAS::MostrarClave(const transfer::ClaveDocumento& clave) {
  rt::Try([&] {
    Campo(QStringLiteral("SUCURSAL")).SetText(clave.Sucursal);
    Campo(QStringLiteral("NUMERO")).SetText(clave.Numero);
    Campo(QStringLiteral("LETRA")).SetText(clave.Letra);
  });
}

void frmQUARNEL_TRANSFERENCIAS::GrabarTransferencia() {
  maker::Funciones& f = maker::gFunciones();
  HayError = false;
  const std::optional<transfer::PropuestaArticulo>& p = Documento.Propuesta();

  // The rows as the destinations were proposed; the key goes in last. Anything that fails here
  // abandons the whole save.
  std::function<QStringList(const transfer::ClaveDocumento&)> filas;
  if (EsNuevo && p && !p->Destinos.empty()) {
    try {
      filas = Documento.FilasPropuesta(Campo(QStringLiteral("idmotivostock")).Text());
    } catch (const rt::ProgramEnded&) {
      throw;
    } catch (const std::exception& e) {
      f.TratarError(rt::ToError(e));
      HayError = true;
    }
  }
  const bool armado = static_cast<bool>(filas);
  if (armado) {
    // Under the document's number, or a new one taken inside the transaction; the header then
    // shows the key written.
    const std::optional<transfer::ClaveDocumento> escrita = Documento.Grabar(filas);
    HayError = !escrita;
    if (escrita) MostrarClave(*escrita);
  }
  // A save lost with its session wrote nothing: the grids and the proposal stay, so that the
  // operator can save the same transfer again once the connection is back.
  const bool perdida = HayError && armado && Documento.GrabacionPerdida();
  if (SSTab1->CurrentTab() == 0 && !perdida) LimpiarGrillas();
}

void frmQUARNEL_TRANSFERENCIAS::BorrarTransferencia() {
  HayError = false;
  if (!EsBorrado) return;
  // The document shown from the database, not whatever the boxes hold now.
  if (!Documento.Clave()) return;
  long borradas = 0;
  const bool ok = Documento.Borrar(borradas);
  HayError = !ok;
  if (ok && borradas == 0)
    ui::MsgBox(TextoNadaBorrado(), ui::Mb::OKOnly | ui::Mb::Exclamation,
               QStringLiteral("Aviso al operador..."));
}
