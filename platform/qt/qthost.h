#pragma once
// The program's Host: shows forms as Qt windows (one binding per control), modal shows in a
// nested event loop, message and input boxes with Spanish captions, and answers screen and
// text sizes in twips from the screen's logical DPI.

#include <QPointer>
#include <map>

#include "platform/qt/formwindow.h"
#include "platform/ui/host.h"

class QEventLoop;
class QTranslator;

namespace qtb {

class QtHost : public ui::Host {
 public:
  QtHost();
  ~QtHost() override;

  void ShowModal(ui::Form& form) override;
  void Show(ui::Form& form) override;
  void Hide(ui::Form& form) override;
  void Unloaded(ui::Form& form) override;

  int MsgBox(const QString& prompt, int style, const QString& title) override;
  QString InputBox(const QString& prompt, const QString& title,
                   const QString& defaultText) override;
  void DoEvents() override;

  int ScreenWidth() const override;
  int ScreenHeight() const override;
  int TextWidth(const QString& text, const ui::Font& font) const override;
  int TextHeight(const QString& text, const ui::Font& font) const override;

  void SetFocus(ui::Control& control) override;

  // The window drawing a form, created (hidden) on first use.
  FormWindow* WindowOf(ui::Form& form);
  // The window if there is one, else nullptr.
  FormWindow* FindWindow(const ui::Form& form) const;
  // Drops a form's window (done by itself when the form unloads or is destroyed).
  void Release(ui::Form& form);

 private:
  std::map<const ui::Form*, QPointer<FormWindow>> windows_;
  std::map<const ui::Form*, QEventLoop*> loops_;
};

// Installs Qt's own translation for `language` ("es"): the texts Qt draws itself (the edit menu
// of an entry box, the buttons of standard dialogs) read in that language. Returns the
// translator, owned by the application; nullptr when the machine has no such translation (Qt's
// texts then stay in English).
QTranslator* InstallQtTranslation(const QString& language);

}  // namespace qtb
