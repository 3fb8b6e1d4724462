/*
 * Holds the tabs as owned Tab objects in display order. Each Tab's 1-based index_ is rewritten by
 * Renumber after every insert or erase, and current_ holds the 0-based position of the current
 * tab, or -1 when there are none. Collection changes notify Prop::Tabs. Switch is the path that
 * raises events: it notifies CurrentTab with the new and previous positions and then calls
 * OnTabClick with the previous one.
 */
#include "platform/ui/tabstrip.h"

#include "platform/runtime/err.h"

namespace ui {

void Tab::SetCaption(const QString& c) {
  caption_ = c;
  // Notifies even when the caption is unchanged.
  if (strip_) strip_->Notify(Prop::Tabs);
}

void Tab::SetEnabled(bool b) {
  if (b == enabled_) return;
  enabled_ = b;
  // The current tab stays current when disabled.
  if (strip_) strip_->Notify(Prop::Tabs);
}

bool Tab::Selected() const {
  return strip_ && strip_->SelectedItem() == this;
}

TabStrip::TabStrip(Form* form, QString name, int index)
    : Control(form, ui::Kind::TabStrip, std::move(name), index) {
  Control::Move(0, 0, 4800, 3000);
}

TabStrip::~TabStrip() = default;

void TabStrip::Check(int i) const {
  // Bounds for the 0-based accessors. Tabs(int) checks its own 1-based bounds.
  if (i < 0 || i >= TabCount()) rt::Raise(rt::kErrInvalidProperty);
}

void TabStrip::Renumber() {
  for (size_t i = 0; i < tabs_.size(); ++i) tabs_[i]->index_ = static_cast<int>(i) + 1;
}

Tab& TabStrip::AddTab(int index, const QString& key, const QString& caption) {
  int n = TabCount();
  // Index 0 appends, and 1..n+1 inserts before that 1-based position, so with 3 tabs index 4 also
  // appends.
  if (index < 0 || index > n + 1) rt::Raise(35600, QStringLiteral("Index out of bounds"));
  if (!key.isEmpty()) {
    for (auto& t : tabs_) {
      if (t->key_ == key)
        rt::Raise(rt::kErrNodeKeyNotUnique, QStringLiteral("Key is not unique in collection"));
    }
  }
  auto tab = std::make_unique<Tab>();
  tab->strip_ = this;
  tab->key_ = key;
  tab->caption_ = caption;
  Tab& ref = *tab;
  // Example: with 3 tabs and the second one current (current_ 1), AddTab(1) gives pos 0, so
  // current_ becomes 2 and the same tab stays current. The first tab ever added becomes current
  // without a Click.
  int pos = index == 0 ? n : index - 1;
  tabs_.insert(tabs_.begin() + pos, std::move(tab));
  Renumber();
  if (current_ < 0) {
    current_ = 0;
  } else if (pos <= current_) {
    ++current_;  // the same tab stays current
  }
  Notify(Prop::Tabs);
  return ref;
}

void TabStrip::SetTabs(int count) {
  if (count < 1) rt::Raise(rt::kErrInvalidProperty);
  while (TabCount() < count) AddTab(0, {}, QStringLiteral("Tab %1").arg(TabCount()));
  while (TabCount() > count) RemoveTab(TabCount());
}

Tab& TabStrip::Tabs(int i) const {
  if (i < 1 || i > TabCount()) rt::Raise(rt::kErrInvalidProperty);
  return *tabs_[i - 1];
}

Tab& TabStrip::Tabs(const QString& key) const {
  for (auto& t : tabs_) {
    if (!key.isEmpty() && t->key_ == key) return *t;
  }
  rt::Raise(rt::kErrNodeKeyNotFound, QStringLiteral("Element not found"));
}

void TabStrip::RemoveTab(int i) {
  // Validates the 1-based index through Tabs, which raises before anything is erased.
  Tabs(i);
  tabs_.erase(tabs_.begin() + (i - 1));
  Renumber();
  int pos = i - 1;
  if (tabs_.empty()) {
    current_ = -1;
  } else if (pos < current_ || current_ >= TabCount()) {
    --current_;
  }
  Notify(Prop::Tabs);
}

void TabStrip::ClearTabs() {
  tabs_.clear();
  current_ = -1;
  Notify(Prop::Tabs);
}

void TabStrip::Switch(int t) {
  if (t == current_) return;
  int previous = current_;
  current_ = t;
  Notify(Change{Prop::CurrentTab, t, previous});
  if (OnTabClick) OnTabClick(previous);
}

void TabStrip::SetCurrentTab(int t) {
  Check(t);
  Switch(t);
}

Tab* TabStrip::SelectedItem() const {
  return current_ >= 0 && current_ < TabCount() ? tabs_[current_].get() : nullptr;
}

void TabStrip::SetSelectedItem(Tab* t) {
  if (!t || t->strip_ != this) rt::Raise(rt::kErrInvalidProperty);
  // index_ is always the position plus one, as Renumber keeps it.
  Switch(t->index_ - 1);
}

bool TabStrip::TabEnabled(int i) const {
  Check(i);
  return tabs_[i]->enabled_;
}

void TabStrip::SetTabEnabled(int i, bool b) {
  Check(i);
  tabs_[i]->SetEnabled(b);
}

QString TabStrip::TabCaption(int i) const {
  Check(i);
  return tabs_[i]->caption_;
}

void TabStrip::SetTabCaption(int i, const QString& c) {
  Check(i);
  tabs_[i]->SetCaption(c);
}

void TabStrip::OperatorClickTab(int i) {
  if (!Enabled() || i < 0 || i >= TabCount()) return;
  // The click puts the focus on the strip first, as a click on any control does: the controls
  // of the tab that is left must not hand it to whatever comes next in the window.
  if (ParentForm() && !HasFocus() && IsReachable()) SetFocus();
  if (!tabs_[i]->enabled_) return;
  Switch(i);
}

bool TabStrip::DefaultKeyAction(int keyCode, int shift, int keyAscii) {
  if (keyCode != Key::Tab || !(shift & kCtrlMask) || TabCount() == 0) return false;
  int n = TabCount();
  int step = (shift & kShiftMask) ? -1 : 1;
  for (int k = 1; k < n; ++k) {
    // Wraps in both directions. With 4 tabs, current 0 and Ctrl+Shift (step -1), k = 1 gives ((0 -
    // 1) % 4 + 4) % 4 = 3. Because k stops before n, the current tab is never tried.
    int i = ((current_ + step * k) % n + n) % n;
    if (tabs_[i]->enabled_) {
      Switch(i);
      break;
    }
  }
  // The key is consumed even when no other tab is enabled and nothing changes.
  return true;
}

}  // namespace ui
