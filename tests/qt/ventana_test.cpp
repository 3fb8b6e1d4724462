// The main window drawn at its design size with the default font: every caption and every
// column of the tabs' grids fits where the design puts it.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

#include "qt_support.h"
#include "transfer/sesion_ventana.h"

namespace {

class VentanaDibujada : public SesionVentana {
 protected:
  void SetUp() override {
    SesionVentana::SetUp();
    if (HasFatalFailure()) return;
    // The demo's texts: the default warehouse and reason, an article kept in nine positions.
    const QString articulo = QString("1001").rightJustified(25);  // stored as the program pads it
    Insertar("TA_USUARIOS", {{"Nombre", "o'neil"}, {"UNegocio", "   1"}});
    Insertar(
        "V_TA_DEPOSITO",
        {{"IdDeposito", "   1"}, {"Descripcion", "Depósito Central"}, {"UnidadNegocio", "   1"}});
    Insertar("V_TA_MotivoStock",
             {{"IdMotivoStock", "   1"}, {"Descripcion", "Reubicación interna"}});
    Insertar("TA_CONFIGURACION",
             {{"CLAVE", "MOTIVOSTOCKDEFAULT"}, {"GRUPO", "DATOS"}, {"VALOR", "1"}});
    Insertar("V_MA_ARTICULOS", {{"IdArticulo", articulo},
                                {"Descripcion", "Tomate perita en lata 400 g"},
                                {"Presentacion", "Caja x 24"},
                                {"IdUnidad", "UN"},
                                {"UsaLote", true}});
    Insertar("S_TA_EQUIV", {{"IdArticulo", articulo},
                            {"IDUNIDAD", "UN"},
                            {"IDUNIDAD_EQUIV", "UN"},
                            {"Coeficiente", 1}});
    for (int i = 1; i <= 9; ++i) {
      const QString id = QString("AA0010%1").arg(i);
      Insertar("MA_POSICIONES", {{"IdDeposito", "   1"},
                                 {"IdPosicion", id},
                                 {"Descripcion", QString("AA-001 Nivel %1").arg(i)},
                                 {"ORDENINGRESO", i},
                                 {"IdUnidad", "UN"},
                                 {"HABILITADO", true},
                                 {"CAPACIDAD", 100},
                                 {"TITULO", false}});
      Insertar("ac_saldoslayout", {{"IdDeposito", "   1"},
                                   {"IdPosicion", id},
                                   {"IdArticulo", articulo},
                                   {"NroLote", "L2601-000"},
                                   {"idunidadposicion", "UN"},
                                   {"saldoPOSICION", 12.5},
                                   {"idunidadArticulo", "UN"},
                                   {"SaldoArticulo", 12.5}});
    }
  }
};

TEST_F(VentanaDibujada, CaptionsAndGridColumnsFitAtTheDesignSize) {
  qttest::HostScope hs;
  frmQUARNEL_TRANSFERENCIAS& v = Mostrar(AbrirSesion);
  qtb::FormWindow* w = hs.host().FindWindow(v);
  ASSERT_TRUE(w);
  // The article: its origin positions fill more rows than the grid shows.
  ui::TextBox& articulo = v.Campo("IdArticulo");
  articulo.SetText("1001");
  int enter = 13;
  v.TxtFields_KeyDown(articulo.Index(), enter, 0);
  ASSERT_EQ(v.GridPosicionOrigen->Rows(), 10);
  QCoreApplication::processEvents();

  EXPECT_EQ(v.lblDescMotivo->Caption(), "Reubicación interna");
  EXPECT_EQ(v.LblDescDeposito->Caption(), "Depósito Central");
  for (ui::Control* c : v.Controls()) {
    if (c->Kind() != ui::Kind::Label) continue;
    auto* l = qobject_cast<QLabel*>(w->WidgetOf(c));
    ASSERT_TRUE(l) << c->Name().toStdString();
    EXPECT_LE(l->sizeHint().width(), l->width())
        << c->Name().toStdString() << ": " << l->text().toStdString();
  }

  auto* combo = qobject_cast<QComboBox*>(w->WidgetOf(v.CmbLista));
  ASSERT_TRUE(combo);
  EXPECT_EQ(combo->currentText().trimmed(), "TRP - Transferencia entre Posiciones");
  EXPECT_LE(combo->sizeHint().width(), combo->width());

  // The grids of the article tab show every column without scrolling sideways, also with the
  // vertical scroll bar of a long list.
  for (ui::FlexGrid* g : {v.GridPosicionOrigen, v.GridLoteOrigen, v.GridPosicionDestino}) {
    auto* view = qobject_cast<QTableView*>(w->WidgetOf(g));
    ASSERT_TRUE(view && view->isVisible()) << g->Name().toStdString();
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0) << g->Name().toStdString();
  }
  auto* origen = qobject_cast<QTableView*>(w->WidgetOf(v.GridPosicionOrigen));
  EXPECT_TRUE(origen->verticalScrollBar()->isVisible());
}

