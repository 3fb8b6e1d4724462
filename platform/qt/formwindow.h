#pragma once
// The top-level window of a form: sized from twips, one binding per control, the close box and
// resizing reported to the form.

#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/qt/binding.h"
#include "platform/ui/form.h"

namespace qtb {

class FormWindow : public QWidget, public ui::ControlView {
  Q_OBJECT

 public:
  explicit FormWindow(ui::Form& form);
  ~FormWindow() override;

  ui::Form* Form() const { return form_; }
  // The binding of a control of this form, nullptr when it has none.
  Binding* BindingOf(const ui::Control* c) const;
  // The widget drawing a control, nullptr when none.
  QWidget* WidgetOf(const ui::Control* c) const;
  // The widget that holds the controls placed in `container` (nullptr: the form).
  QWidget* ContentOf(const ui::Control* container) const;

  // Stops observing the form and its controls (the form is unloading or going away).
  void Detach();
  bool Attached() const { return form_ != nullptr; }

  // Copies the form's caption, geometry and colours to the window.
  void SyncForm();

  // Called once when the window lets go of its form (the form unloaded or was destroyed).
  std::function<void(FormWindow*)> onDetached;

  void Changed(ui::Control& control, const ui::Change& change) override;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void AddBinding(ui::Control* c);
  void RemoveBinding(ui::Control* c);
  ui::Form* form_;
  std::map<const ui::Control*, std::unique_ptr<Binding>> bindings_;
  std::vector<std::unique_ptr<Binding>> retired_;
  bool syncing_ = false;
  int appliedState_ = 0;
};

}  // namespace qtb
