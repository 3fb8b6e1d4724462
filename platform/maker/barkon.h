#pragma once
// Barkon: the command toolbar of the main window. Its buttons send one command event carrying
// the button's word (NUEVO, GRABAR, BORRAR, CONSULTAR, REPORTE, CANCELAR, CERRAR); the window
// hands its keys to ProcesarTecla, which turns a button's shortcut key into the same event; the
// switches BotonA..BotonH turn buttons on and off through one table (BotonesBarkon()).
//
// It is made of ordinary controls, so every binding draws it without knowing it: the bar is a
// picture box and each button a label laid inside it, with its icon as the label's picture and
// its shortcut key in its tool tip ("Nuevo (F2)"). Labels never take the focus, so a click
// on the bar leaves the focus (and the LostFocus validation of the boxes) where it was, as a
// toolbar does.

#include <QString>
#include <functional>
#include <vector>

#include "platform/ui/controls.h"

namespace maker {

// One button: its word, the switch that governs it (0: none, always on), its shortcut key
// code (0: none) and its icon, by its name in the desktop's icon theme.
struct BotonBarkon {
  const char* palabra;
  const char* leyenda;
  char interruptor;
  int tecla;
  const char* icono;
};

// The buttons, left to right. The switches B and D are always off in the main window: B governs
// GRABAR (that window saves with the buttons of its tabs), D governs no button; C governs
// BORRAR, the one switch that follows whether a stored document is shown. REPORTE is governed
// by none. CERRAR has no shortcut key: it ends the program without asking.
const std::vector<BotonBarkon>& BotonesBarkon();

class Barkon : public ui::PictureBox {
 public:
  Barkon(ui::Form* form, QString name, int index = -1);

  // The command event: the button's word, by reference as the window receives it.
  std::function<void(QString& word)> OnClick;

  // The window's key: a shortcut of an enabled button raises its command and sets the key to 0
  // (consumed); any other key is left as it is.
  void ProcesarTecla(int& keyCode);

  // The switches. True turns the governed button on, False off.
  bool BotonA() const { return Switch('A'); }
  bool BotonB() const { return Switch('B'); }
  bool BotonC() const { return Switch('C'); }
  bool BotonD() const { return Switch('D'); }
  bool BotonF() const { return Switch('F'); }
  bool BotonG() const { return Switch('G'); }
  bool BotonH() const { return Switch('H'); }
  void SetBotonA(bool on) { SetSwitch('A', on); }
  void SetBotonB(bool on) { SetSwitch('B', on); }
  void SetBotonC(bool on) { SetSwitch('C', on); }
  void SetBotonD(bool on) { SetSwitch('D', on); }
  void SetBotonF(bool on) { SetSwitch('F', on); }
  void SetBotonG(bool on) { SetSwitch('G', on); }
  void SetBotonH(bool on) { SetSwitch('H', on); }

  // 0 normal (raised buttons), any other value flat (no borders).
  int StyleBar() const { return styleBar_; }
  void SetStyleBar(int style);

  // The button of a word (ignoring case), nullptr when none. Tests and bindings read it.
  ui::Label* Boton(const QString& word) const;
  bool BotonHabilitado(const QString& word) const;

  // A click on the button of `word`, as the operator makes it.
  void OperatorPress(const QString& word);

  bool CanFocus() const override { return false; }

 private:
  bool Switch(char letter) const;
  void SetSwitch(char letter, bool on);
  void Raise(const BotonBarkon& b);
  void Layout();

  std::vector<ui::Label*> botones_;                                      // in BotonesBarkon() order
  bool switches_[8] = {true, true, true, true, true, true, true, true};  // A..H
  int styleBar_ = 0;
};

}  // namespace maker
