// What a binding's view hears: every change made by code, with where it happened.

#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "cases.h"
#include "platform/ui/controls.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/listview.h"
#include "platform/ui/treeview.h"

namespace {

// Acts as the view of the controls under test: it keeps every change with the control that sent
// it, and Props reduces that log to the sequence of properties compared below.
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
  // Attaches the one recorder to every control on the form, so the order of changes across
  // controls is kept.
  for (ui::Control* c : form.Controls()) c->SetView(&rec);

  txt.SetText("a");
  txt.SetText("a");  // no change, nothing heard
  txt.SetBackColor(0xFFFF00);
  EXPECT_EQ(rec.Props(), (std::vector<P>{P::Text, P::BackColor}));

  rec.changes.clear();
  grid.SetTextMatrix(1, 1, "x");
  // AddItem appends at row 2, so the grid held rows 0 and 1; SetRows(2) then drops that one row
  // and moves the current cell off it, hence the second CurrentCell.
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
  // ASSERT stops the test here, since the checks below read entries 1 and 3 of the log.
  ASSERT_EQ(rec.Props(),
            (std::vector<P>{P::NodeAdded, P::NodeAdded, P::NodeChanged, P::NodeRemoved}));
  EXPECT_EQ(rec.changes[1].second.node, &child);
  EXPECT_EQ(rec.changes[3].second.node, &root);  // the parent, and the row under it
  EXPECT_EQ(rec.changes[3].second.row, 0);

  rec.changes.clear();
  list.ColumnHeaders().Add(0, "", "A");
  ui::ListItem& item = list.ListItems().Add(0, "", "i");
  item.SetText("j");
  // A column and an item each report their own change; ItemAdded carries the item.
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
  // Three adds give one ItemsReset: the view is told once while the sorted order has not been
  // read.
  EXPECT_EQ(rec.Props(), (std::vector<P>{P::ItemsReset}));
  EXPECT_EQ(list.Items().front()->Text(), "a");  // reading sorts, silently
  list.ListItems().Add(0, "", "0");
  // Reading reset that, so the next add sends a second reset.
  EXPECT_EQ(rec.Props(), (std::vector<P>{P::ItemsReset, P::ItemsReset}));
  // "0" sorts before "a", so it becomes item 1.
  EXPECT_EQ(list.ListItems().Item(1).Text(), "0");
}

TEST(Views, HearArrayElementsComeAndGo) {
  Recorder formRec, elemRec;
  ui::Form form("frm");
  form.SetView(&formRec);
  ui::ControlArray<ui::ComboBox> CmbSearch(&form, "CmbSearch");
  // The element at index 0 and the loaded index 1 each tell the form's view ControlAdded;
  // unloading 1 tells it ControlRemoved and tells the element's own view Destroyed.
  CmbSearch.Add(0);
  ui::ComboBox& c1 = CmbSearch.Load(1);
  c1.SetView(&elemRec);
  CmbSearch.Unload(1);
  ASSERT_EQ(formRec.Props(), (std::vector<P>{P::ControlAdded, P::ControlAdded, P::ControlRemoved}));
  EXPECT_EQ(formRec.changes[1].second.control, &c1);
  EXPECT_EQ(elemRec.Props(), (std::vector<P>{P::Destroyed}));
}

