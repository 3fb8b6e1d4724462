// What a binding's view hears: every change made by code, with where it happened.

#include <gtest/gtest.h>

#include <vector>

#include "cases.h"
#include "platform/ui/controls.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/listview.h"
#include "platform/ui/treeview.h"

namespace {

struct Recorder : ui::ControlView {
  std::vector<std::pair<ui::Control*, ui::Change>> changes;
  void Changed(ui::Control& c, const ui::Change& ch) override { changes.push_back({&c, ch}); }
  std::vector<ui::Prop> Props() const {
    std::vector<ui::Prop> v;
    for (auto& [c, ch] : changes) v.push_back(ch.prop);
    return v;
  }
};

using P = ui::Prop;

TEST(Views, HearChangesByCodeWithTheirPlace) {
  Recorder rec;  // outlives the form: it hears the controls' destruction too
  ui::Form form("frm");
  auto& txt = form.Add<ui::TextBox>("txt");
  auto& grid = form.Add<ui::FlexGrid>("grid");
  auto& tree = form.Add<ui::TreeView>("tree");
  auto& list = form.Add<ui::ListView>("list");
  for (ui::Control* c : form.Controls()) c->SetView(&rec);

  txt.SetText("a");
  txt.SetText("a");  // no change, nothing heard
  txt.SetBackColor(0xFFFF00);
  EXPECT_EQ(rec.Props(), (std::vector<P>{P::Text, P::BackColor}));

  rec.changes.clear();
  grid.SetTextMatrix(1, 1, "x");
  grid.AddItem("r");
  grid.SetRow(2);
  grid.SetRows(2);
  EXPECT_EQ(rec.Props(), (std::vector<P>{P::Cells, P::RowsInserted, P::CurrentCell, P::RowsRemoved,
                                         P::CurrentCell}));
  EXPECT_EQ(rec.changes[1].second.row, 2);
  EXPECT_EQ(rec.changes[3].second.row, 2);  // first removed row
  EXPECT_EQ(rec.changes[3].second.count, 1);

  rec.changes.clear();
  ui::Node& root = tree.Nodes().Add("", ui::tvwChild, "r", "R");
  ui::Node& child = tree.Nodes().Add("r", ui::tvwChild, "c", "C");
  child.SetText("C2");
  tree.Nodes().Remove(child);
  ASSERT_EQ(rec.Props(),
            (std::vector<P>{P::NodeAdded, P::NodeAdded, P::NodeChanged, P::NodeRemoved}));
  EXPECT_EQ(rec.changes[1].second.node, &child);
  EXPECT_EQ(rec.changes[3].second.node, &root);  // the parent, and the row under it
  EXPECT_EQ(rec.changes[3].second.row, 0);

  rec.changes.clear();
  list.ColumnHeaders().Add(0, "", "A");
  ui::ListItem& item = list.ListItems().Add(0, "", "i");
  item.SetText("j");
  EXPECT_EQ(rec.Props(), (std::vector<P>{P::Columns, P::ItemAdded, P::ItemChanged}));
  EXPECT_EQ(rec.changes[1].second.item, &item);
}

TEST(Views, FillingASortedListSendsOneResetUntilTheOrderIsRead) {
  Recorder rec;
  ui::Form form("frm");
  auto& list = form.Add<ui::ListView>("list");
  list.ColumnHeaders().Add(0, "", "A");
  list.SetSorted(true);
  list.SetView(&rec);
  for (const char* t : {"c", "a", "b"}) list.ListItems().Add(0, "", t);
  EXPECT_EQ(rec.Props(), (std::vector<P>{P::ItemsReset}));
  EXPECT_EQ(list.Items().front()->Text(), "a");  // reading sorts, silently
  list.ListItems().Add(0, "", "0");
  EXPECT_EQ(rec.Props(), (std::vector<P>{P::ItemsReset, P::ItemsReset}));
  EXPECT_EQ(list.ListItems().Item(1).Text(), "0");
}

TEST(Views, HearArrayElementsComeAndGo) {
  Recorder formRec, elemRec;
  ui::Form form("frm");
  form.SetView(&formRec);
  ui::ControlArray<ui::ComboBox> CmbSearch(&form, "CmbSearch");
  CmbSearch.Add(0);
  ui::ComboBox& c1 = CmbSearch.Load(1);
  c1.SetView(&elemRec);
  CmbSearch.Unload(1);
  ASSERT_EQ(formRec.Props(), (std::vector<P>{P::ControlAdded, P::ControlAdded, P::ControlRemoved}));
  EXPECT_EQ(formRec.changes[1].second.control, &c1);
  EXPECT_EQ(elemRec.Props(), (std::vector<P>{P::Destroyed}));
}

}  // namespace
