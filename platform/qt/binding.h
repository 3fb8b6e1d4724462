#pragma once
// A binding draws one control object with one Qt widget and reports what the operator does to
// the control's Operator* entry points. Bindings never change widget content on their own:
// the control object changes and notifies (ControlView), and the binding copies the new state.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/ui/control.h"

namespace qtb {

class FormWindow;

class Binding : public ui::ControlView {
 public:
  Binding(FormWindow* window, ui::Control& control);
  ~Binding() override;

  ui::Control* Control() const { return control_; }
  FormWindow* Window() const { return window_; }
  // The widget drawing the control; nullptr for controls that draw nothing (ImageList).
  QWidget* Widget() const { return widget_; }
  // The widget that holds the controls placed in this one (frames, pictures, tab strips).
  virtual QWidget* ContentWidget() const { return widget_; }
  // Stops observing the control (it is about to go away); the widget shows nothing more.
  virtual void Detach();
  bool Attached() const { return control_ != nullptr; }

  // Copies every property of the control to the widget.
  virtual void SyncAll();
  // Places the widget in its container at the control's twips geometry and visibility.
  void SyncGeometry();
  void SyncVisible();
  // Moves the keyboard focus to the widget (the model already moved it).
  virtual void FocusWidget();

  void Changed(ui::Control& control, const ui::Change& change) override;

 protected:
  // Whether keys the control object left to the widget get the widget's own action (caret
  // moves, scrolling). Views whose current item belongs to the control object say no.
  virtual bool NativeKeys() const { return true; }
  // Text editors: the clipboard and undo keys raise KeyDown only (their control character
  // inserts nothing), then cut, copy and undo run natively and report the new text; a paste
  // goes through PasteClipboard so that MaxLength and Change apply.
  virtual bool EditsText() const { return false; }
  virtual void PasteClipboard() {}
  // Properties specific to the control type; the common ones are handled by Changed.
  virtual void OnChange(const ui::Change& change) {}
  virtual void SyncColors();
  virtual void SyncFont();
  // Routes keys, focus and mouse presses of `w` to the control object. Called for the widget
  // and any inner widget that takes the keyboard (a combo box's line edit, a view's viewport).
  void Route(QWidget* w);
  void SetWidget(QWidget* w);
  // Runs `f` with the widget's signals treated as code-driven (not the operator).
  template <class F>
  void Syncing(F f) {
    const bool was = syncing_;
    syncing_ = true;
    f();
    syncing_ = was;
  }
  bool IsSyncing() const { return syncing_; }
  // The owner of the binding's signal connections and event filters: they end with the
  // binding (or right after it detaches), never later than it.
  QObject* Ctx() const { return ctx_; }

  ui::Control* control_;
  FormWindow* window_;

 private:
  friend class KeyRouter;
  QPointer<QWidget> widget_;
  QPointer<QObject> ctx_;
  bool syncing_ = false;
  class KeyRouter* router_ = nullptr;
};

// Runs an operator action on the model. An error the system's handlers left unhandled is shown
// to the operator (the window stays usable) instead of unwinding through Qt; the end of the
// program (End under a test terminator) quits the event loops. Returns false when `f` threw.
bool Guarded(const std::function<void()>& f);

// Creates the binding of a control according to its kind.
std::unique_ptr<Binding> MakeBinding(FormWindow* window, ui::Control& control);

}  // namespace qtb
