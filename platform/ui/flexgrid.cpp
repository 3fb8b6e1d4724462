/*
 * Keeps a grid of text cells as a vector of rows, with parallel per-row heights and per-column
 * widths and alignments, plus the current cell, the selection corner and the first scrolled row
 * and column. Each setter checks its range and raises a numbered runtime error, then updates state
 * and tells the view through NotifyGrid. While Redraw is off, NotifyGrid only remembers that
 * something changed, and turning Redraw on sends a single GridReset. Moves of the current cell
 * from code, clicks and keys all go through MoveCurrent, so the cell events keep one order.
 */
#include "platform/ui/flexgrid.h"

#include <QStringList>
#include <algorithm>

#include "platform/runtime/err.h"

namespace ui {

namespace {
constexpr long kErrBadIndex = 381;   // Subscript out of range
constexpr long kErrBadRow = 30009;   // Invalid Row value
constexpr long kErrBadCol = 30010;   // Invalid Col value
constexpr long kErrLastRow = 30015;  // Cannot remove last non-fixed row
}  // namespace

FlexGrid::FlexGrid(Form* form, QString name, int index)
    : Control(form, ui::Kind::FlexGrid, std::move(name), index) {
  SetBackColor(kSysWindowBack);
  SetForeColor(kSysWindowText);
  Control::Move(0, 0, 4800, 2400);
  // The vectors are sized from the default 2x2 shape so they match rows_ and cols_ from the start;
  // -1 means the default size, and 9 is the general alignment.
  cells_.assign(rows_, std::vector<Cell>(cols_));
  colWidth_.assign(cols_, -1);
  rowHeight_.assign(rows_, -1);
  colAlign_.assign(cols_, 9);
}

// No bounds check here; every caller validates row and col first, through CheckCell or its own
// test.
FlexGrid::Cell& FlexGrid::At(int row, int col) {
  return cells_[row][col];
}
const FlexGrid::Cell& FlexGrid::At(int row, int col) const {
  return cells_[row][col];
}

void FlexGrid::CheckCell(int row, int col) const {
  if (row < 0 || row >= rows_ || col < 0 || col >= cols_) {
    rt::Raise(kErrBadIndex, QStringLiteral("Subscript out of range"));
  }
}

// Example: 5 rows with row_ 4, then SetRows(3): last is 2, so row_ becomes 2, and RowsRemoved
// starts at row 3 with count 2. CurrentCell is then sent because row_ moved. n of 0 passes only
// when fixedRows_ is 0, and last then stays 0.
void FlexGrid::SetRows(int n) {
  if (n < 0 || n < fixedRows_) rt::Raise(kErrBadRow, QStringLiteral("Invalid Row value"));
  if (n == rows_) return;
  int old = rows_;
  // New rows get cols_ cells, so every row keeps the same width.
  cells_.resize(n, std::vector<Cell>(cols_));
  rowHeight_.resize(n, -1);
  rows_ = n;
  int last = std::max(0, n - 1);
  const int oldRow = row_, oldRowSel = rowSel_;
  row_ = std::min(row_, last);
  rowSel_ = std::min(rowSel_, last);
  // The lower bound is capped at last so the clamp stays valid when every row is fixed, e.g. 1
  // row, 1 fixed: clamp(topRow_, 0, 0).
  topRow_ = std::clamp(topRow_, std::min(fixedRows_, last), last);
  if (n > old) {
    NotifyGrid(Change{Prop::RowsInserted, old, -1, n - old});
  } else {
    NotifyGrid(Change{Prop::RowsRemoved, n, -1, old - n});
  }
  // Rows added below keep the current cell where it is: nothing to tell.
  if (row_ != oldRow || rowSel_ != oldRowSel || n < old) NotifyGrid(Prop::CurrentCell);
}

// Unlike SetRows, this always reports CurrentCell, and it reports the shape as the row count plus
// the old column count.
void FlexGrid::SetCols(int n) {
  if (n < 0 || n < fixedCols_) rt::Raise(kErrBadCol, QStringLiteral("Invalid Col value"));
  if (n == cols_) return;
  int old = cols_;
  for (auto& r : cells_) r.resize(n);
  colWidth_.resize(n, -1);
  colAlign_.resize(n, 9);
  cols_ = n;
  int last = std::max(0, n - 1);
  col_ = std::min(col_, last);
  colSel_ = std::min(colSel_, last);
  leftCol_ = std::clamp(leftCol_, std::min(fixedCols_, last), last);
  NotifyGrid(Change{Prop::GridShape, rows_, old});
  NotifyGrid(Prop::CurrentCell);
}

// With no rows, any n of 0 or more is accepted; otherwise at least one scrollable row must remain.
// A current row inside the new fixed area moves, together with the selection row, to the first
// scrollable row.
void FlexGrid::SetFixedRows(int n) {
  if (n < 0 || (n >= rows_ && rows_ > 0))
    rt::Raise(kErrBadRow, QStringLiteral("Invalid Row value"));
  fixedRows_ = n;
  if (row_ < n) row_ = rowSel_ = n;
  if (topRow_ < n) topRow_ = n;
  NotifyGrid(Prop::Style);
}

void FlexGrid::SetFixedCols(int n) {
  if (n < 0 || (n >= cols_ && cols_ > 0))
    rt::Raise(kErrBadCol, QStringLiteral("Invalid Col value"));
  // A grid not scrolled sideways shows its first scrollable column, whichever it is now.
  if (leftCol_ == fixedCols_ || leftCol_ < n) leftCol_ = n;
  fixedCols_ = n;
  if (col_ < n) col_ = colSel_ = n;
  NotifyGrid(Prop::Style);
}

const QString& FlexGrid::TextMatrix(int row, int col) const {
  CheckCell(row, col);
  return At(row, col).text;
}

void FlexGrid::SetTextMatrix(int row, int col, const QString& text) {
  CheckCell(row, col);
  QString& t = At(row, col).text;
  // Writing the same text sends nothing to the view.
  if (t == text) return;
  t = text;
  NotifyGrid(Change{Prop::Cells, row, col, 1});
}

// Only text is blanked; the colour and bold flags of each cell stay.
void FlexGrid::Clear() {
  for (auto& r : cells_) {
    for (auto& c : r) c.text.clear();
  }
  NotifyGrid(Change{Prop::Cells, 0, 0, 0});
}

// -1 and rows_ both append. Tab parts beyond cols_ are dropped and missing ones stay blank:
// "a\tb\tc" on 2 columns gives "a" and "b".
void FlexGrid::AddItem(const QString& item, int index) {
  if (index == -1) index = rows_;
  if (index < 0 || index > rows_) rt::Raise(kErrBadIndex, QStringLiteral("Subscript out of range"));
  std::vector<Cell> row(cols_);
  const QStringList parts = item.split(u'\t');
  for (int c = 0; c < cols_ && c < parts.size(); ++c) row[c].text = parts[c];
  cells_.insert(cells_.begin() + index, std::move(row));
  // rowHeight_ is inserted at the same index to stay parallel with cells_.
  rowHeight_.insert(rowHeight_.begin() + index, -1);
  ++rows_;
  NotifyGrid(Change{Prop::RowsInserted, index, -1, 1});
}

void FlexGrid::RemoveItem(int row) {
  if (row < 0 || row >= rows_) rt::Raise(kErrBadIndex, QStringLiteral("Subscript out of range"));
  // Fixed rows cannot be removed, and neither can the only scrollable row: with 1 fixed of 2 rows,
  // 2 - 1 <= 1 raises 30015. So rows_ stays at least 1 afterwards and last is never negative.
  if (row < fixedRows_ || rows_ - fixedRows_ <= 1) {
    rt::Raise(kErrLastRow, QStringLiteral("Cannot remove last non-fixed row"));
  }
  cells_.erase(cells_.begin() + row);
  rowHeight_.erase(rowHeight_.begin() + row);
  --rows_;
  int last = rows_ - 1;
  row_ = std::min(row_, last);
  rowSel_ = std::min(rowSel_, last);
  topRow_ = std::min(topRow_, last);
  NotifyGrid(Change{Prop::RowsRemoved, row, -1, 1});
  NotifyGrid(Prop::CurrentCell);
}

// LeaveCell fires before row_ and col_ change, so its handler still sees the old cell. EnterCell
// and RowColChange fire after the view is told. There is no range check; callers validate.
void FlexGrid::MoveCurrent(int row, int col, bool collapseSel) {
  bool moved = row != row_ || col != col_;
  if (moved) Raise(OnLeaveCell);
  bool selChanged = collapseSel && (rowSel_ != row || colSel_ != col);
  row_ = row;
  col_ = col;
  if (collapseSel) {
    rowSel_ = row;
    colSel_ = col;
  }
  if (moved || selChanged) NotifyGrid(Prop::CurrentCell);
  if (moved) {
    Raise(OnEnterCell);
    Raise(OnRowColChange);
  }
  if (moved || selChanged) Raise(OnSelChange);
}

void FlexGrid::SetRow(int r) {
  if (r < 0 || r >= rows_) rt::Raise(kErrBadRow, QStringLiteral("Invalid Row value"));
  MoveCurrent(r, col_, true);
}

void FlexGrid::SetCol(int c) {
  if (c < 0 || c >= cols_) rt::Raise(kErrBadCol, QStringLiteral("Invalid Col value"));
  MoveCurrent(row_, c, true);
}

// Only the selection corner moves, so no LeaveCell or EnterCell fires.
void FlexGrid::SetRowSel(int r) {
  if (r < 0 || r >= rows_) rt::Raise(kErrBadRow, QStringLiteral("Invalid Row value"));
  if (r == rowSel_) return;
  rowSel_ = r;
  NotifyGrid(Prop::CurrentCell);
  Raise(OnSelChange);
}

void FlexGrid::SetColSel(int c) {
  if (c < 0 || c >= cols_) rt::Raise(kErrBadCol, QStringLiteral("Invalid Col value"));
  if (c == colSel_) return;
  colSel_ = c;
  NotifyGrid(Prop::CurrentCell);
  Raise(OnSelChange);
}

void FlexGrid::SetTopRow(int r) {
  if (r < 0 || r >= rows_) rt::Raise(kErrBadRow, QStringLiteral("Invalid Row value"));
  // A row inside the fixed area is raised to the first scrollable one: with 1 fixed row,
  // SetTopRow(0) gives 1. The min keeps it in range when all rows are fixed.
  r = std::max(r, std::min(fixedRows_, rows_ - 1));
  if (r == topRow_) return;
  topRow_ = r;
  NotifyGrid(Prop::TopRow);
}

void FlexGrid::SetLeftCol(int c) {
  if (c < 0 || c >= cols_) rt::Raise(kErrBadCol, QStringLiteral("Invalid Col value"));
  c = std::max(c, std::min(fixedCols_, cols_ - 1));
  if (c == leftCol_) return;
  leftCol_ = c;
  NotifyGrid(Prop::TopRow);
}

int FlexGrid::ColWidth(int col) const {
  if (col < 0 || col >= cols_) rt::Raise(kErrBadIndex, QStringLiteral("Subscript out of range"));
  int w = colWidth_[col];
  // A stored negative width reads as 960; a stored 0 reads as 0.
  return w < 0 ? kDefaultColWidth : w;
}

void FlexGrid::SetColWidth(int col, int twips) {
  // col -1 applies to every column, and twips -1 restores the default for them.
  if (col < -1 || col >= cols_) rt::Raise(kErrBadIndex, QStringLiteral("Subscript out of range"));
  if (twips < -1) rt::Raise(rt::kErrInvalidProperty);
  if (col == -1) {
    std::fill(colWidth_.begin(), colWidth_.end(), twips);
  } else {
    colWidth_[col] = twips;
  }
  NotifyGrid(Change{Prop::ColWidth, -1, col});
}

int FlexGrid::RowHeight(int row) const {
  if (row < 0 || row >= rows_) rt::Raise(kErrBadIndex, QStringLiteral("Subscript out of range"));
  int h = rowHeight_[row];
  return h < 0 ? kDefaultRowHeight : h;
}

void FlexGrid::SetRowHeight(int row, int twips) {
  if (row < -1 || row >= rows_) rt::Raise(kErrBadIndex, QStringLiteral("Subscript out of range"));
  if (twips < -1) rt::Raise(rt::kErrInvalidProperty);
  if (row == -1) {
    std::fill(rowHeight_.begin(), rowHeight_.end(), twips);
  } else {
    rowHeight_[row] = twips;
  }
  NotifyGrid(Change{Prop::RowHeight, row});
}

int FlexGrid::ColAlignment(int col) const {
  if (col < 0 || col >= cols_) rt::Raise(kErrBadIndex, QStringLiteral("Subscript out of range"));
  return colAlign_[col];
}

void FlexGrid::SetColAlignment(int col, int a) {
  if (col < -1 || col >= cols_) rt::Raise(kErrBadIndex, QStringLiteral("Subscript out of range"));
  // Alignments run 0 to 9, with 9 being the constructor's default.
  if (a < 0 || a > 9) rt::Raise(rt::kErrInvalidProperty);
  if (col == -1) {
    std::fill(colAlign_.begin(), colAlign_.end(), a);
  } else {
    colAlign_[col] = a;
  }
  NotifyGrid(Change{Prop::Cells, 0, col, 0});
}

template <class F>
void FlexGrid::Paint(F f) {
  // With FillStyle 1, the rectangle runs between the current cell and the selection corner in
  // either direction: row_ 3 with rowSel_ 1 paints rows 1 to 3. The change reports the first row
  // and column and the row count.
  int r0 = row_, r1 = row_, c0 = col_, c1 = col_;
  if (fillStyle_ == 1) {
    r0 = std::min(row_, rowSel_);
    r1 = std::max(row_, rowSel_);
    c0 = std::min(col_, colSel_);
    c1 = std::max(col_, colSel_);
  }
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) f(At(r, c));
  }
  NotifyGrid(Change{Prop::Cells, r0, c0, r1 - r0 + 1});
}

