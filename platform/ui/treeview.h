#pragma once
// A tree of keyed nodes. Keys are unique (compared exactly, case included; an empty key means
// none); Nodes.Add places a node relative to another (child, next, first, last, previous).
// Building is linear: keys are hashed and every node knows its siblings.

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

#include "platform/ui/control.h"

namespace ui {

class TreeView;
class ImageList;

// Relationships of Nodes.Add.
enum Relationship : int { tvwFirst = 0, tvwLast = 1, tvwNext = 2, tvwPrevious = 3, tvwChild = 4 };

class Node {
 public:
  const QString& Key() const { return key_; }
  const QString& Text() const { return text_; }
  void SetText(const QString& t);
  // Image: an index into the tree's ImageList (1-based; 0 none) or a key of it.
  int Image() const { return image_; }
  const QString& ImageKey() const { return imageKey_; }
  void SetImage(int i);
  void SetImage(const QString& key);
  int SelectedImage() const { return selectedImage_; }
  void SetSelectedImage(int i);
  const QString& Tag() const { return tag_; }
  void SetTag(const QString& t) { tag_ = t; }
  // 1-based position in the order the nodes were added.
  int Index() const { return index_; }

  Node* Parent() const { return parent_; }
  Node* Child() const;  // the first child, nullptr when none
  Node* Next() const;
  Node* Previous() const;
  Node* FirstSibling() const;
  Node* LastSibling() const;
  Node* Root() const;
  int Children() const { return static_cast<int>(children_.size()); }
  const std::vector<Node*>& ChildNodes() const { return children_; }
  // 0-based position among its siblings (for item models).
  int RowInParent() const { return row_; }
  // The keys (or texts) from the root down, joined by the tree's PathSeparator.
  QString FullPath() const;

  bool Expanded() const { return expanded_; }
  void SetExpanded(bool b);  // by code: no event
  // By code: no NodeCheck.
  bool Checked() const { return checked_; }
  void SetChecked(bool b);
  bool Selected() const;
  void SetSelected(bool b);
  bool Bold() const { return bold_; }
  void SetBold(bool b);
  Color ForeColor() const { return foreColor_; }
  bool HasForeColor() const { return hasForeColor_; }
  void SetForeColor(Color c);
  // Expands its ancestors and asks the view to scroll to it.
  void EnsureVisible();

  TreeView& Tree() const { return *tree_; }

 private:
  friend class TreeView;
  friend class TreeNodes;
  void Changed();
  TreeView* tree_ = nullptr;
  QString key_, text_, imageKey_, tag_;
  int image_ = 0, selectedImage_ = 0;
  int index_ = 0;
  Node* parent_ = nullptr;
  std::vector<Node*> children_;
  int row_ = 0;
  bool expanded_ = false, checked_ = false, bold_ = false, hasForeColor_ = false;
  Color foreColor_ = 0;
};

// The Nodes collection.
class TreeNodes {
 public:
  explicit TreeNodes(TreeView* tree) : tree_(tree) {}
  // Adds a node. `relative` is the key of the relative node ("" none: a root); an unknown one
  // raises 35601, a key already used raises 35602, a bad relationship 35603 (invalid key: not
  // checked otherwise). The image is an ImageList index (0 none).
  Node& Add(const QString& relative, int relationship, const QString& key, const QString& text,
            int image = 0, int selectedImage = 0);
  // Same, with the image given by its ImageList key.
  Node& Add(const QString& relative, int relationship, const QString& key, const QString& text,
            const QString& imageKey);
  // Same, relative to a node.
  Node& Add(Node* relative, int relationship, const QString& key, const QString& text,
            int image = 0);
  void Clear();
  int Count() const { return static_cast<int>(order_.size()); }
  // By 1-based index (35600 out of range) or key (35601 unknown).
  Node& Item(int index) const;
  Node& Item(const QString& key) const;
  Node* Find(const QString& key) const;
  // Removes a node and everything under it.
  void Remove(const QString& key);
  void Remove(Node& node);
  // The top-level nodes in order.
  const std::vector<Node*>& Roots() const { return roots_; }

 private:
  friend class TreeView;
  Node& Create(Node* rel, int relationship, const QString& key, const QString& text, int image,
               int selectedImage);
  void Insert(Node* node, Node* rel, int relationship);
  void Detach(Node* node);
  void Renumber();
  TreeView* tree_;
  std::vector<std::unique_ptr<Node>> order_;
  QHash<QString, Node*> byKey_;
  std::vector<Node*> roots_;
};

class TreeView : public Control {
 public:
  TreeView(Form* form, QString name, int index = -1);
  ~TreeView() override;

  TreeNodes& Nodes() { return nodes_; }
  const TreeNodes& Nodes() const { return nodes_; }
  // The children of `parent` (nullptr: the roots), for item models.
  const std::vector<Node*>& ChildNodes(const Node* parent) const;

  // The selected node, nullptr (Nothing) when none. Setting by code raises no NodeClick.
  Node* SelectedItem() const { return selected_; }
  void SetSelectedItem(Node* n);

  bool Checkboxes() const { return checkboxes_; }
  void SetCheckboxes(bool b);
  int LineStyle() const { return lineStyle_; }  // 0 tree lines, 1 root lines
  void SetLineStyle(int s);
  int Style() const { return style_; }  // 0..7; 7: lines, +/-, pictures and text
  void SetStyle(int s);
  int Indentation() const { return indentation_; }
  void SetIndentation(int i);
  bool LabelEdit() const { return labelEdit_; }
  void SetLabelEdit(bool b) { labelEdit_ = b; }
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool b);
  ui::ImageList* ImageList() const { return imageList_; }
  void SetImageList(ui::ImageList* l);
  const QString& PathSeparator() const { return pathSeparator_; }
  void SetPathSeparator(const QString& s) { pathSeparator_ = s; }

  std::function<void(Node&)> OnNodeClick;
  std::function<void(Node&)> OnNodeCheck;
  std::function<void(Node&)> OnExpand;
  std::function<void(Node&)> OnCollapse;
  std::function<void(int& Cancel)> OnBeforeLabelEdit;
  std::function<void(int& Cancel, QString& NewString)> OnAfterLabelEdit;

  // ---- Operator entry points ----
  // A click on a node: it becomes the selection, NodeClick.
  void OperatorClickNode(Node& n);
  void OperatorDblClickNode(Node& n);
  // A click on a node's check box (or Space on the selected node): Checked toggles, NodeCheck.
  void OperatorCheckNode(Node& n);
  // The operator opened or closed a node: Expand or Collapse.
  void OperatorExpandNode(Node& n, bool expanded);

 protected:
  // Space toggles the selected node's check box when Checkboxes.
  bool DefaultKeyAction(int keyCode, int shift, int keyAscii) override;

 private:
  friend class Node;
  friend class TreeNodes;
  void NodeChanged(Node* n) { Notify(Change{Prop::NodeChanged, -1, -1, 0, n}); }
  TreeNodes nodes_{this};
  Node* selected_ = nullptr;
  bool checkboxes_ = false, labelEdit_ = false, hideSelection_ = true;
  int lineStyle_ = 0, style_ = 7, indentation_ = 566;
  ui::ImageList* imageList_ = nullptr;
  QString pathSeparator_ = QStringLiteral("\\");
};

}  // namespace ui
