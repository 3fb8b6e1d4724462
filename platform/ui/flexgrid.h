#pragma once
// A flexible grid: Rows x Cols cells of text, the first FixedRows/FixedCols fixed (headings,
// holding normal text), a current cell (Row, Col) with a selection up to (RowSel, ColSel), and
// per-cell colours where an unpainted cell reads no colour (0), not white.
//
// Every change of the current cell, by code or by the operator, raises LeaveCell with the old
// cell still current, then EnterCell with the new one (then RowColChange and SelChange).

#include <QString>
#include <optional>
#include <vector>

#include "platform/ui/control.h"

namespace ui {

class FlexGrid : public Control {
 public:
  FlexGrid(Form* form, QString name, int index = -1);

  // ---- Shape ----
  int Rows() const { return rows_; }
  // Growing adds blank rows at the bottom, shrinking drops the last rows; content is kept.
  // Fewer rows than FixedRows raises 30009. The current row is clamped.
  void SetRows(int n);
  int Cols() const { return cols_; }
  void SetCols(int n);
  int FixedRows() const { return fixedRows_; }
  void SetFixedRows(int n);  // 30009 when not below Rows
  int FixedCols() const { return fixedCols_; }
  void SetFixedCols(int n);

  // ---- Text ----
  // Raise 381 when the row or column is out of range.
  const QString& TextMatrix(int row, int col) const;
  void SetTextMatrix(int row, int col, const QString& text);
  // The current cell's text.
  const QString& Text() const { return TextMatrix(row_, col_); }
  void SetText(const QString& t) { SetTextMatrix(row_, col_, t); }
  // Blanks every cell's text, headings included; keeps Rows, Cols and colours.
  void Clear();
  // Adds a row at `index` (-1: the bottom); the text fills cells left to right split at tabs.
  void AddItem(const QString& item, int index = -1);
  // Removes row `row`; later rows move up. 381 out of range; 30015 for the last non-fixed row.
  void RemoveItem(int row);

  // ---- Current cell and selection ----
  int Row() const { return row_; }
  void SetRow(int r);  // 30009 out of range; collapses the selection
  int Col() const { return col_; }
  void SetCol(int c);  // 30010 out of range
  int RowSel() const { return rowSel_; }
  void SetRowSel(int r);
  int ColSel() const { return colSel_; }
  void SetColSel(int c);
  // The first visible scrollable row and column.
  int TopRow() const { return topRow_; }
  void SetTopRow(int r);
  int LeftCol() const { return leftCol_; }
  void SetLeftCol(int c);

  // ---- Format ----
  // Column width in twips; -1 restores the default; 0 hides the column.
  int ColWidth(int col) const;
  void SetColWidth(int col, int twips);
  int RowHeight(int row) const;
  void SetRowHeight(int row, int twips);
  // 0 left-top ... 9 general; kept for the binding.
  int ColAlignment(int col) const;
  void SetColAlignment(int col, int a);
  static constexpr int kDefaultColWidth = 960;
  static constexpr int kDefaultRowHeight = 240;

  // The current cell's colours: 0 when unpainted. Setting paints the current cell (with
  // FillStyle 1, the whole selection).
  Color CellBackColor() const { return CellBackColorAt(row_, col_).value_or(0); }
  void SetCellBackColor(Color c);
  Color CellForeColor() const { return CellForeColorAt(row_, col_).value_or(0); }
  void SetCellForeColor(Color c);
  bool CellFontBold() const { return CellFontBoldAt(row_, col_); }
  void SetCellFontBold(bool b);
  int FillStyle() const { return fillStyle_; }  // 0 current cell, 1 the selection
  void SetFillStyle(int s) { fillStyle_ = s; }
  // Any cell's format, for the binding: nothing when unpainted.
  std::optional<Color> CellBackColorAt(int row, int col) const;
  std::optional<Color> CellForeColorAt(int row, int col) const;
  bool CellFontBoldAt(int row, int col) const;

