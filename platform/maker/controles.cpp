#include "platform/maker/controles.h"

#include "platform/runtime/err.h"
#include "platform/runtime/locale.h"
#include "platform/ui/controls.h"

namespace maker {

int Controles::IndiceCampo(const QString& name, const ui::ControlArray<ui::TextBox>& boxes,
                           const rt::Variant&) const {
  for (ui::TextBox* box : boxes.Elements()) {
    if (box->DataField().compare(name, Qt::CaseInsensitive) == 0) return box->Index();
  }
  rt::Raise(rt::kErrSubscript,
            QStringLiteral("No hay un campo '%1' en %2").arg(name, boxes.Name()));
}

void Controles::LimpiarCampos(const ui::ControlArray<ui::TextBox>& boxes, const QString&,
                              const QString&) const {
  for (ui::TextBox* box : boxes.Elements()) box->SetText(QString());
}

bool Controles::EsTeclaAceptar(int keyCode) const {
  return keyCode == ui::Key::Return || keyCode == ui::Key::Escape || keyCode == ui::Key::Up ||
         keyCode == ui::Key::Down;
}

void Controles::SiguienteControl(int keyCode, ui::Control& where) const {
  if (keyCode == ui::Key::Escape) return;
  ui::Form* form =
      where.Kind() == ui::Kind::Form ? static_cast<ui::Form*>(&where) : where.ParentForm();
  if (!form) return;
  // The handler of the key may have placed the focus itself (a valid article sends it to its
  // origin grid, a proposal to "Aceptar >>"): it stays where that handler put it.
  if (&where != form && form->ActiveControl() && form->ActiveControl() != &where) return;
  const ui::Control* from = &where == form ? form->ActiveControl() : &where;
  ui::Control* next = form->NextControl(from, keyCode != ui::Key::Up);
  if (next && next != from) next->SetFocus();
}

void Controles::FiltrarTecla(const ui::TextBox& box, int& keyAscii) const {
  if (box.DataField().compare(QStringLiteral("Cantidad"), Qt::CaseInsensitive) != 0) return;
  if (keyAscii < 32 || keyAscii == 127) return;  // Backspace, Enter, Esc, Ctrl+C/V/X...
  if (keyAscii >= '0' && keyAscii <= '9') return;
  const QChar decimal = rt::Locale::Current().decimal;
  if (keyAscii == '.' || keyAscii == ',' || keyAscii == decimal.unicode()) {
    // One separator: the one typed is kept only when the rest of the text has none.
    const QString rest =
        box.Text().left(box.SelStart()) + box.Text().mid(box.SelStart() + box.SelLength());
    keyAscii = rest.contains(decimal) ? 0 : decimal.unicode();
    return;
  }
  keyAscii = 0;
}

}  // namespace maker
