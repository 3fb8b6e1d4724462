// The flex grid: the current cell's events, shape changes that keep content, Clear, RemoveItem,
// and cell colours where an unpainted cell reads no colour.

#include "platform/ui/flexgrid.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <functional>

#include "cases.h"
#include "platform/runtime/err.h"
#include "platform/ui/form.h"

namespace {

// Every cell starts with its row digit then its column digit, so (2,1) holds "21" and a test can
// tell where a text came from after a resize or removal. Each handler adds its event name and the
// cell that is current when it runs to log, so one list checks both the order of events and the
// cell each one saw.
struct GridFixture : testing::Test {
  ui::Form form{"frm"};
  ui::FlexGrid& grid = form.Add<ui::FlexGrid>("grid");
  QStringList log;
  void SetUp() override {
    grid.SetRows(4);
    grid.SetCols(3);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 3; ++c) grid.SetTextMatrix(r, c, QString("%1%2").arg(r).arg(c));
    // at reads Row and Col when a handler runs, not when it is set, so Leave shows the cell being
    // left and Enter the one arrived at.
    auto at = [this] { return QString("(%1,%2)").arg(grid.Row()).arg(grid.Col()); };
    grid.OnLeaveCell = [=, this] { log << "Leave" + at(); };
    grid.OnEnterCell = [=, this] { log << "Enter" + at(); };
    grid.OnRowColChange = [=, this] { log << "RowCol" + at(); };
    grid.OnSelChange = [=, this] { log << "Sel"; };
    grid.OnClick = [=, this] { log << "Click" + at(); };
  }
  // Column reads every row up to the current Rows count, so its length also checks how many rows
  // the grid has.
  QStringList Column(int c) {
    QStringList v;
    for (int r = 0; r < grid.Rows(); ++r) v << grid.TextMatrix(r, c);
    return v;
  }
};

// act drives the grid, and log is the exact event sequence expected from it, where an empty list
// means no event at all.
struct MoveCase {
  const char* what;
  std::function<void(ui::FlexGrid&)> act;
  QStringList log;
};
UITEST_PRINTS_AS_WHAT(MoveCase)

class GridMoves : public GridFixture, public testing::WithParamInterface<MoveCase> {};

// Every expected log that moves begins with Leave(1,1), so the table relies on SetUp leaving (1,1)
// as the current cell.
TEST_P(GridMoves, LeaveCellWithTheOldCellThenEnterCell) {
  const MoveCase& c = GetParam();
  c.act(grid);
  EXPECT_EQ(log, c.log) << c.what;
}

// From the cases: code may move to fixed row 0, but a click on heading row 0 only raises Click and
// keeps (1,1) current. A click raises Click last, after the move events, and a move to the cell
// that is already current raises nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, GridMoves,
    testing::Values(MoveCase{"Row by code",
                             [](ui::FlexGrid& g) { g.SetRow(2); },
                             {"Leave(1,1)", "Enter(2,1)", "RowCol(2,1)", "Sel"}},
                    MoveCase{"Col by code",
                             [](ui::FlexGrid& g) { g.SetCol(2); },
                             {"Leave(1,1)", "Enter(1,2)", "RowCol(1,2)", "Sel"}},
                    MoveCase{"Row by code to the fixed row",
                             [](ui::FlexGrid& g) { g.SetRow(0); },
                             {"Leave(1,1)", "Enter(0,1)", "RowCol(0,1)", "Sel"}},
                    MoveCase{
                        "the same cell raises nothing", [](ui::FlexGrid& g) { g.SetRow(1); }, {}},
                    MoveCase{"a click on a cell",
                             [](ui::FlexGrid& g) { g.OperatorClickCell(3, 2); },
                             {"Leave(1,1)", "Enter(3,2)", "RowCol(3,2)", "Sel", "Click(3,2)"}},
                    MoveCase{"a click on the current cell only clicks",
                             [](ui::FlexGrid& g) { g.OperatorClickCell(1, 1); },
                             {"Click(1,1)"}},
                    MoveCase{"a click on a heading does not move",
                             [](ui::FlexGrid& g) { g.OperatorClickCell(0, 2); },
                             {"Click(1,1)"}},
                    MoveCase{"the Down arrow",
                             [](ui::FlexGrid& g) { g.OperatorKey(ui::Key::Down, 0); },
                             {"Leave(1,1)", "Enter(2,1)", "RowCol(2,1)", "Sel"}},
                    MoveCase{"the Up arrow stops at the fixed rows",
                             [](ui::FlexGrid& g) { g.OperatorKey(ui::Key::Up, 0); },
                             {}}));

