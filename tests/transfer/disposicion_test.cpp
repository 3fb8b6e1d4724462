// The layout of the main window as a pure function, and its application to the controls.

#include "transfer/disposicion.h"

#include <gtest/gtest.h>

#include "sesion_ventana.h"
#include "transfer/frm_transferencias.h"

namespace {

using transfer::CalcularDisposicion;
using transfer::Disposicion;

// The design places of the window's controls.
Disposicion Diseno() {
  // Each call builds a new window, so every test starts from places that no earlier resize has
  // moved.
  frmQUARNEL_TRANSFERENCIAS v;
  return v.DisposicionActual();
}

// With this size, SSTab1 comes out 9720 - 75 - 200 = 9445 wide and 8295 - 1890 - 500 = 5905 high,
// as the first test checks.
constexpr float kAncho = 9720, kAlto = 8295;

TEST(Disposicion, TheTabsHeaderAndToolbarFollowTheWindow) {
  const Disposicion base = CalcularDisposicion(Diseno(), kAncho, kAlto, 0);
  // The second layout starts from the first one's result, not from the design, so growing both
  // sides by 1000 must grow the tab, header and toolbar by exactly 1000: each is a fixed margin
  // from the window's edge.
  const Disposicion mayor = CalcularDisposicion(base, kAncho + 1000, kAlto + 1000, 0);
  EXPECT_EQ(mayor.SSTab1.Width - base.SSTab1.Width, 1000);
  EXPECT_EQ(mayor.SSTab1.Height - base.SSTab1.Height, 1000);
  EXPECT_EQ(mayor.FrmEncABEZADO.Width - base.FrmEncABEZADO.Width, 1000);
  EXPECT_EQ(mayor.Barkon1.Width - base.Barkon1.Width, 1000);
  EXPECT_EQ(base.SSTab1.Width, kAncho - 75 - 200);
  EXPECT_EQ(base.SSTab1.Height, kAlto - 1890 - 500);
  // Tab 0 lays out nothing of the other tabs.
  EXPECT_EQ(mayor.TreeDestino, base.TreeDestino);
  EXPECT_EQ(mayor.frmGrillas, base.frmGrillas);
}

TEST(Disposicion, TabOneKeepsTheDestinationTreeAtTheRightEdge) {
  const Disposicion d = CalcularDisposicion(Diseno(), kAncho + 1000, kAlto + 500, 1);
  // Tab 1 anchors to the tab's right edge: the destination tree ends 150 inside SSTab1, the
  // articles frame ends 70 before the tree, and the grid, which sits inside that frame, ends 100
  // short of the frame's width.
  EXPECT_EQ(d.TreeDestino.Left + d.TreeDestino.Width, d.SSTab1.Width - 150);
  EXPECT_EQ(d.LBLPOSDESTINO.Left, d.TreeDestino.Left);
  EXPECT_EQ(d.FrmArticulosTree.Left + d.FrmArticulosTree.Width, d.TreeDestino.Left - 70);
  EXPECT_EQ(d.GridArticulos.Left + d.GridArticulos.Width, d.FrmArticulosTree.Width - 100);
  EXPECT_EQ(d.TreeOrigen.Top + d.TreeOrigen.Height, d.SSTab1.Height - 200);
  EXPECT_EQ(d.TreeDestino.Height, d.TreeOrigen.Height);
  EXPECT_EQ(d.FrmArticulosTree.Top + d.FrmArticulosTree.Height,
            d.TreeOrigen.Top + d.TreeOrigen.Height);
  EXPECT_EQ(d.GridArticulos.Top + d.GridArticulos.Height, d.FrmArticulosTree.Height - 100);
  // The position frame's middle lies halfway between the two left edges; with the frame at 1000
  // and the tree at 5000, it must sit at 3000.
  const float centro = d.frmPosicionOrigenDestino.Left + d.frmPosicionOrigenDestino.Width / 2;
  EXPECT_EQ(centro, (d.FrmArticulosTree.Left + d.TreeDestino.Left) / 2);
}

TEST(Disposicion, TabTwoStretchesTheDetail) {
  const Disposicion d = CalcularDisposicion(Diseno(), kAncho + 1000, kAlto + 500, 2);
  // Tab 2 keeps the grids frame 75 from the tab's left, 400 short of its right and 200 short of
  // its bottom; the detail grid and its label share one width.
  EXPECT_EQ(d.frmGrillas.Left, 75);
  EXPECT_EQ(d.frmGrillas.Left + d.frmGrillas.Width, d.SSTab1.Width - 400);
  EXPECT_EQ(d.frmGrillas.Top + d.frmGrillas.Height, d.SSTab1.Height - 200);
  EXPECT_EQ(d.GridDetalle.Left + d.GridDetalle.Width, d.frmGrillas.Width - 100);
  EXPECT_EQ(d.GridDetalle.Top + d.GridDetalle.Height, d.frmGrillas.Height - 200);
  EXPECT_EQ(d.LblDetalle.Width, d.GridDetalle.Width);
}

TEST(Disposicion, ATinyWindowKeepsSizesThatWouldBeNegative) {
  for (int tab : {0, 1, 2}) {
    SCOPED_TRACE(tab);
    const Disposicion antes = Diseno();
    const Disposicion d = CalcularDisposicion(antes, 1500, 1200, tab);
    // With height 1200, 1200 - 1890 - 500 = -1190, so that rule is skipped and the design height
    // stays, while the width rule gives 1500 - 275 = 1225 and is still applied: one skipped rule
    // does not stop the rest.
    EXPECT_EQ(d.SSTab1.Height, antes.SSTab1.Height);  // 1200 - 1890 - 500 < 0
    EXPECT_EQ(d.SSTab1.Width, 1500 - 75 - 200);       // the next rule still runs
    EXPECT_EQ(d.Barkon1.Width, d.SSTab1.Width);
    // On every tab, no control of any tab may come out with a negative size, not only the ones
    // that tab lays out.
    for (const auto* r : {&d.TreeOrigen, &d.TreeDestino, &d.FrmArticulosTree, &d.GridArticulos,
                          &d.frmGrillas, &d.GridDetalle, &d.LblDetalle}) {
      EXPECT_GE(r->Width, 0);
      EXPECT_GE(r->Height, 0);
    }
  }
}

// The window on a session of its own: its third tab reads the document's detail when it is chosen
// (with no session that read fails, and its box would be the test's fault).
using DisposicionVentana = SesionVentana;

TEST_F(DisposicionVentana, ResizingTheWindowMovesItsControls) {
  frmQUARNEL_TRANSFERENCIAS& v = Mostrar(AbrirSesion);
  // Choosing tab 2 before resizing makes OperatorResize lay out frmGrillas, whose right edge is
  // checked below.
  v.SSTab1->SetCurrentTab(2);
  const int ancho = v.Width() + 1000, alto = v.Height() + 600;
  v.OperatorResize(ancho, alto);
  EXPECT_EQ(v.SSTab1->Width(), ancho - 75 - 200);
  EXPECT_EQ(v.SSTab1->Height(), alto - 1890 - 500);
  EXPECT_EQ(v.Barkon1()->Width(), v.SSTab1->Width());
  EXPECT_EQ(v.frmGrillas->Left() + v.frmGrillas->Width(), v.SSTab1->Width() - 400);
  // A width of 300 leaves 25 after the 275 margin, but a height of 300 minus 2390 is negative, so
  // the height rule must be skipped.
  v.OperatorResize(300, 300);  // no error, nothing negative
  EXPECT_GE(v.SSTab1->Width(), 0);
  EXPECT_GE(v.GridDetalle->Height(), 0);
}

}  // namespace
