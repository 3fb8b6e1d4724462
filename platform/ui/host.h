#pragma once
// The Host shows forms and the modal boxes, and answers what only a screen knows (its size, the
// width of a text). The program installs the Qt host; tests install a ScriptedHost. One host is
// current for the process.

#include <QString>
#include <vector>

#include "platform/runtime/app.h"
#include "platform/ui/control.h"

namespace ui {

class Form;

// MsgBox styles and answers.
namespace Mb {
// Buttons.
constexpr int OKOnly = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4,
              RetryCancel = 5;
// Icons.
constexpr int Critical = 16, Question = 32, Exclamation = 48, Information = 64;
// Default button.
constexpr int DefaultButton1 = 0, DefaultButton2 = 256, DefaultButton3 = 512;
// Answers.
constexpr int OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7;

inline int Buttons(int style) {
  return style & 7;
}
inline int Icon(int style) {
  return style & 0x70;
}
// 0-based position of the default button.
inline int DefaultIndex(int style) {
  return (style >> 8) & 3;
}
}  // namespace Mb

// The answer codes of a style's buttons, left to right.
std::vector<int> ButtonsOf(int style);
// The Spanish caption of an answer's button ("Aceptar", "Cancelar", "Anular", "Reintentar",
// "Omitir", "Sí", "No").
QString ButtonCaption(int answer);

class Host {
 public:
  virtual ~Host() = default;

  // Shows a form modally; returns when the form hides or unloads.
  virtual void ShowModal(Form& form) = 0;
  // Shows a form and returns at once.
  virtual void Show(Form& form) = 0;
  // The form was hidden (Hide, or an unload): a modal show of it returns.
  virtual void Hide(Form& form) = 0;
  // The form was unloaded. By default the same as Hide.
  virtual void Unloaded(Form& form) { Hide(form); }

  // A message box; returns the answer code of the button pressed (closing it answers Cancel
  // where there is one, else the only button).
  virtual int MsgBox(const QString& prompt, int style, const QString& title) = 0;
  // An input box; returns the text, "" when cancelled.
  virtual QString InputBox(const QString& prompt, const QString& title,
                           const QString& defaultText) = 0;
  // Lets pending window events run.
  virtual void DoEvents() = 0;

  // The screen size in twips.
  virtual int ScreenWidth() const = 0;
  virtual int ScreenHeight() const = 0;
  // The width and height of a text in a font, in twips.
  virtual int TextWidth(const QString& text, const Font& font) const = 0;
  virtual int TextHeight(const QString& text, const Font& font) const = 0;

  // Moves the keyboard focus to the control's widget (the model already changed).
  virtual void SetFocus(Control& control) = 0;

  // The application title, used where a box gives no title and by the boxes that name the
  // application: the program's title (rt::App::Title) unless one was set here.
  virtual QString AppTitle() const { return appTitle_.isEmpty() ? rt::App::Title() : appTitle_; }
  void SetAppTitle(const QString& t) { appTitle_ = t; }

 private:
  QString appTitle_;
};

// The current host. When none was installed, a process-wide ScriptedHost answers.
Host& CurrentHost();
// Installs a host (nullptr restores the built-in ScriptedHost); returns the previous one.
Host* SetHost(Host* h);

// Installs a host for the life of the object (tests).
class ScopedHost {
 public:
  explicit ScopedHost(Host& h) : saved_(SetHost(&h)) {}
  ~ScopedHost() { SetHost(saved_); }

 private:
  Host* saved_;
};

// Shortcuts through the current host.
int MsgBox(const QString& prompt, int style = 0, const QString& title = {});
QString InputBox(const QString& prompt, const QString& title = {}, const QString& def = {});
void DoEvents();

}  // namespace ui
