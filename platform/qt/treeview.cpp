// The tree's binding: its nodes as a tree model, with the pictures of its image list.

#include <QHash>
#include <QIcon>
#include <algorithm>

#include "platform/qt/icons.h"
#include "platform/qt/itemviews.h"
#include "platform/ui/controls.h"

namespace qtb {

namespace {

// Each index carries its ui::Node as the internal pointer. Children come from tree_->ChildNodes,
// where a null parent stands for the top level. There is only column 0.
class TreeModel : public QAbstractItemModel {
 public:
  explicit TreeModel(ui::TreeView* t) : tree_(t) {}

  // Nulling tree_ inside a reset makes every method below answer as an empty model once the
  // control is gone.
  void Detach() {
    beginResetModel();
    tree_ = nullptr;
    endResetModel();
  }
  // A reset with no state change, which makes the views drop every index they hold.
  void Reset() {
    beginResetModel();
    endResetModel();
  }

  static ui::Node* NodeOf(const QModelIndex& i) {
    return i.isValid() ? static_cast<ui::Node*>(i.internalPointer()) : nullptr;
  }
  QModelIndex IndexOf(const ui::Node* n) const {
    if (!tree_ || !n) return {};
    // The row comes from RowInParent. It must match the node's position in its parent's ChildNodes
    // for index and parent to agree.
    return createIndex(n->RowInParent(), 0, const_cast<ui::Node*>(n));
  }

  QModelIndex index(int row, int column, const QModelIndex& parent) const override {
    if (!tree_ || column != 0 || row < 0) return {};
    // An invalid parent gives a null node, which asks for the top-level nodes.
    const auto& kids = tree_->ChildNodes(NodeOf(parent));
    if (row >= int(kids.size())) return {};
    return createIndex(row, 0, kids[row]);
  }
  QModelIndex parent(const QModelIndex& i) const override {
    ui::Node* n = NodeOf(i);
    if (!tree_ || !n || !n->Parent()) return {};
    return IndexOf(n->Parent());
  }
  int rowCount(const QModelIndex& parent) const override {
    if (!tree_ || parent.column() > 0) return 0;
    return int(tree_->ChildNodes(NodeOf(parent)).size());
  }
  int columnCount(const QModelIndex&) const override { return 1; }
  bool hasChildren(const QModelIndex& parent) const override { return rowCount(parent) > 0; }

  QVariant data(const QModelIndex& i, int role) const override {
    ui::Node* n = NodeOf(i);
    if (!tree_ || !n) return {};
    switch (role) {
      case Qt::DisplayRole:
      case Qt::ToolTipRole:  // the whole text, also of a node drawn past the tree's edge
        return n->Text();
      case Qt::CheckStateRole:
        // When the tree has no checkboxes there is no check-state value at all, so the view draws
        // no box.
        if (tree_->Checkboxes()) return n->Checked() ? Qt::Checked : Qt::Unchecked;
        return {};
      case Qt::DecorationRole:
        return Icon(n);
      case Qt::FontRole:
        if (n->Bold()) {
          QFont f = QtFont(tree_->Font());
          f.setBold(true);
          return f;
        }
        return {};
      case Qt::ForegroundRole:
        if (n->HasForeColor()) return Brush(n->ForeColor());
        return {};
      default:
        return {};
    }
  }

  Qt::ItemFlags flags(const QModelIndex& i) const override {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (tree_ && tree_->Checkboxes()) f |= Qt::ItemIsUserCheckable;
    return f;
  }

  // Only the operator sets data (the view's check box): the control object decides.
  bool setData(const QModelIndex& i, const QVariant&, int role) override {
    ui::Node* n = NodeOf(i);
    // Returning true without emitting dataChanged leaves the redraw to NodeChanged.
    if (role != Qt::CheckStateRole || !n || !onCheck) return false;
    onCheck(*n);
    return true;
  }

  void NodeChanged(const ui::Node* n) {
    const QModelIndex i = IndexOf(n);
    // A detached model or a null node gives an invalid index, and nothing is emitted.
    if (i.isValid()) emit dataChanged(i, i);
  }

  std::function<void(ui::Node&)> onCheck;

 private:
  QVariant Icon(const ui::Node* n) const {
    ui::ImageList* il = tree_->ImageList();
    if (!il) return {};
    const ui::ListImage* img = nullptr;
    // An image key takes precedence over the index. The index is 1-based and checked against
    // Count, so 0 or Count + 1 gives no icon.
    if (!n->ImageKey().isEmpty()) {
      img = il->Find(n->ImageKey());
    } else if (n->Image() >= 1 && n->Image() <= il->Count()) {
      img = &static_cast<const ui::ImageList*>(il)->Item(n->Image());
    }
    if (!img || img->picture.isEmpty()) return {};
    // Icons are cached by picture text, so each picture is converted once per model. The cache is
    // mutable because data is const.
    auto it = icons_.find(img->picture);
    if (it == icons_.end()) it = icons_.insert(img->picture, PictureIcon(img->picture));
    return *it;
  }

