/*
 * Computes the main window's layout after a resize. It copies the current rectangles, sizes the
 * tab control to the outer size less fixed margins, and makes the header and toolbar as wide as
 * the tab. Only the current tab's controls are then laid out. Each rule reads sizes that earlier
 * rules set, so their order matters.
 */
#include "transfer/disposicion.h"

namespace transfer {

namespace {

// A size is applied only when it is not negative; otherwise the old one stays.
void Medida(float& destino, float valor) {
  if (valor >= 0) destino = valor;
}

}  // namespace

Disposicion CalcularDisposicion(const Disposicion& actual, float ancho, float alto, int tab) {
  Disposicion d = actual;
  // For example, with alto 6000 and Top 800, Height becomes 6000 - 800 - 500 = 4700.
  Medida(d.SSTab1.Height, alto - d.SSTab1.Top - 500.0f);
  Medida(d.SSTab1.Width, ancho - d.SSTab1.Left - 200.0f);
  Medida(d.FrmEncABEZADO.Width, d.SSTab1.Width);
  Medida(d.Barkon1.Width, d.SSTab1.Width);

  if (tab == 1) {
    Medida(d.TreeOrigen.Height, d.SSTab1.Height - d.TreeOrigen.Top - 200.0f);
    Medida(d.TreeDestino.Height, d.TreeOrigen.Height);
    // The tree keeps its width and is placed 150 twips in from the tab's right edge; its label
    // follows it.
    d.TreeDestino.Left = d.SSTab1.Width - d.TreeDestino.Width - 150.0f;
    d.LBLPOSDESTINO.Left = d.TreeDestino.Left;
    Medida(d.FrmArticulosTree.Width, d.TreeDestino.Left - d.FrmArticulosTree.Left - 70.0f);
    Medida(d.GridArticulos.Width, d.FrmArticulosTree.Width - d.GridArticulos.Left - 100.0f);
    // The frame's bottom lines up with the bottom of TreeOrigen.
    Medida(d.FrmArticulosTree.Height,
           d.TreeOrigen.Top + (d.TreeOrigen.Height - d.FrmArticulosTree.Top));
    Medida(d.GridArticulos.Height, d.FrmArticulosTree.Height - d.GridArticulos.Top - 100.0f);
    // This centres the frame between FrmArticulosTree.Left and TreeDestino.Left. With 100 and 5100
    // and a width of 1000, the centre is 2600 and Left is 2100.
    d.frmPosicionOrigenDestino.Left = (d.TreeDestino.Left - d.FrmArticulosTree.Left) / 2.0f +
                                      d.FrmArticulosTree.Left -
                                      d.frmPosicionOrigenDestino.Width / 2.0f;
  } else if (tab == 2) {
    Medida(d.frmGrillas.Height, d.SSTab1.Height - d.frmGrillas.Top - 200.0f);
    d.frmGrillas.Left = 75.0f;
    Medida(d.frmGrillas.Width, d.SSTab1.Width - d.frmGrillas.Left - 400.0f);
    Medida(d.GridDetalle.Width, d.frmGrillas.Width - d.GridDetalle.Left - 100.0f);
    Medida(d.GridDetalle.Height, d.frmGrillas.Height - d.GridDetalle.Top - 200.0f);
    Medida(d.LblDetalle.Width, d.GridDetalle.Width);
  }
  return d;
}

}  // namespace transfer