// Trace: with Row 3, growing to 6 rows adds two blank rows and leaves Row alone. Shrinking to 3
// drops rows 3 to 5 and pulls Row to 2, the last row left. Columns behave the same way: new ones
// are blank, and reading a removed one raises rt::Error.
TEST_F(GridFixture, RowsAndColsResizingKeepsContent) {
  grid.SetRow(3);
  grid.SetRows(6);
  EXPECT_EQ(Column(1), QStringList({"01", "11", "21", "31", "", ""}));
  EXPECT_EQ(grid.Row(), 3);  // stays put when rows are added
  grid.SetRows(3);
  EXPECT_EQ(Column(1), QStringList({"01", "11", "21"}));
  EXPECT_EQ(grid.Row(), 2);  // clamped
  grid.SetCols(5);
  EXPECT_EQ(grid.TextMatrix(2, 2), "22");
  EXPECT_EQ(grid.TextMatrix(2, 4), "");
  grid.SetCols(2);
  EXPECT_EQ(grid.TextMatrix(1, 1), "11");
  EXPECT_THROW(grid.TextMatrix(1, 2), rt::Error);
  EXPECT_THROW(grid.SetRows(0), rt::Error);  // fewer than the fixed rows
}

// Clear blanks the text of every cell, fixed row 0 too, but keeps the shape and the painted
// colours.
TEST_F(GridFixture, ClearBlanksTextOnlyAndAddItemAppends) {
  grid.SetCellBackColor(0x54FF);
  grid.Clear();
  EXPECT_EQ(grid.Rows(), 4);
  EXPECT_EQ(grid.Cols(), 3);
  EXPECT_EQ(Column(0), QStringList({"", "", "", ""}));  // headings included
  EXPECT_EQ(grid.CellBackColorAt(1, 1), 0x54FF);
  // AddItem appends a row and splits its text at the tabs, field by field from column 0, so column
  // 2 of the new row 4 holds "c".
  grid.AddItem("a\tb\tc\td");
  EXPECT_EQ(grid.Rows(), 5);
  EXPECT_EQ(grid.TextMatrix(4, 2), "c");
}

// Rows 00, 10, 20, 30 lose 20. The current row moves from 3 to 2, so it stays on the row holding
// "30". Removing row 2 again removes the current row itself, and Row becomes 1.
TEST_F(GridFixture, RemoveItemMovesLaterRowsUp) {
  grid.SetRow(3);
  grid.RemoveItem(2);
  EXPECT_EQ(Column(0), QStringList({"00", "10", "30"}));
  EXPECT_EQ(grid.Row(), 2);
  grid.RemoveItem(2);
  EXPECT_EQ(grid.Row(), 1);
  struct Bad {
    int row;
    long err;
  };
  // After the two removals only rows 0 and 1 are left. Row 5 lies past them, while rows 0 and 1
  // exist but still raise, with a different number from row 5.
  for (Bad b : {Bad{5, 381}, Bad{1, 30015}, Bad{0, 30015}}) {
    try {
      grid.RemoveItem(b.row);
      ADD_FAILURE() << b.row;
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.Number(), b.err) << b.row;
    }
  }
}

// CellBackColor reads 0 for a cell never painted, but CellBackColorAt gives an empty optional. So
// only CellBackColorAt tells "no colour" apart from a colour that was painted, and white 0xFFFFFF
// is reported as itself.
TEST_F(GridFixture, UnpaintedCellsReadNoColourNotWhite) {
  EXPECT_EQ(grid.CellBackColor(), 0);
  EXPECT_FALSE(grid.CellBackColorAt(2, 2).has_value());
  grid.SetRow(2);
  grid.SetCellBackColor(0xFFFFFF);
  grid.SetCellForeColor(0x54FF);
  EXPECT_EQ(grid.CellBackColor(), 0xFFFFFF);
  EXPECT_EQ(grid.CellForeColor(), 0x54FF);
  grid.SetRow(3);
  EXPECT_EQ(grid.CellBackColor(), 0);  // only the current cell was painted
  EXPECT_EQ(grid.CellBackColorAt(2, 1), 0xFFFFFF);
  // Painting the selection with FillStyle 1.
  grid.SetFillStyle(1);
  grid.SetRow(1);
  grid.SetColSel(2);
  grid.SetRowSel(2);
  // With FillStyle 1 the colour fills the range from the current cell (1,1) to RowSel 2 and ColSel
  // 2. So (2,2) is painted and (3,2), outside that range, is not.
  grid.SetCellBackColor(0xC0C0C0);
  EXPECT_EQ(grid.CellBackColorAt(2, 2), 0xC0C0C0);
  EXPECT_FALSE(grid.CellBackColorAt(3, 2).has_value());
}

// Column 1 has width 0, so column 2 starts right after column 0: 300. CellTop counts rows that are
// on screen. After TopRow 2, row 3 sits below fixed row 0 and row 2 only, two default heights,
// because row 1 has scrolled out.
TEST_F(GridFixture, CellGeometryFollowsWidthsHeightsAndScrolling) {
  grid.SetColWidth(0, 300);
  grid.SetColWidth(1, 0);  // hidden
  grid.SetCol(2);
  grid.SetRow(3);
  EXPECT_EQ(grid.CellLeft(), 300);
  EXPECT_EQ(grid.CellTop(), 3 * ui::FlexGrid::kDefaultRowHeight);
  grid.SetTopRow(2);
  EXPECT_EQ(grid.CellTop(), 2 * ui::FlexGrid::kDefaultRowHeight);  // row 1 scrolled away
  EXPECT_EQ(grid.CellWidth(), ui::FlexGrid::kDefaultColWidth);
}

}  // namespace