// A loader that writes a grid row by row with Redraw off: its view hears nothing until Redraw is
// on again, then one GridReset; the grid ends as it would have without the pause (cells,
// colours, shape, sizes, current cell) and raised the same events on the way.
TEST(Views, AGridFilledWithRedrawOffIsToldOnceAndEndsTheSame) {
  Recorder rec[2];  // outlive the form
  ui::Form form("frm");
  // Two grids on the same form: the first is filled with redraw on, the second inside a RedrawOff
  // pause, and their logs and contents are compared.
  ui::FlexGrid* grids[2] = {&form.Add<ui::FlexGrid>("uno"), &form.Add<ui::FlexGrid>("otro")};
  QStringList logs[2];
  // Fills 60 data rows by writing the last row and then growing by one, which leaves a trailing
  // empty row that is removed after the loop: 1 + 60 rows, then AddItem makes 62 and RemoveItem(7)
  // brings it back to 61.
  auto llenar = [](ui::FlexGrid& g, QStringList& log) {
    auto at = [&g] { return QString("(%1,%2)").arg(g.Row()).arg(g.Col()); };
    g.OnLeaveCell = [&log, at] { log << "Leave" + at(); };
    g.OnEnterCell = [&log, at] { log << "Enter" + at(); };
    g.OnSelChange = [&log] { log << "Sel"; };
    g.Clear();
    g.SetRows(2);
    g.SetCols(4);
    g.SetFixedCols(0);
    for (int c = 0; c < 4; ++c) g.SetTextMatrix(0, c, QString("Col%1").arg(c));
    for (int r = 1; r <= 60; ++r) {
      for (int c = 0; c < 4; ++c) g.SetTextMatrix(g.Rows() - 1, c, QString("%1.%2").arg(r).arg(c));
      g.SetRows(g.Rows() + 1);
    }
    g.SetRows(g.Rows() - 1);
    g.SetRow(3);
    g.SetCol(2);
    g.SetCellBackColor(ui::Rgb(0, 255, 0));
    g.SetFillStyle(1);
    g.SetRowSel(5);
    g.SetCellForeColor(ui::Rgb(255, 0, 0));
    g.SetCellFontBold(true);
    g.SetColWidth(1, 2000);
    g.SetRowHeight(4, 500);
    g.AddItem("a\tb", 2);
    g.RemoveItem(7);
    g.SetTopRow(20);
  };
  for (int i = 0; i < 2; ++i) grids[i]->SetView(&rec[i]);
  llenar(*grids[0], logs[0]);
  {
    // The pause lasts for this block; the reset is sent when pausa is destroyed at the closing
    // brace.
    ui::RedrawOff pausa(*grids[1]);
    llenar(*grids[1], logs[1]);
    EXPECT_TRUE(rec[1].changes.empty());
  }
  EXPECT_EQ(rec[1].Props(), (std::vector<P>{P::GridReset}));
  // 60 rows of 4 cells already make 240 Cells changes for the unpaused grid.
  EXPECT_GT(rec[0].changes.size(), 240u);  // row by row the view hears every cell
  EXPECT_TRUE(grids[1]->Redraw());
  // A non-empty log keeps the next comparison from passing on two empty logs; equal logs show that
  // the pause silences the view only, not the events.
  EXPECT_FALSE(logs[0].isEmpty());
  EXPECT_EQ(logs[1], logs[0]);

  const ui::FlexGrid &a = *grids[0], &b = *grids[1];
  // ASSERT so that the loops below never index past the smaller grid.
  ASSERT_EQ(b.Rows(), a.Rows());
  ASSERT_EQ(b.Cols(), a.Cols());
  EXPECT_EQ(a.Rows(), 61);
  for (int r = 0; r < a.Rows(); ++r) {
    EXPECT_EQ(b.RowHeight(r), a.RowHeight(r)) << r;
    for (int c = 0; c < a.Cols(); ++c) {
      EXPECT_EQ(b.TextMatrix(r, c), a.TextMatrix(r, c)) << r << "," << c;
      EXPECT_EQ(b.CellBackColorAt(r, c), a.CellBackColorAt(r, c)) << r << "," << c;
      EXPECT_EQ(b.CellForeColorAt(r, c), a.CellForeColorAt(r, c)) << r << "," << c;
      EXPECT_EQ(b.CellFontBoldAt(r, c), a.CellFontBoldAt(r, c)) << r << "," << c;
    }
  }
  EXPECT_EQ(a.CellBackColorAt(4, 2), ui::Rgb(0, 255, 0));  // moved down by the row added at 2
  for (int c = 0; c < a.Cols(); ++c) EXPECT_EQ(b.ColWidth(c), a.ColWidth(c)) << c;
  EXPECT_EQ(
      std::vector<int>({b.Row(), b.Col(), b.RowSel(), b.ColSel(), b.TopRow(), b.FixedCols()}),
      std::vector<int>({a.Row(), a.Col(), a.RowSel(), a.ColSel(), a.TopRow(), a.FixedCols()}));

  // A pause that changed nothing has nothing to tell.
  rec[1].changes.clear();
  { ui::RedrawOff pausa(*grids[1]); }
  EXPECT_TRUE(rec[1].changes.empty());
}

}  // namespace
