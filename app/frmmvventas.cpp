/*
 * Lays out FrmMvVentas: the toolbar strip along the top, both grids stacked beneath it, and the
 * serial-port image hidden. No events are wired.
 */
#include "app/frmmvventas.h"

FrmMvVentas::FrmMvVentas()
    : ui::Form(QStringLiteral("FrmMvVentas")),
      MSFlexGrid1(Add<ui::FlexGrid>(QStringLiteral("MSFlexGrid1"))),
      MSFlexGrid3(Add<ui::FlexGrid>(QStringLiteral("MSFlexGrid3"))),
      MSComm1(Add<ui::Image>(QStringLiteral("MSComm1"))),
      TbarImp(Add<ui::PictureBox>(QStringLiteral("TbarImp"))) {
  SetCaption(QStringLiteral("Form1"));
  Move(0, 0, 6000, 4500);
  TbarImp.Move(0, 0, 5880, 420);
  MSFlexGrid1.Move(120, 540, 5640, 1680);
  MSFlexGrid3.Move(120, 2340, 5640, 1560);
  MSComm1.SetVisible(false);
}
