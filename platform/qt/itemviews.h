#pragma once
// Bindings of the grid, the list view and the tree (flexgrid.cpp, listview.cpp, treeview.cpp):
// Qt item views over item models that read the control objects' data, so a list of 100,000 rows
// binds without a widget per cell. What they share is here.

#include <QColor>
#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QObject>
#include <QTimer>
#include <QTreeView>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "platform/qt/binding.h"
#include "platform/qt/convert.h"
#include "platform/qt/formwindow.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/listview.h"
#include "platform/ui/treeview.h"

namespace qtb {

std::unique_ptr<Binding> MakeFlexGridBinding(FormWindow* w, ui::FlexGrid& grid);
std::unique_ptr<Binding> MakeListViewBinding(FormWindow* w, ui::ListView& list);
std::unique_ptr<Binding> MakeTreeViewBinding(FormWindow* w, ui::TreeView& tree);

// A colour of the model as a view's brush role; no value for a colour that draws nothing.
inline QVariant Brush(ui::Color c) {
  const QColor q = ColorFromLong(c);
  return q.isValid() ? QVariant(q) : QVariant();
}

// Calls `f` for mouse presses, releases and double clicks on a viewport; `f` returns whether
// the event is consumed.
class MouseFilter : public QObject {
 public:
  using Fn = std::function<bool(QMouseEvent*)>;
  MouseFilter(QObject* parent, Fn f) : QObject(parent), f_(std::move(f)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        return f_(static_cast<QMouseEvent*>(e));
      default:
        return false;
    }
  }

 private:
  Fn f_;
};

// A tree view that tells whether its current item moved by the operator's keys (the only
// moves of the current item that are the operator's, besides clicks).
class KeyedTreeView : public QTreeView {
 public:
  using QTreeView::QTreeView;
  bool InKey() const { return inKey_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    inKey_ = true;
    QTreeView::keyPressEvent(e);
    inKey_ = false;
  }

 private:
  bool inKey_ = false;
};

// Flushes a pending reset on the next turn of the event loop, or earlier when asked.
class PendingReset {
 public:
  explicit PendingReset(std::function<void()> flush) : flush_(std::move(flush)) {
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Flush(); });
  }
  void Mark() {
    pending_ = true;
    if (!timer_.isActive()) timer_.start();
  }
  bool Pending() const { return pending_; }
  // Drops a pending reset: the control is gone and must not be read.
  void Cancel() {
    timer_.stop();
    pending_ = false;
  }
  void Flush() {
    timer_.stop();
    if (!pending_) return;
    pending_ = false;
    flush_();
  }

 private:
  std::function<void()> flush_;
  QTimer timer_;
  bool pending_ = false;
};

// The list view's and the tree's binding: a KeyedTreeView over `Model`, whose items (`Item`)
// the operator checks, clicks and double-clicks. A check box's press checks only; keyboard moves
// of the current item and clicks select. Changes that add items reset the model once, on the
// next turn of the event loop (`pending_`). `Model` has Detach, Reset and an onCheck callback.
template <class Ctl, class Model, class Item>
class ItemViewBinding : public Binding {
 public:
  void Detach() override {
    pending_.Cancel();
    Binding::Detach();
    model_.Detach();
  }

  void SyncAll() override {
    Binding::SyncAll();
    if (!control_) return;
    Syncing([&] { Rebuild(); });
  }

 protected:
  ItemViewBinding(FormWindow* w, Ctl& c)
      : Binding(w, c), model_(&c), pending_([this] { Syncing([&] { Rebuild(); }); }) {
    view_ = new KeyedTreeView(w);
    view_->setModel(&model_);
  }

  // The item an index of the model stands for; nullptr for none.
  virtual Item* ItemOf(const QModelIndex& i) const = 0;
  virtual void OperatorCheck(Item& it) = 0;
  virtual void OperatorClick(Item& it) = 0;
  virtual void OperatorDblClick(Item& it) = 0;
  // Brings the view's look up to date with the control (after a reset of the model).
  virtual void SyncLook() = 0;
  // The index of the control's selected item; none when nothing is selected.
  virtual std::optional<QModelIndex> SelectedIndex() const = 0;
  virtual QItemSelectionModel::SelectionFlags SelectionFlags() const = 0;
  // Scrolls to the item an EnsureVisible change names.
  virtual void ShowItem(const ui::Change& c) = 0;

  // The changes both views take alike: a new style resets the model once; the selection and
  // EnsureVisible show what a pending reset adds first.
  void OnChange(const ui::Change& c) override {
    switch (c.prop) {
      case ui::Prop::Style:
        pending_.Mark();
        break;
      case ui::Prop::SelectedItem:
      case ui::Prop::SelectedNode:
        pending_.Flush();
        SyncSelection();
        break;
      case ui::Prop::EnsureVisible:
        pending_.Flush();
        ShowItem(c);
        break;
      case ui::Prop::Font:
        view_->viewport()->update();
        break;
      default:
        break;
    }
  }

  void Rebuild() {
    model_.Reset();
    SyncLook();
    SyncSelection();
  }
  void SyncSelection() {
    const std::optional<QModelIndex> i = SelectedIndex();
    if (!i) {
      view_->selectionModel()->clear();
      return;
    }
    view_->selectionModel()->setCurrentIndex(*i, SelectionFlags());
  }

  // Shows the view and routes the operator's checks, clicks and double clicks to the control.
  // Called by the constructor of the binding once the view is set up.
  void Wire() {
    SetWidget(view_);
    model_.onCheck = [this](Item& it) {
      if (IsSyncing() || !control_) return;
      checkedInPress_ = true;
      Guarded([&] { OperatorCheck(it); });
    };
    view_->viewport()->installEventFilter(new MouseFilter(Ctx(), [this](QMouseEvent* m) {
      if (m->type() == QEvent::MouseButtonPress) checkedInPress_ = false;
      return false;
    }));
    // Keyboard moves select; clicks select through `clicked` (a click on the check box only
    // checks).
    QObject::connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, Ctx(),
                     [this](const QModelIndex& cur) {
                       if (IsSyncing() || !control_ || !view_->InKey()) return;
                       if (Item* it = ItemOf(cur)) Guarded([&] { OperatorClick(*it); });
                     });
    QObject::connect(view_, &QTreeView::clicked, Ctx(), [this](const QModelIndex& i) {
      if (IsSyncing() || !control_ || checkedInPress_) return;
      if (Item* it = ItemOf(i)) Guarded([&] { OperatorClick(*it); });
    });
    QObject::connect(view_, &QTreeView::doubleClicked, Ctx(), [this](const QModelIndex& i) {
      if (IsSyncing() || !control_) return;
      if (Item* it = ItemOf(i)) Guarded([&] { OperatorDblClick(*it); });
    });
  }

  Model model_;
  PendingReset pending_;
  KeyedTreeView* view_;

 private:
  bool checkedInPress_ = false;
};

}  // namespace qtb