void FlexGrid::SetCellBackColor(Color c) {
  Paint([c](Cell& cell) {
    cell.back = c;
    // The flag tells a painted colour 0 apart from an unpainted cell.
    cell.hasBack = true;
  });
}

void FlexGrid::SetCellForeColor(Color c) {
  Paint([c](Cell& cell) {
    cell.fore = c;
    cell.hasFore = true;
  });
}

void FlexGrid::SetCellFontBold(bool b) {
  Paint([b](Cell& cell) { cell.bold = b; });
}

std::optional<Color> FlexGrid::CellBackColorAt(int row, int col) const {
  CheckCell(row, col);
  const Cell& c = At(row, col);
  // An unpainted cell gives nullopt, and the header accessors turn that into 0.
  return c.hasBack ? std::optional<Color>(c.back) : std::nullopt;
}

std::optional<Color> FlexGrid::CellForeColorAt(int row, int col) const {
  CheckCell(row, col);
  const Cell& c = At(row, col);
  return c.hasFore ? std::optional<Color>(c.fore) : std::nullopt;
}

bool FlexGrid::CellFontBoldAt(int row, int col) const {
  CheckCell(row, col);
  return At(row, col).bold;
}

// The look setters store the value and send Style, which is held back while Redraw is off.
void FlexGrid::SetBackColorFixed(Color c) {
  backColorFixed_ = c;
  NotifyGrid(Prop::Style);
}
void FlexGrid::SetForeColorFixed(Color c) {
  foreColorFixed_ = c;
  NotifyGrid(Prop::Style);
}
void FlexGrid::SetBackColorSel(Color c) {
  backColorSel_ = c;
  NotifyGrid(Prop::Style);
}
void FlexGrid::SetForeColorSel(Color c) {
  foreColorSel_ = c;
  NotifyGrid(Prop::Style);
}
void FlexGrid::SetGridLines(int g) {
  gridLines_ = g;
  NotifyGrid(Prop::Style);
}
void FlexGrid::SetSelectionMode(int m) {
  if (m < 0 || m > 2) rt::Raise(rt::kErrInvalidProperty);
  selectionMode_ = m;
  NotifyGrid(Prop::Style);
}
void FlexGrid::SetHighLight(int h) {
  highLight_ = h;
  NotifyGrid(Prop::Style);
}
void FlexGrid::SetFocusRect(int f) {
  focusRect_ = f;
  NotifyGrid(Prop::Style);
}
void FlexGrid::SetScrollBars(int s) {
  scrollBars_ = s;
  NotifyGrid(Prop::Style);
}
void FlexGrid::SetRedraw(bool b) {
  if (b == redraw_) return;
  redraw_ = b;
  // Turning drawing back on shows everything that changed meanwhile, at once.
  if (b && pendingRedraw_) {
    pendingRedraw_ = false;
    Notify(Prop::GridReset);
  }
}

