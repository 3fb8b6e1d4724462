#pragma once
// A tab control. The current tab (Tab, 0-based; SelectedItem, the Tab object) may be disabled:
// disabling the current tab leaves it current and raises nothing, and the operator cannot click
// a disabled tab. Click(PreviousTab) is raised only when the tab really changes, for a change by
// code as for a click. Controls sit on a tab through Control::SetContainer(strip, tab).

#include <QString>
#include <memory>
#include <vector>

#include "platform/ui/control.h"

namespace ui {

class TabStrip;

class Tab {
 public:
  int Index() const { return index_; }  // 1-based
  const QString& Key() const { return key_; }
  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& c);
  const QString& Tag() const { return tag_; }
  void SetTag(const QString& t) { tag_ = t; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool b);
  bool Selected() const;

 private:
  friend class TabStrip;
  TabStrip* strip_ = nullptr;
  int index_ = 0;
  QString key_, caption_, tag_;
  bool enabled_ = true;
};

class TabStrip : public Control {
 public:
  TabStrip(Form* form, QString name, int index = -1);
  ~TabStrip() override;

  // ---- The Tabs collection ----
  // Add(index (0: at the end), key, caption). The first tab added becomes current.
  Tab& AddTab(int index = 0, const QString& key = {}, const QString& caption = {});
  int TabCount() const { return static_cast<int>(tabs_.size()); }
  // Setting a count adds or removes tabs at the end.
  void SetTabs(int count);
  Tab& Tabs(int i) const;               // 1-based; 380 out of range
  Tab& Tabs(const QString& key) const;  // 35601 unknown
  void RemoveTab(int i);
  void ClearTabs();

  // ---- Current tab ----
  int CurrentTab() const { return current_; }  // 0-based, -1 when there are no tabs
  // Setting Tab by code: Click(previous) when it changes (even to a disabled tab); 380 out
  // of range.
  void SetCurrentTab(int t);
  Tab* SelectedItem() const;
  void SetSelectedItem(Tab* t);

  // TabEnabled(i), 0-based, independent of the current tab.
  bool TabEnabled(int i) const;
  void SetTabEnabled(int i, bool b);
  QString TabCaption(int i) const;
  void SetTabCaption(int i, const QString& c);

  std::function<void(int PreviousTab)> OnTabClick;

  // The operator clicked tab `i` (0-based): the strip takes the focus; then nothing when the
  // tab is disabled or already current, otherwise it becomes current and Click(previous) is
  // raised.
  void OperatorClickTab(int i);

 protected:
  // Ctrl+Tab and Ctrl+Shift+Tab move to the next/previous enabled tab.
  bool DefaultKeyAction(int keyCode, int shift, int keyAscii) override;

 private:
  friend class Tab;
  void Check(int i) const;
  void Renumber();
  void Switch(int t);
  std::vector<std::unique_ptr<Tab>> tabs_;
  int current_ = -1;
};

}  // namespace ui
