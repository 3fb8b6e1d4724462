// The tabs of the main window: what entering a tab does, the reset of the "Por Posicion" tab
// and the detail view of a stored document.

#include "app/shell.h"
#include "platform/maker/globales.h"
#include "platform/maker/ventanaespera.h"
#include "platform/runtime/strings.h"
#include "transfer/frm_transferencias.h"
#include "transfer/grabacion.h"

namespace {

struct ColumnaDetalle {
  const char* titulo;
  int blancos;  // width: that many blanks in the window's font
};

constexpr ColumnaDetalle kColumnasDetalle[] = {
    {"IdArticulo", 20}, {"Descripcion", 45}, {"Presentacion", 30}, {"Marca", 20},
    {"Nrolote", 25},    {"Cantidad", 20},    {"Posicion", 25},     {"Id", 0},
};

}  // namespace

void frmQUARNEL_TRANSFERENCIAS::SSTab1_Click(int PreviousTab) {
  const int tab = SSTab1->CurrentTab();
  if (tab == 0) {
    LimpiarGrillas();
    return;
  }
  if (tab == 1) {
    LimpiarPosiciones(true);
  } else if (tab == 2) {
    CargarTransferencia();
  } else {
    return;
  }
  // The current tab's controls follow the tab's size, by the same rules as a resize; the tab
  // control itself, the header and the toolbar stay where they are.
  const transfer::Disposicion actual = DisposicionActual();
  transfer::Disposicion d =
      transfer::CalcularDisposicion(actual, actual.SSTab1.Left + actual.SSTab1.Width + 200.0f,
                                    actual.SSTab1.Top + actual.SSTab1.Height + 500.0f, tab);
  d.SSTab1 = actual.SSTab1;
  d.FrmEncABEZADO = actual.FrmEncABEZADO;
  d.Barkon1 = actual.Barkon1;
  AplicarDisposicion(d);
}

void frmQUARNEL_TRANSFERENCIAS::LimpiarPosiciones(bool reconstruirArboles) {
  Campo(QStringLiteral("IdposicionOrigen")).SetText(QString());
  Campo(QStringLiteral("IdposicionDestino")).SetText(QString());
  if (reconstruirArboles) {
    ArmarTreeVAutomatico(*TreeOrigen);
    ArmarTreeVAutomatico(*TreeDestino);
  }
  ArmarGrillaArticulos();
}

void frmQUARNEL_TRANSFERENCIAS::ArmarGrillaDetalle() {
  ui::FlexGrid& g = *GridDetalle;
  g.Clear();
  g.SetRows(2);
  g.SetCols(8);
  for (int c = 0; c < 8; ++c) {
    g.SetTextMatrix(0, c, QString::fromLatin1(kColumnasDetalle[c].titulo));
    g.SetColWidth(
        c, kColumnasDetalle[c].blancos > 0 ? TextWidth(rt::Space(kColumnasDetalle[c].blancos)) : 0);
  }
}

void frmQUARNEL_TRANSFERENCIAS::CargarTransferencia() {
  maker::Funciones& f = maker::gFunciones();
  ui::FlexGrid& g = *GridDetalle;
  // A document may hold thousands of rows: a load that takes long shows how far it is in the
  // status window, and the grid is drawn once, full.
  maker::EsperaLarga espera(QStringLiteral("Obteniendo Detalle...."));
  ArmarGrillaDetalle();
  // The key of the document the window numbered or showed; without one, the key as the boxes
  // show it (the header rules have already put it in its stored form).
  const transfer::ClaveDocumento clave = Documento.Clave().value_or(transfer::ClaveDocumento{
      Campo(QStringLiteral("SUCURSAL")).Text(), Campo(QStringLiteral("NUMERO")).Text(),
      Campo(QStringLiteral("LETRA")).Text()});
  QString sql =
      QStringLiteral(
          "SELECT V_MV_STOCK_QUARNEL.idarticulo,isnull(V_MV_STOCK_QUARNEL.nrolote,'') as nrolote, "
          "V_MV_STOCK_QUARNEL.cantidad, isnull(V_MV_STOCK_QUARNEL.idposicion,'') as idposicion,"
          "V_MV_STOCK_QUARNEL.id, isnull(v_ma_articulos.descripcion,'')as descripcion, "
          "isnull(v_ma_articulos.presentacion,'') as presentacion,"
          "isnull(v_ta_tipoarticulo.descripcion,'') as marca FROM V_MV_STOCK_QUARNEL inner join "
          "v_ma_articulos on V_MV_STOCK_QUARNEL.idarticulo=v_ma_articulos.idarticulo  left join "
          "v_ta_tipoarticulo on v_ma_articulos.idtipo =v_ta_tipoarticulo.idtipo ") +
      QStringLiteral(" WHERE TC='TRP' AND SUCURSAL=") + transfer::Texto(clave.Sucursal) +
      QStringLiteral(" AND NUMERO=") + transfer::Texto(clave.Numero) +
      QStringLiteral(" AND LETRA=") + transfer::Texto(clave.Letra) +
      QStringLiteral(" order by V_MV_STOCK_QUARNEL.id ");
  auto rs = std::make_shared<ado::Recordset>();
  gBaseDatos->AbrirRecordset(sql, *rs, nullptr, 0, 1, -1, true);
  if (rs->State() != ado::adStateOpen) {
    SSTab1->SetTabEnabled(2, false);
    return;  // the data layer has told the operator
  }
  // The tab is switched once, to its final state: switching off the tab that holds the focus
  // would send the focus elsewhere.
  SSTab1->SetTabEnabled(2, !rs->BOF());
  if (!rs->BOF()) {
    static const char* const kCampos[] = {"IdArticulo", "Descripcion", "Presentacion", "Marca",
                                          "NroLote",    "Cantidad",    "IdPosicion",   "Id"};
    const int total = int(rs->RecordCount());
    const QString documento =
        clave.Sucursal + QLatin1Char('-') + clave.Numero + QLatin1Char('-') + clave.Letra;
    ui::RedrawOff sinDibujar(g);
    rs->MoveFirst();
    while (!rs->EOF_()) {
      const int fila = g.Rows() - 1;
      for (int c = 0; c < 8; ++c) {
        QString valor = f.CampoATexto(rs->Fields(QString::fromLatin1(kCampos[c])).Value());
        if (c < 5) valor = rt::Trim(valor);
        g.SetTextMatrix(fila, c, valor);
      }
      g.SetRows(g.Rows() + 1);
      espera.Avance(fila, total, QStringLiteral("Cargando el Detalle de la Transferencia"),
                    documento);
      rs->MoveNext();
    }
    if (g.Rows() > 2) g.SetRows(g.Rows() - 1);
  }
  gBaseDatos->CierraRecordset(*rs);
}