void FlexGrid::NotifyGrid(const Change& c) {
  if (!redraw_) {
    // Only a flag is kept, not the change itself.
    pendingRedraw_ = true;
    return;
  }
  Notify(c);
}

// Adds the widths of the columns left of col_, skipping scrollable columns left of leftCol_.
// Example: width 960 each, 1 fixed, leftCol_ 3, col_ 4: column 0 and column 3 count, giving 1920.
int FlexGrid::CellLeft() const {
  int x = 0;
  for (int c = 0; c < col_; ++c) {
    if (c >= fixedCols_ && c < leftCol_) continue;  // scrolled out of view
    x += ColWidth(c);
  }
  return x;
}

// Works like CellLeft, using row heights and topRow_.
int FlexGrid::CellTop() const {
  int y = 0;
  for (int r = 0; r < row_; ++r) {
    if (r >= fixedRows_ && r < topRow_) continue;
    y += RowHeight(r);
  }
  return y;
}

void FlexGrid::OperatorClickCell(int row, int col) {
  // A disabled grid or an out-of-range cell raises nothing, not even Click.
  if (!Enabled() || row < 0 || row >= rows_ || col < 0 || col >= cols_) return;
  if (row >= fixedRows_ && col >= fixedCols_) MoveCurrent(row, col, true);
  Raise(OnClick);
}

