#pragma once
// The layout of the main window as a pure function over rectangles in twips: what the resize
// event computes from the window's outer size and the current places of the controls. The
// values are single precision, as the window's geometry is.

namespace transfer {

struct Rect {
  float Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const Rect&) const = default;
};

// The controls the resize moves or sizes, plus the ones it reads.
struct Disposicion {
  Rect Barkon1;
  Rect FrmEncABEZADO;
  Rect SSTab1;
  // Tab 1 ("Por Posicion").
  Rect TreeOrigen;
  Rect TreeDestino;
  Rect LBLPOSDESTINO;
  Rect FrmArticulosTree;
  Rect GridArticulos;  // relative to FrmArticulosTree
  Rect frmPosicionOrigenDestino;
  // Tab 2 ("Ver Detalles").
  Rect frmGrillas;
  Rect GridDetalle;  // relative to frmGrillas
  Rect LblDetalle;   // relative to frmGrillas
  bool operator==(const Disposicion&) const = default;
};

// The layout after a resize to the outer size `ancho` x `alto` with tab `tab` current. The tab
// control, the header frame and the toolbar always follow the window; the controls of tab 1 or
// tab 2 are laid out only when that tab is current. A width or height that would come out
// negative is not applied: the control keeps its size and the later rules read that size.
Disposicion CalcularDisposicion(const Disposicion& actual, float ancho, float alto, int tab);

}  // namespace transfer