  Color BackColorFixed() const { return backColorFixed_; }
  void SetBackColorFixed(Color c);
  Color ForeColorFixed() const { return foreColorFixed_; }
  void SetForeColorFixed(Color c);
  Color BackColorSel() const { return backColorSel_; }
  void SetBackColorSel(Color c);
  Color ForeColorSel() const { return foreColorSel_; }
  void SetForeColorSel(Color c);
  int GridLines() const { return gridLines_; }
  void SetGridLines(int g);
  // 0 by cell, 1 by row, 2 by column.
  int SelectionMode() const { return selectionMode_; }
  void SetSelectionMode(int m);
  // 0 never, 1 always, 2 with the focus.
  int HighLight() const { return highLight_; }
  void SetHighLight(int h);
  int FocusRect() const { return focusRect_; }
  void SetFocusRect(int f);
  int ScrollBars() const { return scrollBars_; }  // 0 none, 1 horizontal, 2 vertical, 3 both
  void SetScrollBars(int s);
  // With Redraw off the grid keeps its changes from its view (cells, shape, sizes, current
  // cell, look): a loader that writes thousands of rows one by one costs the model only. Turning
  // it back on tells the view once (GridReset). Events are raised as always.
  bool Redraw() const { return redraw_; }
  void SetRedraw(bool b);

  // ---- Geometry of the current cell, in twips from the grid's top-left corner ----
  // Computed from column widths and row heights and TopRow/LeftCol.
  int CellLeft() const;
  int CellTop() const;
  int CellWidth() const { return ColWidth(col_); }
  int CellHeight() const { return RowHeight(row_); }

  // ---- Events ----
  std::function<void()> OnEnterCell;
  std::function<void()> OnLeaveCell;
  std::function<void()> OnRowColChange;
  std::function<void()> OnSelChange;
  std::function<void()> OnScroll;

  // ---- Operator entry points ----
  // A click on a cell: the current cell moves there (LeaveCell, EnterCell, RowColChange,
  // SelChange when it changes), then Click. A click on a fixed cell only raises Click.
  void OperatorClickCell(int row, int col);
  void OperatorDblClickCell(int row, int col);
  // The operator extended the selection (shift-click or drag): SelChange.
  void OperatorSelect(int rowSel, int colSel);
  // The operator scrolled: TopRow/LeftCol follow, Scroll.
  void OperatorScroll(int topRow, int leftCol);

 protected:
  // Arrows, Home/End, PageUp/PageDown move the current cell.
  bool DefaultKeyAction(int keyCode, int shift, int keyAscii) override;

 private:
  struct Cell {
    QString text;
    Color back = 0, fore = 0;
    bool hasBack = false, hasFore = false, bold = false;
  };
  Cell& At(int row, int col);
  const Cell& At(int row, int col) const;
  void CheckCell(int row, int col) const;
  void MoveCurrent(int row, int col, bool collapseSel);
  template <class F>
  void Paint(F f);
  // Tells the view of a change, or keeps it for later while Redraw is off.
  void NotifyGrid(const Change& c);
  void NotifyGrid(Prop p) { NotifyGrid(Change{p}); }
  int rows_ = 2, cols_ = 2, fixedRows_ = 1, fixedCols_ = 1;
  std::vector<std::vector<Cell>> cells_;  // [row][col]
  int row_ = 1, col_ = 1, rowSel_ = 1, colSel_ = 1, topRow_ = 1, leftCol_ = 1;
  std::vector<int> colWidth_, rowHeight_, colAlign_;
  int fillStyle_ = 0;
  Color backColorFixed_ = kSysButtonFace, foreColorFixed_ = kSysButtonText;
  Color backColorSel_ = static_cast<Color>(0x8000000D),
        foreColorSel_ = static_cast<Color>(0x8000000E);
  int gridLines_ = 1, selectionMode_ = 0, highLight_ = 1, focusRect_ = 1, scrollBars_ = 3;
  bool redraw_ = true;
  bool pendingRedraw_ = false;  // changed while Redraw was off
};

// Redraw off for a scope, as it was again at its end, also when an error leaves the scope.
class RedrawOff {
 public:
  explicit RedrawOff(FlexGrid& grid) : grid_(grid), was_(grid.Redraw()) { grid.SetRedraw(false); }
  ~RedrawOff() { grid_.SetRedraw(was_); }
  RedrawOff(const RedrawOff&) = delete;
  RedrawOff& operator=(const RedrawOff&) = delete;

 private:
  FlexGrid& grid_;
  bool was_;
};

}  // namespace ui