void FlexGrid::OperatorDblClickCell(int row, int col) {
  if (!Enabled() || row < 0 || row >= rows_ || col < 0 || col >= cols_) return;
  // A double-click never moves the current cell.
  Raise(OnDblClick);
}

void FlexGrid::OperatorSelect(int rowSel, int colSel) {
  if (!Enabled()) return;
  // Operator input is clamped rather than rejected: rowSel 50 in a 10-row grid becomes 9. The
  // current cell stays put.
  rowSel = std::clamp(rowSel, 0, rows_ - 1);
  colSel = std::clamp(colSel, 0, cols_ - 1);
  if (rowSel == rowSel_ && colSel == colSel_) return;
  rowSel_ = rowSel;
  colSel_ = colSel;
  NotifyGrid(Prop::CurrentCell);
  Raise(OnSelChange);
}

void FlexGrid::OperatorScroll(int topRow, int leftCol) {
  // Uses the same bounds as SetTopRow and SetLeftCol. max(0, ...) keeps the upper bound at 0 or
  // more for an empty grid. Scroll fires only when a value actually changes.
  int tr = std::clamp(topRow, std::min(fixedRows_, rows_ - 1), std::max(0, rows_ - 1));
  int lc = std::clamp(leftCol, std::min(fixedCols_, cols_ - 1), std::max(0, cols_ - 1));
  if (tr == topRow_ && lc == leftCol_) return;
  topRow_ = tr;
  leftCol_ = lc;
  Raise(OnScroll);
}