  ui::TreeView* tree_;
  mutable QHash<QString, QIcon> icons_;
};

// The original's default step between levels is 566 twips (38 pixels): four levels of it leave
// a narrow tree no room for the names. A level never steps further than a desktop tree's does.
constexpr int kDesktopIndentation = 16;

class TreeViewBinding : public ItemViewBinding<ui::TreeView, TreeModel, ui::Node> {
 public:
  TreeViewBinding(FormWindow* w, ui::TreeView& t) : ItemViewBinding(w, t), tree_(t) {
    // With a single column the header shows nothing useful.
    view_->setHeaderHidden(true);
    // Deep codes keep their whole text: the column follows its contents and the view scrolls
    // sideways, as a tree of positions needs, instead of cutting names at the window's edge.
    view_->header()->setStretchLastSection(false);
    view_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    view_->setUniformRowHeights(true);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setExpandsOnDoubleClick(false);  // the double click is the system's
    Wire();
    // One connection per signal: expanded passes true to OperatorExpandNode, collapsed passes
    // false.
    for (const auto& [signal, expand] :
         {std::pair{&QTreeView::expanded, true}, std::pair{&QTreeView::collapsed, false}}) {
      QObject::connect(view_, signal, Ctx(), [this, expand = expand](const QModelIndex& i) {
        // Expansion signals raised while the binding syncs, or after the control is gone, are not
        // passed on as operator actions.
        if (IsSyncing() || !control_) return;
        if (ui::Node* n = TreeModel::NodeOf(i))
          Guarded([&] { tree_.OperatorExpandNode(*n, expand); });
      });
    }
  }

 protected:
  ui::Node* ItemOf(const QModelIndex& i) const override { return TreeModel::NodeOf(i); }
  void OperatorCheck(ui::Node& n) override { tree_.OperatorCheckNode(n); }
  void OperatorClick(ui::Node& n) override { tree_.OperatorClickNode(n); }
  void OperatorDblClick(ui::Node& n) override { tree_.OperatorDblClickNode(n); }

  void OnChange(const ui::Change& c) override {
    switch (c.prop) {
      case ui::Prop::NodeAdded:
        // No rows are inserted here; pending_ only marks the model for a later reset.
        pending_.Mark();
        break;
      case ui::Prop::NodeRemoved:
      case ui::Prop::NodesCleared:
        // The view must drop its indexes before the nodes go; a second reset follows.
        model_.Reset();
        pending_.Mark();
        break;
      case ui::Prop::NodeChanged:
        // While a reset is pending, indexes may not match the nodes, so per-node updates wait for
        // it.
        if (!pending_.Pending() && c.node) {
          model_.NodeChanged(c.node);
          const QModelIndex i = model_.IndexOf(c.node);
          // The view is changed only when it differs from the node, so no signal is raised for a
          // node already in that state.
          if (view_->isExpanded(i) != c.node->Expanded()) view_->setExpanded(i, c.node->Expanded());
        }
        break;
      default:
        ItemViewBinding::OnChange(c);
        break;
    }
  }

  void ShowItem(const ui::Change& c) override {
    if (!c.node) return;
    // Every ancestor, from the parent up, is expanded before scrolling, so the node's row exists
    // on screen.
    for (ui::Node* p = c.node->Parent(); p; p = p->Parent())
      view_->setExpanded(model_.IndexOf(p), true);
    view_->scrollTo(model_.IndexOf(c.node));
  }
  std::optional<QModelIndex> SelectedIndex() const override {
    ui::Node* n = tree_.SelectedItem();
    if (!n) return std::nullopt;
    return model_.IndexOf(n);
  }
  QItemSelectionModel::SelectionFlags SelectionFlags() const override {
    // At most one node is selected at a time.
    return QItemSelectionModel::ClearAndSelect;
  }
  void SyncLook() override {
    // Root branch marks are drawn only for LineStyle 1.
    view_->setRootIsDecorated(tree_.LineStyle() == 1);
    // The default 566 twips (38 pixels) becomes 16. Anything under 8 pixels becomes 8.
    view_->setIndentation(std::clamp(TwipsToPixelsX(tree_.Indentation()), 8, kDesktopIndentation));
    if (ui::ImageList* il = tree_.ImageList())
      view_->setIconSize(QSize(il->ImageWidth(), il->ImageHeight()));
    // Expanded nodes, whatever their depth.
    for (int i = 1; i <= tree_.Nodes().Count(); ++i) {
      ui::Node& n = tree_.Nodes().Item(i);
      // A leaf marked expanded is left alone, since there is nothing to open.
      if (n.Expanded() && n.Children() > 0) view_->setExpanded(model_.IndexOf(&n), true);
    }
  }

 private:
  ui::TreeView& tree_;
};

}  // namespace

std::unique_ptr<Binding> MakeTreeViewBinding(FormWindow* w, ui::TreeView& tree) {
  return std::make_unique<TreeViewBinding>(w, tree);
}

}  // namespace qtb
