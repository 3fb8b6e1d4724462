// The tree: unique keys, relatives and relationships, images, check boxes and selection.

#include "platform/ui/treeview.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "cases.h"
#include "platform/runtime/err.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "support/raises.h"

namespace {

using testutil::ErrorOf;

// Each test gets a fresh form holding one tree named "tv"; form is declared before tree so that it
// exists when the member initializer adds the control.
struct TreeFixture : testing::Test {
  ui::Form form{"frm"};
  ui::TreeView& tree = form.Add<ui::TreeView>("tv");
  // The keys under `parent` in order (nullptr: the roots).
  QStringList Keys(const ui::Node* parent) {
    QStringList v;
    for (const ui::Node* n : tree.ChildNodes(parent)) v << n->Key();
    return v;
  }
};

struct RelCase {
  int relationship;
  QStringList roots, children;  // after adding "n" relative to "b"
};
// Names each parameterized case in gtest output by indexing the relationship value, so the array
// order follows the tvw constants and only values 0 to 4 print.
inline void PrintTo(const RelCase& c, std::ostream* os) {
  static const char* names[] = {"first", "last", "next", "previous", "child"};
  *os << names[c.relationship];
}

class TreeRelationships : public TreeFixture, public testing::WithParamInterface<RelCase> {};

TEST_P(TreeRelationships, AddPlacesTheNode) {
  const RelCase& c = GetParam();
  // The setup is roots a, b, c with b1 under b, so every case can show whether n lands among b's
  // siblings or under b.
  tree.Nodes().Add("", ui::tvwLast, "a", "A");
  tree.Nodes().Add("", ui::tvwLast, "b", "B");
  tree.Nodes().Add("", ui::tvwLast, "c", "C");
  tree.Nodes().Add("b", ui::tvwChild, "b1", "B1");
  ui::Node& n = tree.Nodes().Add("b", c.relationship, "n", "N");
  EXPECT_EQ(Keys(nullptr), c.roots);
  EXPECT_EQ(Keys(&tree.Nodes().Item("b")), c.children);
  // The links agree with the lists.
  const auto& sibs = tree.ChildNodes(n.Parent());
  // RowInParent and Next must match the position in ChildNodes; the last sibling's Next is null,
  // which is what the conditional expects.
  EXPECT_EQ(sibs[n.RowInParent()], &n);
  EXPECT_EQ(n.Next(), n.RowInParent() + 1 < int(sibs.size()) ? sibs[n.RowInParent() + 1] : nullptr);
  EXPECT_EQ(n.Index(), 5);  // Index is the order of adding
}

// tvwFirst and tvwLast act on b's own sibling list, here the roots, so n goes before a or after c
// rather than under b; only tvwChild reaches b's children, where n follows b1.
INSTANTIATE_TEST_SUITE_P(Table, TreeRelationships,
                         testing::Values(RelCase{ui::tvwChild, {"a", "b", "c"}, {"b1", "n"}},
                                         RelCase{ui::tvwNext, {"a", "b", "n", "c"}, {"b1"}},
                                         RelCase{ui::tvwPrevious, {"a", "n", "b", "c"}, {"b1"}},
                                         RelCase{ui::tvwFirst, {"n", "a", "b", "c"}, {"b1"}},
                                         RelCase{ui::tvwLast, {"a", "b", "c", "n"}, {"b1"}}));

// A duplicate key gives 35602, an unknown key gives 35601 whether it is used as a relative or in
// Item, and index 2 with one node gives 35600.
TEST_F(TreeFixture, KeysAreUniqueAndRelativesMustExist) {
  tree.Nodes().Add("", ui::tvwChild, "k", "K");
  EXPECT_EQ(ErrorOf([&] { tree.Nodes().Add("", ui::tvwChild, "k", "again"); }), 35602);
  EXPECT_EQ(ErrorOf([&] { tree.Nodes().Add("nope", ui::tvwChild, "x", "X"); }), 35601);
  EXPECT_EQ(ErrorOf([&] { tree.Nodes().Item("nope"); }), 35601);
  EXPECT_EQ(ErrorOf([&] { tree.Nodes().Item(2); }), 35600);
  EXPECT_EQ(tree.Nodes().Count(), 1);  // the refused adds left nothing behind
  // Keys are exact: another case is another key. Nodes without a key may repeat.
  tree.Nodes().Add("", ui::tvwChild, "K", "upper");
  tree.Nodes().Add("k", ui::tvwChild, "", "one");
  tree.Nodes().Add("k", ui::tvwChild, "", "two");
  EXPECT_EQ(tree.Nodes().Count(), 4);
  EXPECT_EQ(tree.Nodes().Item("k").Children(), 2);
}

TEST_F(TreeFixture, ParentsChildrenAndRemoval) {
  auto& nodes = tree.Nodes();
  nodes.Add("", ui::tvwChild, "r", "Root");
  nodes.Add("r", ui::tvwChild, "x", "X");
  nodes.Add("r", ui::tvwChild, "y", "Y");
  nodes.Add("y", ui::tvwChild, "y1", "Y1");
  ui::Node& y1 = nodes.Item("y1");
  EXPECT_EQ(y1.Parent()->Key(), "y");
  EXPECT_EQ(y1.Root()->Key(), "r");
  EXPECT_EQ(nodes.Item("r").Child()->Key(), "x");
  EXPECT_EQ(nodes.Item("x").Next()->Key(), "y");
  EXPECT_EQ(nodes.Item("y").Next(), nullptr);
  EXPECT_EQ(nodes.Item("r").Parent(), nullptr);
  // FullPath joins the node texts, not their keys, from the root down with backslashes.
  EXPECT_EQ(y1.FullPath(), "Root\\Y\\Y1");

  // Selecting y1 before removing its parent shows that removal clears a selection inside the
  // removed subtree.
  tree.SetSelectedItem(&y1);
  nodes.Remove("y");  // takes its children with it
  EXPECT_EQ(nodes.Count(), 2);
  EXPECT_EQ(nodes.Find("y1"), nullptr);
  EXPECT_EQ(tree.SelectedItem(), nullptr);
  // x, added second, keeps index 2 once y and y1 are gone.
  EXPECT_EQ(nodes.Item(2).Key(), "x");
  nodes.Add("r", ui::tvwChild, "y", "Y again");  // its key is free again
  nodes.Clear();
  EXPECT_EQ(nodes.Count(), 0);
  EXPECT_TRUE(tree.ChildNodes(nullptr).empty());
}

TEST_F(TreeFixture, NodeCheckOnlyForTheOperator) {
  tree.SetCheckboxes(true);
  ui::Node& n = tree.Nodes().Add("", ui::tvwChild, "n", "N");
  QStringList log;
  tree.OnNodeCheck = [&](ui::Node& x) {
    log << QString("NodeCheck %1 %2").arg(x.Key()).arg(x.Checked());
  };
  tree.OnNodeClick = [&](ui::Node& x) { log << "NodeClick " + x.Key(); };
  n.SetChecked(true);  // code: no event
  EXPECT_TRUE(log.isEmpty());
  // n was checked by code, so the operator's check toggles it off and the handler sees 0.
  tree.OperatorCheckNode(n);
  tree.OperatorClickNode(n);
  // The last log entry shows Space toggling n back on, so n has to be the selected node by this
  // point.
  tree.OperatorKey(ui::Key::Space, 0, ' ');  // Space on the selected node
  EXPECT_EQ(log, QStringList({"NodeCheck n 0", "NodeClick n", "NodeCheck n 1"}));
}

TEST_F(TreeFixture, SelectionIsNothingUntilSetAndCodeRaisesNoClick) {
  EXPECT_EQ(tree.SelectedItem(), nullptr);
  ui::Node& n = tree.Nodes().Add("", ui::tvwChild, "n", "N");
  int clicks = 0;
  tree.OnNodeClick = [&](ui::Node&) { ++clicks; };
  n.SetSelected(true);
  EXPECT_EQ(tree.SelectedItem(), &n);
  EXPECT_TRUE(n.Selected());
  EXPECT_EQ(clicks, 0);
}

TEST_F(TreeFixture, ImagesByIndexOrImageListKey) {
  auto& icons = form.Add<ui::ImageList>("iml");
  // These two become images 1 and 2 in the order they are added, as Item(2) below confirms.
  icons.Add(0, "folder", ":/folder.png");
  icons.Add(0, "leaf", ":/leaf.png");
  tree.SetImageList(&icons);
  ui::Node& a = tree.Nodes().Add("", ui::tvwChild, "a", "A", 1);
  // Giving the key "leaf" resolves to its index, so b reports Image 2 and keeps the key.
  ui::Node& b = tree.Nodes().Add("a", ui::tvwChild, "b", "B", QString("leaf"));
  EXPECT_EQ(a.Image(), 1);
  EXPECT_EQ(b.Image(), 2);
  EXPECT_EQ(b.ImageKey(), "leaf");
  EXPECT_EQ(icons.Item(2).picture, ":/leaf.png");
  EXPECT_EQ(ErrorOf([&] { icons.Add(0, "leaf", ":/x.png"); }), rt::kErrKeyExists);
}

TEST_F(TreeFixture, ExpandingByCodeIsSilentByTheOperatorRaisesExpand) {
  ui::Node& p = tree.Nodes().Add("", ui::tvwChild, "p", "P");
  ui::Node& c = tree.Nodes().Add("p", ui::tvwChild, "c", "C");
  QStringList log;
  tree.OnExpand = [&](ui::Node& n) { log << "Expand " + n.Key(); };
  tree.OnCollapse = [&](ui::Node& n) { log << "Collapse " + n.Key(); };
  // EnsureVisible expands p to show c without raising Expand; the log stays empty until the
  // operator acts.
  c.EnsureVisible();
  EXPECT_TRUE(p.Expanded());
  // false collapses and true expands; each operator action raises its own event.
  tree.OperatorExpandNode(p, false);
  tree.OperatorExpandNode(p, true);
  EXPECT_EQ(log, QStringList({"Collapse p", "Expand p"}));
}

}  // namespace