bool FlexGrid::DefaultKeyAction(int keyCode, int shift, int keyAscii) {
  // A character key returns true without moving. A grid with no scrollable row or column, and any
  // unlisted key, returns false.
  if (keyAscii != 0 || rows_ <= fixedRows_ || cols_ <= fixedCols_) return keyAscii != 0;
  int r = row_, c = col_;
  // Paging moves a fixed 10 rows, stopping at the fixed area or the last row.
  const int page = 10;
  switch (keyCode) {
    case Key::Up:
      r = std::max(fixedRows_, r - 1);
      break;
    case Key::Down:
      r = std::min(rows_ - 1, r + 1);
      break;
    case Key::Left:
      c = std::max(fixedCols_, c - 1);
      break;
    case Key::Right:
      c = std::min(cols_ - 1, c + 1);
      break;
    case Key::Home:
      c = fixedCols_;
      break;
    case Key::End:
      c = cols_ - 1;
      break;
    case Key::PageUp:
      r = std::max(fixedRows_, r - page);
      break;
    case Key::PageDown:
      r = std::min(rows_ - 1, r + page);
      break;
    default:
      return false;
  }
  // At an edge the cell stays the same, so MoveCurrent raises events only if collapsing the
  // selection changes it.
  MoveCurrent(r, c, true);
  return true;
}

}  // namespace ui
