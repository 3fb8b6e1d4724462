/*
 * Top-level window that owns its child controls, keeps them in adoption order for lookup and tab
 * order, and tracks the focused one. Show loads first, then raises Resize on the first show and
 * Activate, gives focus to the first reachable tab stop, and hands the form to the host. Each of
 * these steps rechecks visible_ and loaded_, because handlers may hide or unload the form. Unload
 * lets its handler cancel through the argument, and the Operator methods map window-system actions
 * onto the same paths.
 */
#include "platform/ui/form.h"

#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/ui/host.h"

namespace ui {

Form::Form(QString name) : Control(nullptr, ui::Kind::Form, std::move(name)) {
  // The form is its own form; it starts hidden, with its caption set to its name.
  form_ = this;
  visible_ = false;
  Control::Move(0, 0, 4800, 3600);
  caption_ = Name();
}

Form::~Form() {
  // Controls go first; none may reach the form through a dangling focus.
  active_ = nullptr;
  order_.clear();
  while (!owned_.empty()) owned_.pop_back();
}

void Form::SetCaption(const QString& c) {
  if (c == caption_) return;
  caption_ = c;
  Notify(Prop::Text);
}

void Form::SetIcon(const Picture& p) {
  if (p == icon_) return;
  icon_ = p;
  Notify(Prop::Picture);
}

void Form::SetBorderStyle(int s) {
  if (s < 0 || s > 5) rt::Raise(rt::kErrInvalidProperty);
  borderStyle_ = s;
  Notify(Prop::Style);
}

void Form::SetWindowState(int s) {
  if (s < 0 || s > 2) rt::Raise(rt::kErrInvalidProperty);
  if (s == windowState_) return;
  windowState_ = s;
  Notify(Prop::Style);
  Raise(OnResize);
}

void Form::Move(int left, int top, int width, int height) {
  bool resized = width != Width() || height != Height();
  Control::Move(left, top, width, height);
  // Resize fires only for a loaded form whose size changed; a pure move raises nothing.
  if (resized && loaded_) Raise(OnResize);
}

int Form::ScaleWidth() const {
  return std::max(0, Width() - kFrameTwips);
}
int Form::ScaleHeight() const {
  // Client size is the outer size minus frame and title bar, never below 0.
  return std::max(0, Height() - kTitleBarTwips - kFrameTwips / 2);
}

int Form::TextWidth(const QString& text) const {
  return CurrentHost().TextWidth(text, Font());
}
int Form::TextHeight(const QString& text) const {
  return CurrentHost().TextHeight(text, Font());
}

void Form::Load() {
  if (loaded_ || loading_) return;
  loading_ = true;
  // loaded_ is set before OnLoad runs, and loading_ with loaded_ makes a nested Load call return
  // at once.
  loaded_ = true;
  try {
    Raise(OnLoad);
  } catch (...) {
    // A Load that fails leaves the form unloaded, so that a later show loads it again.
    loading_ = false;
    loaded_ = false;
    throw;
  }
  loading_ = false;
  Notify(Prop::Loaded);
}

void Form::Show(int modal) {
  Load();
  if (!loaded_) return;  // the Load handler unloaded it
  bool first = !shown_;
  shown_ = true;
  visible_ = true;
  Notify(Prop::Visible);
  if (first) Raise(OnResize);
  if (!visible_ || !loaded_) return;  // Resize hid or unloaded it
  Raise(OnActivate);
  // Only when nothing has focus yet. The host is told only if focus is still on c after the
  // GotFocus handlers run.
  if (!active_) {
    if (Control* c = NextControl(nullptr)) {
      ChangeFocus(c);
      if (active_ == c) CurrentHost().SetFocus(*c);
    }
  }
  if (!visible_ || !loaded_) return;
  if (modal) {
    modal_ = true;
    try {
      CurrentHost().ShowModal(*this);
    } catch (...) {
      // modal_ is cleared on both exits from ShowModal.
      modal_ = false;
      throw;
    }
    modal_ = false;
  } else {
    CurrentHost().Show(*this);
  }
}

void Form::SetVisible(bool v) {
  if (v) {
    Show(0);
  } else {
    Hide();
  }
}

void Form::Hide() {
  bool was = visible_;
  visible_ = false;
  if (was) Notify(Prop::Visible);
  CurrentHost().Hide(*this);
}

bool Form::Unload() {
  // An unloaded form counts as unloaded successfully; a nonzero cancel from the handler keeps it
  // loaded and returns false.
  if (!loaded_) return true;
  int cancel = 0;
  if (OnUnload) OnUnload(cancel);
  if (cancel != 0) return false;
  active_ = nullptr;  // no LostFocus while the window goes away
  bool was = visible_;
  visible_ = false;
  loaded_ = false;
  shown_ = false;
  if (was) Notify(Prop::Visible);
  Notify(Prop::Unloaded);
  CurrentHost().Unloaded(*this);
  return true;
}

void Form::Adopt(std::unique_ptr<Control> c) {
  Control* p = c.get();
  p->form_ = this;
  owned_.push_back(std::move(c));
  order_.push_back(p);
  Notify(Change{Prop::ControlAdded, -1, -1, 0, nullptr, nullptr, p});
}

// Matches the name case-insensitively and the index exactly, taking the first match in adoption
// order.
Control* Form::FindControl(const QString& name, int index) const {
  for (Control* c : order_) {
    if (c->Index() == index && c->Name().compare(name, Qt::CaseInsensitive) == 0) return c;
  }
  return nullptr;
}

Control& Form::Controls(const QString& name, int index) const {
  Control* c = FindControl(name, index);
  if (!c) rt::Raise(730, QStringLiteral("Control '%1' not found").arg(name));
  return *c;
}

void Form::RemoveControl(Control* c) {
  if (!c) return;
  if (active_ == c) active_ = nullptr;
  // The change is sent while c is still listed and alive. Controls contained in c then lose their
  // container before c is destroyed.
  Notify(Change{Prop::ControlRemoved, -1, -1, 0, nullptr, nullptr, c});
  order_.erase(std::remove(order_.begin(), order_.end(), c), order_.end());
  for (Control* o : order_) {
    if (o->container_ == c) o->container_ = nullptr;
  }
  auto it = std::find_if(owned_.begin(), owned_.end(), [c](auto& p) { return p.get() == c; });
  if (it != owned_.end()) owned_.erase(it);
}

std::vector<Control*> Form::TabOrder() const {
  std::vector<Control*> v;
  for (Control* c : order_) {
    if (c->CanFocus()) v.push_back(c);
  }
  // stable_sort keeps adoption order among equal TabIndex values.
  std::stable_sort(v.begin(), v.end(), [](const Control* a, const Control* b) {
    return a->TabIndex() < b->TabIndex();
  });
  return v;
}

Control* Form::NextControl(const Control* from, bool forward) const {
  std::vector<Control*> v = TabOrder();
  if (v.empty()) return nullptr;
  int n = static_cast<int>(v.size());
  // When from is not in the list, forward starts at index 0 and backward at n - 1. Example: n 3,
  // from at 2, forward: step 1 gives (3 % 3) = 0.
  int start = forward ? -1 : n;
  for (int i = 0; i < n; ++i) {
    if (v[i] == from) start = i;
  }
  for (int step = 1; step <= n; ++step) {
    int i = ((start + (forward ? step : -step)) % n + n) % n;
    Control* c = v[i];
    if (c != from && c->TabStop() && c->IsReachable()) return c;
  }
  return nullptr;
}

void Form::ChangeFocus(Control* c) {
  if (c == active_) return;
  Control* old = active_;
  // active_ changes before LostFocus runs, so the handler already sees the new target.
  active_ = c;
  if (old) Raise(old->OnLostFocus);
  // A LostFocus handler may have moved the focus elsewhere already.
  if (active_ == c && c) Raise(c->OnGotFocus);
}

void Form::OperatorFocus(Control* c) {
  ChangeFocus(c);
}

CommandButton* Form::ButtonFor(bool isDefault) const {
  for (Control* c : order_) {
    if (c->Kind() != ui::Kind::CommandButton) continue;
    auto* b = static_cast<CommandButton*>(c);
    // Takes the first reachable button in adoption order whose Default, or Cancel, flag is set.
    if ((isDefault ? b->Default() : b->Cancel()) && b->IsReachable()) return b;
  }
  return nullptr;
}

void Form::OperatorResize(int width, int height) {
  if (width == Width() && height == Height()) return;
  Control::Move(Left(), Top(), width, height);
  // Unlike Move, this raises Resize even before the form is loaded.
  Raise(OnResize);
}

void Form::OperatorMove(int left, int top) {
  Control::Move(left, top, Width(), Height());
}

bool Form::OperatorClose() {
  // Returns false when the Unload handler cancels the close.
  return Unload();
}

void Form::OperatorActivate() {
  Raise(OnActivate);
}

}  // namespace ui
