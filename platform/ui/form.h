#pragma once
// A form: a window with a caption, geometry in twips, the controls it owns, and the events
// Load, Resize, Unload(Cancel) and KeyDown/KeyPress (seen first with KeyPreview). A form class of
// the system derives from Form, creates its controls in its constructor with Add<T>(name) and
// handles their events. Where the system unloads a form after use, the caller makes a fresh
// instance for the next use.

#include <QString>
#include <memory>
#include <vector>

#include "platform/runtime/err.h"
#include "platform/ui/control.h"

namespace ui {

class CommandButton;

class Form : public Control {
 public:
  explicit Form(QString name);
  ~Form() override;

  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& c);
  const Picture& Icon() const { return icon_; }
  void SetIcon(const Picture& p);
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool b) { keyPreview_ = b; }
  // 0 none, 1 fixed single, 2 sizable, 3 fixed dialog.
  int BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(int s);
  // 0 normal, 1 minimized, 2 maximized.
  int WindowState() const { return windowState_; }
  void SetWindowState(int s);
  // Visible = True shows the form modelessly; False hides it.
  void SetVisible(bool v) override;
  // Setting Width/Height (the outer size) raises Resize.
  void Move(int left, int top, int width, int height) override;
  // The inner size in twips: the outer size less the frame and title bar.
  int ScaleWidth() const;
  int ScaleHeight() const;
  static constexpr int kFrameTwips = 120;     // both borders together
  static constexpr int kTitleBarTwips = 405;  // title bar and top border

  // The width of a text in the form's font, in twips (through the Host).
  int TextWidth(const QString& text) const;
  int TextHeight(const QString& text) const;

  // ---- Life cycle ----
  bool IsLoaded() const { return loaded_; }
  // Loads the form (raises Load) unless it is loaded.
  void Load();
  // Shows the form: loads it first, raises Resize on the first show and Activate, and gives the
  // focus to the first control in tab order when none has it. Modal (1) returns when the form
  // hides or unloads; modeless (0) returns at once.
  void Show(int modal = 0);
  // Hides the form; a modal show returns.
  void Hide();
  // Unload: raises Unload(Cancel); unless cancelled hides the form and marks it unloaded.
  // Returns false when the Unload handler cancelled.
  bool Unload();
  // Refresh repaints: nothing for the model.
  void Refresh() {}
  bool IsModal() const { return modal_; }

  std::function<void()> OnLoad;
  std::function<void()> OnResize;
  std::function<void()> OnActivate;
  std::function<void(int& Cancel)> OnUnload;

  // ---- Controls ----
  // Creates a control owned by the form.
  template <class T, class... Args>
  T& Add(const QString& name, Args&&... args) {
    auto p = std::make_unique<T>(this, name, std::forward<Args>(args)...);
    T& ref = *p;
    Adopt(std::move(p));
    return ref;
  }
  // Every control in creation order, array elements included.
  const std::vector<Control*>& Controls() const { return order_; }
  // The control of that name (and index for an array element), nullptr when none. Names
  // compare ignoring case.
  Control* FindControl(const QString& name, int index = -1) const;
  // The same, raising 730 when there is none.
  Control& Controls(const QString& name, int index = -1) const;
  // Destroys a control (an array element being unloaded).
  void RemoveControl(Control* c);

  // ---- Focus ----
  Control* ActiveControl() const { return active_; }
  // The controls that take the focus, in TabIndex order (ties in creation order).
  std::vector<Control*> TabOrder() const;
  // The next (or previous) reachable control after `from` in TabIndex order, wrapping around;
  // nullptr when none can take the focus. `from` may be nullptr (the first one).
  Control* NextControl(const Control* from, bool forward = true) const;

  // ---- Operator entry points ----
  // The focus moved to `c` (nullptr: away from every control): LostFocus then GotFocus.
  void OperatorFocus(Control* c);
  // The window was resized to this outer size in twips: Resize.
  void OperatorResize(int width, int height);
  // The window was moved.
  void OperatorMove(int left, int top);
  // The close box: Unload(Cancel); returns true when the form unloaded.
  bool OperatorClose();
  // The window was activated.
  void OperatorActivate();

  bool CanFocus() const override { return false; }

  // The visible, enabled button with Default (true) or Cancel (false) set; nullptr when none.
  CommandButton* ButtonFor(bool isDefault) const;

  // Used by the control arrays and Host implementations.
  void SetModalState(bool modal) { modal_ = modal; }

 private:
  friend class Control;
  void Adopt(std::unique_ptr<Control> c);
  void ChangeFocus(Control* c);
  QString caption_;
  Picture icon_;
  bool keyPreview_ = false;
  int borderStyle_ = 2;
  int windowState_ = 0;
  bool loaded_ = false;
  bool loading_ = false;
  bool shown_ = false;
  bool modal_ = false;
  Control* active_ = nullptr;
  std::vector<std::unique_ptr<Control>> owned_;
  std::vector<Control*> order_;
};

// ---- ControlArray members ---------------------------------------------------------------------

template <class T>
T& ControlArray<T>::operator()(int index) const {
  T* p = Find(index);
  if (!p) rt::Raise(340, QStringLiteral("Control array element '%1' doesn't exist").arg(index));
  return *p;
}

template <class T>
T& ControlArray<T>::Create(int index, bool runtime) {
  T& t = form_->Add<T>(name_, index);
  if (runtime && !items_.empty()) {
    t.CopyPropertiesFrom(*items_.begin()->second);
    t.SetVisible(false);
  }
  items_[index] = &t;
  if (OnLoaded) OnLoaded(t);
  return t;
}

template <class T>
T& ControlArray<T>::Add(int index) {
  if (Exists(index)) rt::Raise(rt::kErrAlreadyLoaded);
  return Create(index, false);
}

template <class T>
T& ControlArray<T>::Load(int index) {
  if (Exists(index)) rt::Raise(rt::kErrAlreadyLoaded);
  return Create(index, true);
}

template <class T>
void ControlArray<T>::Unload(int index) {
  T& t = (*this)(index);
  items_.erase(index);
  form_->RemoveControl(&t);
}

}  // namespace ui