// Every column of the window's grids is at least as wide as its widest value (the grid may
// scroll sideways to it): no number is cut at the grid's edge.
TEST_F(VentanaDibujada, NoGridValueIsCutAtTheDesignSize) {
  const QString otro = QString("20020").rightJustified(25);
  Insertar("V_MA_ARTICULOS", {{"IdArticulo", otro},
                              {"Descripcion", "Aceite de girasol 1,5 l"},
                              {"IdUnidad", "KG"},
                              {"UsaLote", false}});
  Insertar("ac_saldoslayout", {{"IdDeposito", "   1"},
                               {"IdPosicion", "AA00101"},
                               {"IdArticulo", otro},
                               {"NroLote", ""},
                               {"idunidadposicion", "KG"},
                               {"saldoPOSICION", 98765.4321},
                               {"idunidadArticulo", "KG"},
                               {"SaldoArticulo", 98765.4321}});
  qttest::HostScope hs;
  frmQUARNEL_TRANSFERENCIAS& v = Mostrar(AbrirSesion);
  qtb::FormWindow* w = hs.host().FindWindow(v);
  ASSERT_TRUE(w);
  auto columnasEnteras = [&](ui::FlexGrid* g) {
    QCoreApplication::processEvents();
    auto* view = qobject_cast<QTableView*>(w->WidgetOf(g));
    ASSERT_TRUE(view && view->isVisible()) << g->Name().toStdString();
    ASSERT_GT(view->model()->rowCount(), 0) << g->Name().toStdString();
    // The room a cell's text has: the column less the style's margin on each side.
    const int margen =
        2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    for (int c = 0; c < view->model()->columnCount(); ++c) {
      if (view->isColumnHidden(c)) continue;
      for (int r = 0; r < view->model()->rowCount(); ++r) {
        const QModelIndex i = view->model()->index(r, c);
        const QVariant letra = i.data(Qt::FontRole);
        const QFontMetrics fm(letra.isValid() ? letra.value<QFont>() : view->font());
        const QString texto = i.data().toString();
        EXPECT_LE(fm.horizontalAdvance(texto) + margen, view->columnWidth(c))
            << g->Name().toStdString() << " column " << c << ": " << texto.toStdString();
      }
    }
  };
  ui::TextBox& articulo = v.Campo("IdArticulo");
  articulo.SetText("1001");
  int enter = 13;
  v.TxtFields_KeyDown(articulo.Index(), enter, 0);
  v.GridPosicionOrigen->SetRow(1);
  v.CargarLotesOrigen();
  for (ui::FlexGrid* g : {v.GridPosicionOrigen, v.GridLoteOrigen}) columnasEnteras(g);

  v.SSTab1->SetCurrentTab(1);
  v.Campo("IdposicionOrigen").SetText("AA0010");
  v.CargarArticulosPosicion();
  ASSERT_EQ(v.GridArticulos->Rows(), 3);
  columnasEnteras(v.GridArticulos);
  // A column now wider than before does not push the columns before it out of view: the grid
  // opens at its first column and scrolls sideways when the operator asks.
  auto* articulos = qobject_cast<QTableView*>(w->WidgetOf(v.GridArticulos));
  EXPECT_GT(articulos->horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(articulos->horizontalScrollBar()->value(), 0);
}

}  // namespace
