#pragma once
// What the two lookup dialogs, the list (Lib_FrmCons3) and the tree (Lib_FrmCons3Tree), share
// with the lookup controller: the variables it sets before it shows a dialog and reads after the
// dialog hides itself, and how a dialog ends. Accepting or cancelling hides the dialog; a cancel
// (also the close box) hands nothing back.

#include <QString>

#include "platform/runtime/collection.h"
#include "platform/runtime/variant.h"
#include "platform/ui/form.h"

class DialogoConsulta : public ui::Form {
 public:
  ~DialogoConsulta() override;

  // ---- Public variables (the controller's contract) ----
  QString sql;
  QString CampoDevuelto;
  rt::CollectionPtr CmpsDevueltos;
  bool CheckBoxes = false;
  QString gConnString;
  rt::Variant ValorDevuelto;
  QString FiltroInicial;
  QString CampoBusqueda;
  bool OrdenarPorLwv = false;
  rt::CollectionPtr Valores;
  rt::CollectionPtr Cantidades;
  bool UsaCantidades = false;

  // Nothing chosen: ValorDevuelto empty, CmpsDevueltos and Valores released; the dialog hides.
  void CmdCancelar_Click();

 protected:
  explicit DialogoConsulta(QString nombre);

  // A show begins: the dialog is neither accepted nor cancelled yet.
  void Empezar() { terminado_ = false; }
  // Accepted or cancelled: the dialog hides.
  void Terminar();
  // First thing when the dialog unloads: a dialog still shown and not ended was closed by its
  // close box, which is a cancel.
  void CerrarComoCancelar();

 private:
  bool terminado_ = false;  // accepted or cancelled since it was shown
};
