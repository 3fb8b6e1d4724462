/*
 * Builds the command bar as a picture box holding one label per entry of BotonesBarkon(), stored
 * in botones_ in the same order, so table index i and botones_[i] are the same button. Clicks and
 * shortcut keys both end in Raise, which passes the button's word to OnClick. The switch letters
 * index switches_ and enable the labels whose entry names that letter.
 */
#include "platform/maker/barkon.h"

#include <algorithm>

#include "platform/ui/form.h"

namespace maker {

namespace {
constexpr int kButtonWidth = 1200;  // an icon and the longest caption, "Consultar"
constexpr int kButtonHeight = 330;
constexpr int kGap = 30;
}  // namespace

const std::vector<BotonBarkon>& BotonesBarkon() {
  static const std::vector<BotonBarkon> botones = {
      {"NUEVO", "Nuevo", 'A', ui::Key::F2, "document-new"},
      {"GRABAR", "Grabar", 'B', ui::Key::F5, "document-save"},
      {"BORRAR", "Borrar", 'C', ui::Key::F3, "edit-delete"},
      {"CONSULTAR", "Consultar", 'F', ui::Key::F6, "system-search"},
      {"REPORTE", "Reporte", 0, ui::Key::F7, "document-print"},
      {"CANCELAR", "Cancelar", 'G', ui::Key::F8, "process-stop"},
      {"CERRAR", "Cerrar", 'H', 0, "application-exit"},
  };
  return botones;
}

Barkon::Barkon(ui::Form* form, QString name, int index)
    : ui::PictureBox(form, std::move(name), index) {
  SetBorderStyle(0);
  Move(Left(), Top(), 9735, 855);
  const auto& table = BotonesBarkon();
  for (const BotonBarkon& b : table) {
    // Each label is named after the bar and the word: a bar named "Barra" gets "Barra_NUEVO".
    ui::Label& l = form->Add<ui::Label>(Name() + QLatin1Char('_') + QLatin1String(b.palabra));
    l.SetContainer(this);
    l.SetCaption(QLatin1String(b.leyenda));
    l.SetAlignment(2);
    l.SetPicture(QStringLiteral("theme:") + QLatin1String(b.icono));
    // The tool tip numbers the key by its distance from F1: F2 gives F2 - F1 + 1 = 2, so the tip
    // reads "Nuevo (F2)".
    if (b.tecla)
      l.SetToolTipText(
          QStringLiteral("%1 (F%2)").arg(QLatin1String(b.leyenda)).arg(b.tecla - ui::Key::F1 + 1));
    // The pointer refers to the function-local static table, which lives until the program ends,
    // so the lambda may keep it.
    const BotonBarkon* entry = &b;
    l.OnClick = [this, entry] { Raise(*entry); };
    botones_.push_back(&l);
  }
  SetStyleBar(0);
  Layout();
}

void Barkon::Layout() {
  int left = kGap;
  // Buttons are centred vertically. A bar lower than a button puts them at top 0.
  const int top = std::max(0, (Height() - kButtonHeight) / 2);
  for (ui::Label* l : botones_) {
    l->Move(left, top, kButtonWidth, kButtonHeight);
    // Each button steps right by its width plus the gap, so the left edges are 30, 1260, 2490 and
    // so on.
    left += kButtonWidth + kGap;
  }
}

bool Barkon::Switch(char letter) const {
  // letter - 'A' indexes the eight slots, so 'A' is 0 and 'H' is 7.
  return switches_[letter - 'A'];
}

void Barkon::SetSwitch(char letter, bool on) {
  switches_[letter - 'A'] = on;
  const auto& table = BotonesBarkon();
  for (size_t i = 0; i < table.size(); ++i) {
    // The state is stored even for a letter that governs no button, such as D. REPORTE's 0 never
    // matches a letter.
    if (table[i].interruptor == letter) botones_[i]->SetEnabled(on);
  }
}

void Barkon::SetStyleBar(int style) {
  styleBar_ = style;
  for (ui::Label* l : botones_) l->SetBorderStyle(style == 0 ? 1 : 0);
}

ui::Label* Barkon::Boton(const QString& word) const {
  const auto& table = BotonesBarkon();
  for (size_t i = 0; i < table.size(); ++i) {
    if (word.compare(QLatin1String(table[i].palabra), Qt::CaseInsensitive) == 0) return botones_[i];
  }
  return nullptr;
}

bool Barkon::BotonHabilitado(const QString& word) const {
  ui::Label* l = Boton(word);
  return l && l->Enabled();
}

void Barkon::Raise(const BotonBarkon& b) {
  // No event reaches OnClick while the bar cannot be reached.
  if (!IsReachable()) return;
  QString word = QLatin1String(b.palabra);
  if (OnClick) OnClick(word);
}

void Barkon::OperatorPress(const QString& word) {
  if (ui::Label* l = Boton(word)) l->OperatorClick();
}

void Barkon::ProcesarTecla(int& keyCode) {
  if (keyCode == 0) return;
  const auto& table = BotonesBarkon();
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].tecla != keyCode) continue;
    // A shortcut of a disabled button, or of an unreachable bar, returns with keyCode unchanged,
    // so the window still handles the key.
    if (!botones_[i]->Enabled() || !IsReachable()) return;
    keyCode = 0;
    Raise(table[i]);
    return;
  }
}

}  // namespace maker
