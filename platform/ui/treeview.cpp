/*
 * Owns every node through TreeNodes::order_, kept in the order the nodes were added. roots_ and
 * each node's children_ hold non-owning pointers in display order, and byKey_ maps non-empty keys
 * to nodes. Two numberings are kept in step. row_ is the 0-based slot among siblings, rewritten
 * from the changed slot onward by Insert and Detach. index_ is the 1-based place in order_,
 * rewritten by Renumber after removals. Node setters and collection changes report to the TreeView
 * through Notify changes that carry the node.
 */
#include "platform/ui/treeview.h"

#include <algorithm>

#include "platform/runtime/err.h"
#include "platform/ui/controls.h"

namespace ui {

namespace {
// Codes raised here for an out-of-range Item index and for a relationship outside
// tvwFirst..tvwChild.
constexpr long kErrIndexOutOfBounds = 35600;
constexpr long kErrInvalidKey = 35603;
}  // namespace

// ---- Node -------------------------------------------------------------------------------------

void Node::Changed() {
  if (tree_) tree_->NodeChanged(this);
}

void Node::SetText(const QString& t) {
  if (t == text_) return;
  text_ = t;
  Changed();
}

void Node::SetImage(int i) {
  image_ = i;
  imageKey_.clear();
  Changed();
}

void Node::SetImage(const QString& key) {
  // The key is kept even when it does not resolve. image_ stays 0 if there is no ImageList or the
  // key is unknown.
  imageKey_ = key;
  image_ = 0;
  if (tree_ && tree_->ImageList()) {
    if (const ListImage* li = tree_->ImageList()->Find(key)) image_ = li->Index;
  }
  Changed();
}

void Node::SetSelectedImage(int i) {
  selectedImage_ = i;
  Changed();
}

static const std::vector<Node*>& SiblingsOf(const Node* n) {
  // Next and Previous index this list by row_, so they depend on row_ being current.
  return n->Parent() ? n->Parent()->ChildNodes() : n->Tree().Nodes().Roots();
}

Node* Node::Child() const {
  return children_.empty() ? nullptr : children_.front();
}

Node* Node::Next() const {
  const auto& s = SiblingsOf(this);
  return row_ + 1 < static_cast<int>(s.size()) ? s[row_ + 1] : nullptr;
}

Node* Node::Previous() const {
  const auto& s = SiblingsOf(this);
  return row_ > 0 ? s[row_ - 1] : nullptr;
}

Node* Node::FirstSibling() const {
  return SiblingsOf(this).front();
}
Node* Node::LastSibling() const {
  return SiblingsOf(this).back();
}

Node* Node::Root() const {
  const Node* n = this;
  while (n->parent_) n = n->parent_;
  return const_cast<Node*>(n);
}

QString Node::FullPath() const {
  QString path = text_;
  // The path is built from Text, not Key. "C" under "B" under "A", with separator "\", gives
  // "A\B\C".
  for (const Node* p = parent_; p; p = p->parent_) path = p->text_ + tree_->PathSeparator() + path;
  return path;
}

void Node::SetExpanded(bool b) {
  if (b == expanded_) return;
  expanded_ = b;
  Changed();
}

void Node::SetChecked(bool b) {
  if (b == checked_) return;
  checked_ = b;
  Changed();
}

bool Node::Selected() const {
  return tree_ && tree_->SelectedItem() == this;
}

void Node::SetSelected(bool b) {
  if (!tree_) return;
  if (b) {
    tree_->SetSelectedItem(this);
  } else if (Selected()) {
    tree_->SetSelectedItem(nullptr);
  }
}

void Node::SetBold(bool b) {
  if (b == bold_) return;
  bold_ = b;
  Changed();
}

void Node::SetForeColor(Color c) {
  foreColor_ = c;
  hasForeColor_ = true;
  Changed();
}

void Node::EnsureVisible() {
  for (Node* p = parent_; p; p = p->parent_) p->SetExpanded(true);
  // Each ancestor that actually changes sends a NodeChanged first. The EnsureVisible change then
  // carries this node.
  if (tree_) tree_->Notify(Change{Prop::EnsureVisible, -1, -1, 0, this});
}

// ---- TreeNodes --------------------------------------------------------------------------------

Node& TreeNodes::Add(const QString& relative, int relationship, const QString& key,
                     const QString& text, int image, int selectedImage) {
  Node* rel = nullptr;
  if (!relative.isEmpty()) {
    // Only a non-empty relative is looked up. An empty one makes the new node a root.
    rel = Find(relative);
    if (!rel) rt::Raise(rt::kErrNodeKeyNotFound, QStringLiteral("Element not found"));
  }
  return Create(rel, relationship, key, text, image, selectedImage);
}

Node& TreeNodes::Add(const QString& relative, int relationship, const QString& key,
                     const QString& text, const QString& imageKey) {
  Node& n = Add(relative, relationship, key, text, 0, 0);
  if (!imageKey.isEmpty()) {
    // The image is resolved after the node has been created and notified. An unknown key leaves
    // image_ at 0 but keeps the key.
    n.imageKey_ = imageKey;
    if (tree_->ImageList()) {
      if (const ListImage* li = tree_->ImageList()->Find(imageKey)) n.image_ = li->Index;
    }
  }
  return n;
}

Node& TreeNodes::Add(Node* relative, int relationship, const QString& key, const QString& text,
                     int image) {
  return Create(relative, relationship, key, text, image, 0);
}

Node& TreeNodes::Create(Node* rel, int relationship, const QString& key, const QString& text,
                        int image, int selectedImage) {
  // Both checks run before any state changes, so a raise leaves the collection untouched.
  if (relationship < tvwFirst || relationship > tvwChild) {
    rt::Raise(kErrInvalidKey, QStringLiteral("Invalid relationship"));
  }
  if (!key.isEmpty() && byKey_.contains(key)) {
    rt::Raise(rt::kErrNodeKeyNotUnique, QStringLiteral("Key is not unique in collection"));
  }
  auto node = std::make_unique<Node>();
  Node* n = node.get();
  n->tree_ = tree_;
  n->key_ = key;
  n->text_ = text;
  n->image_ = image;
  n->selectedImage_ = selectedImage;
  // Removals renumber the remaining nodes, so Count() + 1 is always the next index.
  n->index_ = static_cast<int>(order_.size()) + 1;
  order_.push_back(std::move(node));
  if (!key.isEmpty()) byKey_.insert(key, n);
  // Insert sets row_ before the NodeAdded change, which carries that row.
  Insert(n, rel, relationship);
  tree_->Notify(Change{Prop::NodeAdded, n->row_, -1, 0, n});
  return *n;
}

void TreeNodes::Insert(Node* n, Node* rel, int relationship) {
  Node* parent = nullptr;
  size_t pos;
  std::vector<Node*>* list;
  if (!rel) {
    list = &roots_;
    // With no relative, only tvwFirst puts the node at the front. Every other relationship,
    // tvwChild included, appends it as a root.
    pos = relationship == tvwFirst ? 0 : roots_.size();
  } else if (relationship == tvwChild) {
    parent = rel;
    list = &rel->children_;
    pos = list->size();
  } else {
    parent = rel->parent_;
    list = parent ? &parent->children_ : &roots_;
    switch (relationship) {
      case tvwFirst:
        pos = 0;
        break;
      case tvwLast:
        pos = list->size();
        break;
      case tvwPrevious:
        // Example: with rel at row 2, tvwPrevious inserts at 2 and pushes rel to row 3, while
        // tvwNext inserts at 3.
        pos = rel->row_;
        break;
      default:
        pos = rel->row_ + 1;
        break;  // tvwNext
    }
  }
  n->parent_ = parent;
  list->insert(list->begin() + pos, n);
  // Only the slots from pos onward move, so only their row_ is rewritten.
  for (size_t i = pos; i < list->size(); ++i) (*list)[i]->row_ = static_cast<int>(i);
}

void TreeNodes::Clear() {
  // SelectedItem already returns nullptr when NodesCleared goes out. The nodes stay alive until
  // order_ is cleared.
  tree_->selected_ = nullptr;
  tree_->Notify(Prop::NodesCleared);
  roots_.clear();
  byKey_.clear();
  order_.clear();
}

Node& TreeNodes::Item(int index) const {
  if (index < 1 || index > Count()) {
    rt::Raise(kErrIndexOutOfBounds, QStringLiteral("Index out of bounds"));
  }
  // Indexes follow the order of addition, not the layout of the tree.
  return *order_[index - 1];
}

Node& TreeNodes::Item(const QString& key) const {
  Node* n = Find(key);
  if (!n) rt::Raise(rt::kErrNodeKeyNotFound, QStringLiteral("Element not found"));
  return *n;
}

Node* TreeNodes::Find(const QString& key) const {
  if (key.isEmpty()) return nullptr;
  return byKey_.value(key, nullptr);
}

void TreeNodes::Remove(const QString& key) {
  Remove(Item(key));
}

void TreeNodes::Remove(Node& node) {
  Node* parent = node.parent_;
  int row = node.row_;
  // Sent before detaching, so the change still gives the node's old parent and row.
  tree_->Notify(Change{Prop::NodeRemoved, row, -1, 1, parent});
  Detach(&node);
  // Everything under the node goes with it.
  std::vector<Node*> doomed{&node};
  // An index-based loop is used because doomed grows while it is walked. It collects the whole
  // subtree breadth-first.
  for (size_t i = 0; i < doomed.size(); ++i) {
    for (Node* c : doomed[i]->children_) doomed.push_back(c);
  }
  for (Node* d : doomed) {
    // Removing the selected node or one of its ancestors clears the selection without a
    // SelectedNode change.
    if (tree_->selected_ == d) tree_->selected_ = nullptr;
    if (!d->key_.isEmpty()) byKey_.remove(d->key_);
  }
  // Sorting lets each owned pointer be tested by binary search. Erasing the unique_ptrs frees
  // every collected node.
  std::sort(doomed.begin(), doomed.end());
  order_.erase(std::remove_if(order_.begin(), order_.end(),
                              [&](const std::unique_ptr<Node>& p) {
                                return std::binary_search(doomed.begin(), doomed.end(), p.get());
                              }),
               order_.end());
  // Example: out of nodes 1..5, removing node 2 whose only child is node 4 leaves 1, 3 and 5,
  // renumbered 1, 2 and 3.
  Renumber();
}

void TreeNodes::Detach(Node* n) {
  std::vector<Node*>& list = n->parent_ ? n->parent_->children_ : roots_;
  list.erase(list.begin() + n->row_);
  for (size_t i = n->row_; i < list.size(); ++i) list[i]->row_ = static_cast<int>(i);
}

void TreeNodes::Renumber() {
  for (size_t i = 0; i < order_.size(); ++i) order_[i]->index_ = static_cast<int>(i) + 1;
}

// ---- TreeView ---------------------------------------------------------------------------------

TreeView::TreeView(Form* form, QString name, int index)
    : Control(form, ui::Kind::TreeView, std::move(name), index) {
  SetBackColor(kSysWindowBack);
  SetForeColor(kSysWindowText);
  Control::Move(0, 0, 3000, 3000);
}

TreeView::~TreeView() = default;

const std::vector<Node*>& TreeView::ChildNodes(const Node* parent) const {
  return parent ? parent->ChildNodes() : nodes_.Roots();
}

void TreeView::SetSelectedItem(Node* n) {
  // Setting the same node again notifies nothing. nullptr clears the selection.
  if (n == selected_) return;
  selected_ = n;
  Notify(Change{Prop::SelectedNode, -1, -1, 0, n});
}

void TreeView::SetCheckboxes(bool b) {
  checkboxes_ = b;
  Notify(Prop::Style);
}
void TreeView::SetLineStyle(int s) {
  lineStyle_ = s;
  Notify(Prop::Style);
}
void TreeView::SetStyle(int s) {
  // Only 0..7 is accepted, while the other style setters take any value.
  if (s < 0 || s > 7) rt::Raise(rt::kErrInvalidProperty);
  style_ = s;
  Notify(Prop::Style);
}
void TreeView::SetIndentation(int i) {
  indentation_ = i;
  Notify(Prop::Style);
}
void TreeView::SetHideSelection(bool b) {
  hideSelection_ = b;
  Notify(Prop::Style);
}
void TreeView::SetImageList(ui::ImageList* l) {
  imageList_ = l;
  Notify(Prop::Style);
}

void TreeView::OperatorClickNode(Node& n) {
  if (!Enabled()) return;
  // NodeClick is raised even when the node was already selected.
  SetSelectedItem(&n);
  if (OnNodeClick) OnNodeClick(n);
}

void TreeView::OperatorDblClickNode(Node& n) {
  if (!Enabled()) return;
  // The click runs first, so NodeClick comes before DblClick.
  OperatorClickNode(n);
  Raise(OnDblClick);
}

void TreeView::OperatorCheckNode(Node& n) {
  // Ignored unless Checkboxes is on, for Space and for clicks alike.
  if (!Enabled() || !checkboxes_) return;
  n.SetChecked(!n.Checked());
  if (OnNodeCheck) OnNodeCheck(n);
}

void TreeView::OperatorExpandNode(Node& n, bool expanded) {
  // Asking for the state the node already has raises neither event.
  if (!Enabled() || n.Expanded() == expanded) return;
  n.SetExpanded(expanded);
  auto& handler = expanded ? OnExpand : OnCollapse;
  if (handler) handler(n);
}

bool TreeView::DefaultKeyAction(int keyCode, int shift, int keyAscii) {
  // Space is matched on keyAscii. keyCode and shift are not examined.
  if (keyAscii == Key::Space && checkboxes_ && selected_) {
    OperatorCheckNode(*selected_);
    return true;
  }
  return false;
}

}  // namespace ui
