#pragma once
// FrmMvVentas ("Form1"), an inert form kept with the shell: two grids, a serial port and a
// toolbar placed on it, and procedures with empty bodies. Nothing loads or calls it.

#include <QString>

#include "platform/ui/controls.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/form.h"

class FrmMvVentas : public ui::Form {
 public:
  FrmMvVentas();

  void AgregoRegargo(const QString& cualquierimporte) {}
  void AnulacionCompleta(const QString& TC, const QString& Sucursal, const QString& Numero,
                         const QString& Letra) {}
  void ObtieneBorrador() {}
  void MSComm1_OnComm() {}

  ui::FlexGrid& MSFlexGrid1;
  ui::FlexGrid& MSFlexGrid3;
  // The serial port has no window of its own (hidden at run time); the toolbar is a strip along
  // the top. Neither is ever used.
  ui::Image& MSComm1;
  ui::PictureBox& TbarImp;
};
