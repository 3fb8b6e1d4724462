#pragma once
// Controles: the text-box helpers of the data-entry forms: finding a box by its DataField,
// emptying the boxes, the accept keys, moving to the next control and filtering typed
// characters.

#include <QString>

#include "platform/runtime/variant.h"
#include "platform/ui/form.h"

namespace ui {
class TextBox;
}

namespace maker {

class Controles {
 public:
  // The Index of the box whose DataField equals `name` ignoring case. An unknown name raises 9
  // naming the field: every index is a valid box, so no index may stand for "not found".
  int IndiceCampo(const QString& name, const ui::ControlArray<ui::TextBox>& boxes,
                  const rt::Variant& optional = {}) const;

  // Empties every box (their Change events run). The table and connection are not needed.
  void LimpiarCampos(const ui::ControlArray<ui::TextBox>& boxes, const QString& table = {},
                     const QString& connString = {}) const;

  // The keys that accept a box or a grid cell: Enter (13), Esc (27), Up (38) and Down (40).
  // Esc is one so that the grid editor of the position proposal can leave a cell with it.
  bool EsTeclaAceptar(int keyCode) const;

  // Moves the focus after an accept key: Up to the previous control in tab order, Esc nowhere,
  // any other key (Enter, Down) to the next one. `where` is the control that got the key, or
  // the form (its active control is the starting point). Nothing happens when no other control
  // can take the focus, nor when the focus is already on another control than `where` (what
  // handled the key placed it there).
  void SiguienteControl(int keyCode, ui::Control& where) const;

  // Filters a character typed into a box, by reference: 0 cancels it. A box whose DataField is
  // "Cantidad" (a quantity, never negative) takes digits, one decimal separator of the
  // workstation (either "." or "," typed becomes it) and control keys (Backspace, Enter...);
  // everything else, the minus sign included, is cancelled. Other boxes take every character.
  void FiltrarTecla(const ui::TextBox& box, int& keyAscii) const;
};

Controles& gControles();

}  // namespace maker
