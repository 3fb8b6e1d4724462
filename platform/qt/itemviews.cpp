/*
 * Binds the flex grid, list view and tree view controls to Qt item views. Each binding owns a
 * model that reads its control object on demand, plus a view it hands to SetWidget. Changes
 * reported by the control arrive in OnChange and become model signals, resets or view calls. View
 * signals and mouse filters go the other way, calling the control's Operator methods through
 * Guarded, and they return early while IsSyncing() holds. The list and tree bindings gather
 * structural changes into one deferred rebuild (PendingReset), which is flushed first whenever a
 * selection or scroll request needs current row positions. Detach cancels that rebuild and empties
 * the models.
 */
#include "platform/qt/itemviews.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

#include "platform/qt/convert.h"
#include "platform/qt/formwindow.h"
#include "platform/qt/icons.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace qtb {

namespace {

// An invalid colour becomes an empty QVariant, so the view uses its palette instead of painting an
// invalid colour.
QVariant Brush(ui::Color c) {
  const QColor q = ColorFromLong(c);
  return q.isValid() ? QVariant(q) : QVariant();
}

// Calls `f` for mouse presses, releases and double clicks on a viewport; `f` returns whether
// the event is consumed.
class MouseFilter : public QObject {
 public:
  using Fn = std::function<bool(QMouseEvent*)>;
  MouseFilter(QObject* parent, Fn f) : QObject(parent), f_(std::move(f)) {}
  // Every other event type passes through unchanged (false), so the view keeps its wheel, move and
  // key handling.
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
  // True only while QTreeView::keyPressEvent is running. A currentChanged handler connected to
  // this view runs inside that call, so it can read the flag to tell a key move from a click or a
  // move made by code.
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

// ============================================================================================
// FlexGrid
// ============================================================================================

// Draws the corner of a table view as one more header section, with the text and colours
// `data` gives (Qt draws it blank).
class CornerPainter : public QObject {
 public:
  CornerPainter(QObject* parent, QTableView* view, std::function<QVariant(int role)> data)
      : QObject(parent), view_(view), data_(std::move(data)) {}

  // Only paint events are replaced. Returning true stops the corner button from drawing itself
  // after this.
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* corner = qobject_cast<QWidget*>(o);
    if (e->type() != QEvent::Paint || !corner) return false;
    QStyleOptionHeader opt;
    opt.initFrom(corner);
    // The corner button is disabled (it selects nothing); its text reads like the headings.
    opt.state = QStyle::State_None;
    if (view_->isEnabled()) opt.state |= QStyle::State_Enabled;
    if (corner->isActiveWindow()) opt.state |= QStyle::State_Active;
    opt.rect = corner->rect();
    opt.position = QStyleOptionHeader::OnlyOneSection;
    opt.text = data_(Qt::DisplayRole).toString();
    opt.textAlignment = Qt::Alignment(data_(Qt::TextAlignmentRole).toInt());
    // Colours from data_ override the palette's button and window brushes, so the corner matches
    // the fixed cell (0, 0) that the header sections beside it show.
    QPainter painter(corner);
    if (const QVariant fore = data_(Qt::ForegroundRole); fore.canConvert<QBrush>())
      opt.palette.setBrush(QPalette::ButtonText, qvariant_cast<QBrush>(fore));
    if (const QVariant back = data_(Qt::BackgroundRole); back.canConvert<QBrush>()) {
      opt.palette.setBrush(QPalette::Button, qvariant_cast<QBrush>(back));
      opt.palette.setBrush(QPalette::Window, qvariant_cast<QBrush>(back));
    }
    // The font is set on the painter before the metrics are taken, so the text is measured with
    // the header's font that it is drawn in.
    painter.setFont(view_->horizontalHeader()->font());
    opt.fontMetrics = painter.fontMetrics();
    corner->style()->drawControl(QStyle::CE_Header, &opt, &painter, corner);
    return true;
  }

 private:
  QTableView* view_;
  std::function<QVariant(int role)> data_;
};

// The grid's cells as a table. With one fixed row (or column), that row (column) is drawn as
// the view's header so it stays in place while the body scrolls; other fixed rows are body
// rows painted with the fixed colours.
class GridModel : public QAbstractTableModel {
 public:
  // rows_ and cols_ are the counts the view has been told. They may lag the grid until Reshape,
  // InsertRows, RemoveRows or Reset brings them up to date.
  explicit GridModel(ui::FlexGrid* g) : grid_(g) { Capture(); }

  // The reset signals wrap clearing grid_, so the view drops its indexes. After this, Has fails
  // for every cell and all data calls return empty.
  void Detach() {
    beginResetModel();
    grid_ = nullptr;
    rows_ = cols_ = 0;
    endResetModel();
  }
  int RowOffset() const { return rOff_; }
  int ColOffset() const { return cOff_; }

  // The header row is not a model row: a grid of 10 rows with one fixed row gives 9 model rows.
  int rowCount(const QModelIndex& p) const override { return p.isValid() ? 0 : rows_ - rOff_; }
  int columnCount(const QModelIndex& p) const override { return p.isValid() ? 0 : cols_ - cOff_; }

  // Checks against the grid's live size rather than rows_, so a row the view still counts but the
  // grid has dropped reads as empty.
  bool Has(int r, int c) const {
    return grid_ && r >= 0 && c >= 0 && r < grid_->Rows() && c < grid_->Cols();
  }

  QVariant data(const QModelIndex& i, int role) const override {
    // Model coordinates become grid coordinates by adding the offsets: with rOff_ = 1, model row 0
    // is grid row 1.
    const int r = i.row() + rOff_, c = i.column() + cOff_;
    if (!Has(r, c)) return {};
    return Cell(r, c, role);
  }

  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (!grid_) return {};
    // Horizontal section s is grid cell (0, s + cOff_), and vertical section s is (s + rOff_, 0).
    // A side with no fixed row or column drawn as a header returns nothing. Header text is always
    // left-aligned, whatever the column's alignment.
    const int r = o == Qt::Horizontal ? 0 : section + rOff_;
    const int c = o == Qt::Horizontal ? section + cOff_ : 0;
    if ((o == Qt::Horizontal && !rOff_) || (o == Qt::Vertical && !cOff_) || !Has(r, c)) return {};
    if (role == Qt::DisplayRole) return grid_->TextMatrix(r, c);
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft | Qt::AlignVCenter);
    return Cell(r, c, role);
  }

  // The fixed cell (0, 0) when both its row and its column are drawn as headers: the view's
  // corner, which has no section of its own.
  QVariant CornerData(int role) const {
    // Only when both offsets are 1 is cell (0, 0) left out of both headers, and only then does the
    // corner have text.
    if (!rOff_ || !cOff_ || !Has(0, 0)) return {};
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft | Qt::AlignVCenter);
    return Cell(0, 0, role);
  }

  // Re-reads the shape: rows and columns added or removed at the end.
  void Reshape() {
    // If the count of fixed rows or columns moves to or from exactly one, every index shifts, so
    // the model is reset. Otherwise only ends change: rows_ 5 to 8 with rOff_ 1 inserts model rows
    // 4 to 6.
    if (!grid_) return;
    const int fr = grid_->FixedRows() == 1 ? 1 : 0, fc = grid_->FixedCols() == 1 ? 1 : 0;
    if (fr != rOff_ || fc != cOff_) {
      Reset();
      return;
    }
    const int rows = grid_->Rows(), cols = grid_->Cols();
    if (rows > rows_) {
      beginInsertRows({}, rows_ - rOff_, rows - rOff_ - 1);
      rows_ = rows;
      endInsertRows();
    } else if (rows < rows_) {
      beginRemoveRows({}, rows - rOff_, rows_ - rOff_ - 1);
      rows_ = rows;
      endRemoveRows();
    }
    if (cols > cols_) {
      beginInsertColumns({}, cols_ - cOff_, cols - cOff_ - 1);
      cols_ = cols;
      endInsertColumns();
    } else if (cols < cols_) {
      beginRemoveColumns({}, cols - cOff_, cols_ - cOff_ - 1);
      cols_ = cols;
      endRemoveColumns();
    }
  }
  void Reset() {
    beginResetModel();
    Capture();
    endResetModel();
  }
  void InsertRows(int row, int count) {
    // Falls back to a reset when the insert touches the header row or when rows_ + count no longer
    // matches the grid, as happens when several changes arrive as one. Grid rows 3 to 4 inserted
    // with rOff_ 1 become model rows 2 to 3.
    if (row < rOff_ || rows_ + count != (grid_ ? grid_->Rows() : 0)) return Reset();
    beginInsertRows({}, row - rOff_, row - rOff_ + count - 1);
    rows_ += count;
    endInsertRows();
  }
  void RemoveRows(int row, int count) {
    // The same check as InsertRows: a removal that does not account for the grid's new row count
    // resets the model instead.
    if (row < rOff_ || rows_ - count != (grid_ ? grid_->Rows() : 0)) return Reset();
    beginRemoveRows({}, row - rOff_, row - rOff_ + count - 1);
    rows_ -= count;
    endRemoveRows();
  }
  // row and count are grid rows; a count of 0 or less, or a negative row, means every row. With
  // only fixed rows or only fixed columns there are no body cells, so nothing is signalled.
  void CellsChanged(int row, int count) {
    if (rows_ <= rOff_ || cols_ <= cOff_) return;
    int first = 0, last = rows_ - 1;
    if (count > 0 && row >= 0) {
      first = row;
      last = std::min(rows_ - 1, row + count - 1);
    }
    // A changed header row refreshes the horizontal header. Then the range is clipped to body
    // rows: row 0, count 1 with rOff_ 1 refreshes the header and returns, because first becomes 1
    // while last is 0.
    if (first < rOff_) headerDataChanged(Qt::Horizontal, 0, cols_ - cOff_ - 1);
    if (cOff_) headerDataChanged(Qt::Vertical, std::max(0, first - rOff_), last - rOff_);
    first = std::max(first, rOff_);
    if (first > last) return;
    emit dataChanged(index(first - rOff_, 0), index(last - rOff_, cols_ - cOff_ - 1));
  }

 private:
  void Capture() {
    rows_ = grid_ ? grid_->Rows() : 0;
    cols_ = grid_ ? grid_->Cols() : 0;
    rOff_ = grid_ && grid_->FixedRows() == 1 ? 1 : 0;
    cOff_ = grid_ && grid_->FixedCols() == 1 ? 1 : 0;
  }
  // fixed is based on the grid's FixedRows and FixedCols, not on the offsets, so the second of two
  // fixed rows is still a body row painted in the fixed colours. A per-cell colour wins over both
  // sets of colours.
  QVariant Cell(int r, int c, int role) const {
    const bool fixed = r < grid_->FixedRows() || c < grid_->FixedCols();
    switch (role) {
      case Qt::DisplayRole:
        return grid_->TextMatrix(r, c);
      case Qt::BackgroundRole:
        if (auto back = grid_->CellBackColorAt(r, c)) return Brush(*back);
        return Brush(fixed ? grid_->BackColorFixed() : grid_->BackColor());
      case Qt::ForegroundRole:
        if (auto fore = grid_->CellForeColorAt(r, c)) return Brush(*fore);
        return Brush(fixed ? grid_->ForeColorFixed() : grid_->ForeColor());
      case Qt::FontRole:
        // A bold font is built from the grid's font only for bold cells; other cells use the
        // view's own font.
        if (grid_->CellFontBoldAt(r, c)) {
          QFont f = QtFont(grid_->Font());
          f.setBold(true);
          return f;
        }
        return {};
      case Qt::TextAlignmentRole:
        return int(Alignment(grid_->ColAlignment(c), grid_->TextMatrix(r, c)));
      default:
        return {};
    }
  }
  // For a value from 0 to 8, a / 3 picks the horizontal side (left, centre, right) and a % 3 picks
  // the vertical one (top, centre, bottom): 4 is centred both ways, and 7 is right and vertically
  // centred. From 9 up, the text decides: " 12.5 " parses as a number and goes right, while "abc"
  // goes left.
  static Qt::Alignment Alignment(int a, const QString& text) {
    Qt::Alignment v = a % 3 == 0 ? Qt::AlignTop : a % 3 == 1 ? Qt::AlignVCenter : Qt::AlignBottom;
    if (a >= 9) {
      // General: numbers right, text left.
      bool num = false;
      text.trimmed().toDouble(&num);
      return Qt::AlignVCenter | (num ? Qt::AlignRight : Qt::AlignLeft);
    }
    const Qt::Alignment h = a < 3 ? Qt::AlignLeft : a < 6 ? Qt::AlignHCenter : Qt::AlignRight;
    return h | v;
  }

  ui::FlexGrid* grid_;
  int rows_ = 0, cols_ = 0, rOff_ = 0, cOff_ = 0;
};

class FlexGridBinding : public Binding {
 protected:
  bool NativeKeys() const override { return false; }  // the grid moves its own current cell

 public:
  // model_ is initialised before the body runs, so the view can be given it right away.
  FlexGridBinding(FormWindow* w, ui::FlexGrid& g) : Binding(w, g), grid_(g), model_(&g) {
    view_ = new QTableView(w);
    view_->setModel(&model_);
    // A disabled corner button cannot select the whole table. CornerPainter still draws cell (0,
    // 0) on it.
    view_->setCornerButtonEnabled(false);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionMode(QAbstractItemView::NoSelection);  // drawn from the control
    // Tab leaves the grid instead of stepping between cells.
    view_->setTabKeyNavigation(false);
    view_->setWordWrap(false);
    // Row heights follow the control's RowHeight only; the operator can drag column borders but
    // not row borders.
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Low minimums keep the headers from enlarging small twip sizes. A zero-width column is hidden
    // by SyncSizes rather than given width 0.
    view_->verticalHeader()->setMinimumSectionSize(1);
    view_->horizontalHeader()->setMinimumSectionSize(0);
    view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view_->horizontalHeader()->setHighlightSections(false);
    view_->verticalHeader()->setHighlightSections(false);
    // Header clicks do not select whole rows or columns. Header MouseFilters turn them into clicks
    // on the fixed cells.
    view_->horizontalHeader()->setSectionsClickable(false);
    view_->verticalHeader()->setSectionsClickable(false);
    // The corner is taken as the table view's button child. It is repainted whenever header data
    // changes or the model resets, since its text is cell (0, 0).
    if (auto* corner = view_->findChild<QAbstractButton*>()) {
      corner->installEventFilter(
          new CornerPainter(Ctx(), view_, [this](int role) { return model_.CornerData(role); }));
      QObject::connect(&model_, &QAbstractItemModel::headerDataChanged, corner,
                       [corner] { corner->update(); });
      QObject::connect(&model_, &QAbstractItemModel::modelReset, corner,
                       [corner] { corner->update(); });
    }
    SetWidget(view_);
    // Presses move the control's current cell; the view never moves it by itself.
    view_->viewport()->installEventFilter(new MouseFilter(Ctx(), [this](QMouseEvent* m) {
      return Press(m, view_->indexAt(m->position().toPoint()));
    }));
    view_->horizontalHeader()->viewport()->installEventFilter(
        new MouseFilter(Ctx(), [this](QMouseEvent* m) {
          // A horizontal header section is a cell of grid row 0, and a press outside any section
          // gives -1, which PressCell ignores.
          const int c = view_->horizontalHeader()->logicalIndexAt(m->position().toPoint());
          return PressCell(m, 0, c < 0 ? -1 : c + model_.ColOffset());
        }));
    view_->verticalHeader()->viewport()->installEventFilter(
        new MouseFilter(Ctx(), [this](QMouseEvent* m) {
          const int r = view_->verticalHeader()->logicalIndexAt(m->position().toPoint());
          return PressCell(m, r < 0 ? -1 : r + model_.RowOffset(), 0);
        }));
    // rowAt(0) and columnAt(0) give the first visible body row and column, and the offsets turn
    // them into grid numbers. An empty view gives -1, which falls below the offset and is ignored.
    // A position equal to the grid's own TopRow and LeftCol is not reported, so a scroll made by
    // SyncTop is not sent back.
    auto scrolled = [this] {
      if (IsSyncing() || !control_) return;
      const int top = view_->rowAt(0) + model_.RowOffset();
      const int left = view_->columnAt(0) + model_.ColOffset();
      if (top < model_.RowOffset() || left < model_.ColOffset()) return;
      if (top == grid_.TopRow() && left == grid_.LeftCol()) return;
      Guarded([&] { grid_.OperatorScroll(top, left); });
    };
    QObject::connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, Ctx(), scrolled);
    QObject::connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, Ctx(), scrolled);
  }

  // The base detaches first; then the model is emptied, so later repaints do not read the grid.
  void Detach() override {
    Binding::Detach();
    model_.Detach();
  }

  void SyncAll() override {
    Binding::SyncAll();
    if (!control_) return;
    // The model is reset first so that SyncLook, SyncSizes and SyncCurrent work from the current
    // offsets and counts.
    Syncing([&] {
      model_.Reset();
      SyncLook();
      SyncSizes(-1, -1);
      SyncCurrent();
    });
  }

 protected:
  void OnChange(const ui::Change& c) override {
    switch (c.prop) {
      case ui::Prop::GridShape:
        // A shape change may reset the model when the offsets change, so all sizes and the current
        // cell are applied again.
        model_.Reshape();
        SyncSizes(-1, -1);
        SyncCurrent();
        break;
      case ui::Prop::RowsInserted:
        model_.InsertRows(c.row, c.count);
        SyncCurrent();
        break;
      case ui::Prop::RowsRemoved:
        model_.RemoveRows(c.row, c.count);
        SyncCurrent();
        break;
      case ui::Prop::Cells:
        model_.CellsChanged(c.row, c.count);
        break;
      case ui::Prop::CurrentCell:
        SyncCurrent();
        break;
      case ui::Prop::ColWidth:
        // -2 leaves the rows alone, so only this column's width is set.
        SyncSizes(c.col, -2);
        break;
      case ui::Prop::RowHeight:
        SyncSizes(-2, c.row);
        break;
      case ui::Prop::TopRow:
        SyncTop();
        break;
      case ui::Prop::Style:
        model_.Reset();
        SyncLook();
        SyncSizes(-1, -1);
        SyncCurrent();
        break;
      case ui::Prop::BackColor:
      case ui::Prop::ForeColor:
      case ui::Prop::Font:
        // Colours and fonts are read in data() at paint time, so a repaint is enough.
        view_->viewport()->update();
        break;
      case ui::Prop::Visible:
        break;
      default:
        break;
    }
  }

 private:
  bool Press(QMouseEvent* m, const QModelIndex& i) {
    if (!i.isValid()) return false;
    return PressCell(m, i.row() + model_.RowOffset(), i.column() + model_.ColOffset());
  }
  // Releases are consumed so the view never sees half of a click it did not get the press of,
  // while non-left presses pass to the view. control_ is tested again after setFocus, which may
  // have detached the binding. Qt sends a double click as press, release, double click, so the
  // first press is a click and the second reaches OperatorDblClickCell.
  bool PressCell(QMouseEvent* m, int row, int col) {
    if (!control_ || row < 0 || col < 0) return false;
    if (m->type() == QEvent::MouseButtonRelease) return true;
    if (m->button() != Qt::LeftButton) return false;
    view_->setFocus(Qt::MouseFocusReason);
    if (!control_) return true;
    Guarded([&] {
      if (m->type() == QEvent::MouseButtonDblClick) {
        grid_.OperatorDblClickCell(row, col);
      } else {
        grid_.OperatorClickCell(row, col);
      }
    });
    return true;
  }

  void SyncLook() {
    // GridLines 0 hides the lines. The vertical header shows only when there is a fixed column and
    // that column's width is above 0. ScrollBars bit 1 allows the horizontal bar and bit 2 the
    // vertical one, so 3 allows both.
    view_->setShowGrid(grid_.GridLines() != 0);
    view_->horizontalHeader()->setVisible(model_.RowOffset() == 1);
    view_->verticalHeader()->setVisible(model_.ColOffset() == 1 && grid_.ColWidth(0) > 0);
    const int sb = grid_.ScrollBars();
    view_->setHorizontalScrollBarPolicy((sb & 1) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollBarPolicy((sb & 2) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    QPalette pal = view_->palette();
    if (auto c = ColorFromLong(grid_.BackColorSel()); c.isValid())
      pal.setColor(QPalette::Highlight, c);
    if (auto c = ColorFromLong(grid_.ForeColorSel()); c.isValid())
      pal.setColor(QPalette::HighlightedText, c);
    view_->setPalette(pal);
    // HighLight 0 turns selection off, so the range SyncCurrent selects is not drawn and only the
    // focus frame marks the current cell.
    view_->setSelectionMode(grid_.HighLight() == 0 ? QAbstractItemView::NoSelection
                                                   : QAbstractItemView::ContiguousSelection);
  }

  // Column `col` (-1 all, -2 none) and row `row` (-1 all, -2 none) sizes from twips.
  void SyncSizes(int col, int row) {
    const int rOff = model_.RowOffset(), cOff = model_.ColOffset();
    if (col != -2) {
      const int first = col < 0 ? 0 : col, last = col < 0 ? grid_.Cols() - 1 : col;
      for (int c = first; c <= last && c < grid_.Cols(); ++c) {
        const int px = TwipsToPixelsX(grid_.ColWidth(c));
        // The single fixed column is the vertical header: its width becomes the header's width,
        // and a width of 0 hides the header.
        if (c < cOff) {
          view_->verticalHeader()->setFixedWidth(px);
          view_->verticalHeader()->setVisible(px > 0);
          continue;
        }
        // A body column of 0 pixels is hidden instead of being sized.
        view_->setColumnHidden(c - cOff, px == 0);
        if (px > 0) view_->setColumnWidth(c - cOff, px);
      }
    }
    if (row != -2) {
      auto* vh = view_->verticalHeader();
      if (row < 0) {
        // The first body row's height becomes the default, and only rows that differ get their own
        // height. For 100 rows of 15 pixels with one of 30, only one setRowHeight call is made.
        // Heights are never below 1 pixel.
        const int base = TwipsToPixelsY(grid_.RowHeight(std::min(rOff, grid_.Rows() - 1)));
        vh->setDefaultSectionSize(std::max(1, base));
        for (int r = rOff; r < grid_.Rows(); ++r) {
          const int px = TwipsToPixelsY(grid_.RowHeight(r));
          if (px != base) view_->setRowHeight(r - rOff, std::max(1, px));
        }
      } else if (row >= rOff && row < grid_.Rows()) {
        view_->setRowHeight(row - rOff, std::max(1, TwipsToPixelsY(grid_.RowHeight(row))));
      }
      // The fixed row drawn as a header takes the height of grid row 0.
      if (rOff && grid_.Rows() > 0)
        view_->horizontalHeader()->setFixedHeight(std::max(1, TwipsToPixelsY(grid_.RowHeight(0))));
    }
  }

  void SyncCurrent() {
    const int rOff = model_.RowOffset(), cOff = model_.ColOffset();
    // The grid's Row and Col become model coordinates. A current cell outside the body, such as on
    // a header row, clears the selection.
    const int r = grid_.Row() - rOff, c = grid_.Col() - cOff;
    auto* sel = view_->selectionModel();
    if (r < 0 || c < 0 || r >= model_.rowCount({}) || c >= model_.columnCount({})) {
      sel->clear();
      return;
    }
    const QModelIndex cur = model_.index(r, c);
    // NoUpdate makes the cell current without selecting it; the selected range is set below.
    sel->setCurrentIndex(cur, QItemSelectionModel::NoUpdate);
    // RowSel and ColSel, the opposite corner, are clamped into the body. SelectionMode 1 stretches
    // the range over every column. With both offsets 1, Row 3, Col 2, RowSel 5 and ColSel 2 give
    // model rows 2 to 4 in column 1.
    const int r2 = std::clamp(grid_.RowSel() - rOff, 0, model_.rowCount({}) - 1);
    int c1 = c, c2 = std::clamp(grid_.ColSel() - cOff, 0, model_.columnCount({}) - 1);
    if (grid_.SelectionMode() == 1) {
      c1 = 0;
      c2 = model_.columnCount({}) - 1;
    }
    // The current cell alone is shown by the focus frame; a wider selection is highlighted.
    if (r2 == r && c1 == c2 && c1 == c) {
      sel->clearSelection();
    } else {
      sel->select(QItemSelection(model_.index(std::min(r, r2), std::min(c1, c2)),
                                 model_.index(std::max(r, r2), std::max(c1, c2))),
                  QItemSelectionModel::ClearAndSelect);
    }
    // Scrolls so the current cell is visible, also after a click has moved it.
    view_->scrollTo(cur);
  }

  void SyncTop() {
    // TopRow and LeftCol become scroll bar values through the sections' pixel positions. A top row
    // outside the body leaves both bars as they are, the horizontal one included.
    const int r = grid_.TopRow() - model_.RowOffset();
    const int c = grid_.LeftCol() - model_.ColOffset();
    if (r < 0 || r >= model_.rowCount({})) return;
    view_->verticalScrollBar()->setValue(view_->verticalHeader()->sectionPosition(r));
    if (c >= 0 && c < model_.columnCount({}))
      view_->horizontalScrollBar()->setValue(view_->horizontalHeader()->sectionPosition(c));
  }

  ui::FlexGrid& grid_;
  GridModel model_;
  QTableView* view_;
};

// ============================================================================================
// ListView
// ============================================================================================

// The list's items in display order. The row count the view knows is kept here and changed
// only when the view is told, so items added one by one are shown with one reset.
class ListModel : public QAbstractTableModel {
 public:
  explicit ListModel(ui::ListView* l) : list_(l) { Capture(); }

  void Detach() {
    beginResetModel();
    list_ = nullptr;
    rows_ = 0;
    cols_ = 1;
    endResetModel();
  }
  void Reset() {
    beginResetModel();
    Capture();
    endResetModel();
  }

  int rowCount(const QModelIndex& p) const override { return p.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& p) const override { return p.isValid() ? 0 : cols_; }

  ui::ListItem* ItemAt(int row) const {
    // Rows follow the order of Items(). A row at or past the list's end gives null, since the
    // view's rows_ may be ahead of a list that has shrunk.
    if (!list_ || row < 0) return nullptr;
    const auto& items = list_->Items();
    return row < int(items.size()) ? items[row].get() : nullptr;
  }

  QVariant data(const QModelIndex& i, int role) const override {
    ui::ListItem* it = ItemAt(i.row());
    if (!it) return {};
    const int col = i.column();
    // Column 0 always shows; a column beyond the header count is empty. The headers are counted
    // from 1, so view column i uses Item(i + 1).
    if (col > 0 && col >= list_->ColumnHeaders().Count()) return {};
    switch (role) {
      case Qt::DisplayRole:
        return it->CellText(col);
      case Qt::CheckStateRole:
        if (col == 0 && list_->Checkboxes()) return it->Checked() ? Qt::Checked : Qt::Unchecked;
        return {};
      case Qt::FontRole: {
        // The first column is also bold when the whole item is, while other columns use only their
        // own cell format.
        const bool bold = it->Format(col).bold || (col == 0 && it->Bold());
        if (!bold) return {};
        QFont f = QtFont(list_->Font());
        f.setBold(true);
        return f;
      }
      case Qt::ForegroundRole: {
        const ui::CellFormat& f = it->Format(col);
        if (f.hasForeColor) return Brush(f.foreColor);
        return {};
      }
      case Qt::TextAlignmentRole:
        if (col < list_->ColumnHeaders().Count()) {
          // Alignment 1 is right, 2 is centred and any other value is left, always vertically
          // centred.
          const int a = list_->ColumnHeaders().Item(col + 1).Alignment();
          return int((a == 1   ? Qt::AlignRight
                      : a == 2 ? Qt::AlignHCenter
                               : Qt::AlignLeft) |
                     Qt::AlignVCenter);
        }
        return {};
      default:
        return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (!list_ || o != Qt::Horizontal || section >= list_->ColumnHeaders().Count()) return {};
    if (role == Qt::DisplayRole) return list_->ColumnHeaders().Item(section + 1).Text();
    return {};
  }

  Qt::ItemFlags flags(const QModelIndex& i) const override {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (list_ && i.column() == 0 && list_->Checkboxes()) f |= Qt::ItemIsUserCheckable;
    return f;
  }

  // Only the operator sets data (the view's check box): the control object decides.
  bool setData(const QModelIndex& i, const QVariant&, int role) override {
    ui::ListItem* it = ItemAt(i.row());
    if (role != Qt::CheckStateRole || !it || !onCheck) return false;
    onCheck(*it);
    return true;
  }

  void RowChanged(int row) {
    // The whole row is refreshed; a row the view does not know yet is skipped.
    if (row >= 0 && row < rows_) emit dataChanged(index(row, 0), index(row, cols_ - 1));
  }

  std::function<void(ui::ListItem&)> onCheck;

 private:
  void Capture() {
    // rows_ changes only here and in Detach: added items stay unseen by the view until a reset,
    // which the binding defers.
    rows_ = list_ ? int(list_->Items().size()) : 0;
    // There is at least one column, so item text shows even when the list has no column headers.
    cols_ = list_ ? std::max(1, list_->ColumnHeaders().Count()) : 1;
  }
  ui::ListView* list_;
  int rows_ = 0, cols_ = 1;
};

// Flushes a pending reset on the next turn of the event loop, or earlier when asked.
class PendingReset {
 public:
  explicit PendingReset(std::function<void()> flush) : flush_(std::move(flush)) {
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    // The interval is 0, so the timeout comes once control returns to the event loop.
    QObject::connect(&timer_, &QTimer::timeout, [this] { Flush(); });
  }
  // Any number of marks before the event loop runs lead to one flush: 500 items added in a loop
  // mark 500 times and rebuild once.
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
  // Stopping the timer first keeps a reset that was flushed early from running a second time on
  // the timeout.
  void Flush() {
    timer_.stop();
    if (!pending_) return;
    pending_ = false;
    // flush_ runs only when a reset was marked.
    flush_();
  }

 private:
  std::function<void()> flush_;
  QTimer timer_;
  bool pending_ = false;
};

class ListViewBinding : public Binding {
 public:
  // The deferred rebuild runs inside Syncing, so the selection changes it causes are not reported
  // to the list as the operator's.
  ListViewBinding(FormWindow* w, ui::ListView& l)
      : Binding(w, l), list_(l), model_(&l), pending_([this] { Syncing([&] { Rebuild(); }); }) {
    view_ = new KeyedTreeView(w);
    view_->setModel(&model_);
    view_->setRootIsDecorated(false);
    view_->setItemsExpandable(false);
    view_->setUniformRowHeights(true);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setAllColumnsShowFocus(true);
    view_->header()->setSectionsClickable(true);
    view_->header()->setStretchLastSection(false);
    view_->header()->setSectionsMovable(false);
    SetWidget(view_);
    // A check made with the mouse sets checkedInPress_, so the clicked signal that ends the same
    // press does not also select the item. The viewport filter clears the flag at each press and
    // returns false, so the view still gets the event.
    model_.onCheck = [this](ui::ListItem& it) {
      if (IsSyncing() || !control_) return;
      checkedInPress_ = true;
      Guarded([&] { list_.OperatorCheckItem(it); });
    };
    view_->viewport()->installEventFilter(new MouseFilter(Ctx(), [this](QMouseEvent* m) {
      if (m->type() == QEvent::MouseButtonPress) checkedInPress_ = false;
      return false;
    }));
    // Keyboard moves select; clicks select through `clicked` (a click on the check box only
    // checks).
    QObject::connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, Ctx(),
                     [this](const QModelIndex& cur) {
                       // Only key moves are reported here. Clicks are reported through clicked,
                       // and moves made by SyncSelection are ignored.
                       if (IsSyncing() || !control_ || !view_->InKey()) return;
                       if (ui::ListItem* it = model_.ItemAt(cur.row()))
                         Guarded([&] { list_.OperatorClickItem(*it); });
                     });
    QObject::connect(view_, &QTreeView::clicked, Ctx(), [this](const QModelIndex& i) {
      if (IsSyncing() || !control_ || checkedInPress_) return;
      if (ui::ListItem* it = model_.ItemAt(i.row())) Guarded([&] { list_.OperatorClickItem(*it); });
    });
    QObject::connect(view_, &QTreeView::doubleClicked, Ctx(), [this](const QModelIndex& i) {
      if (IsSyncing() || !control_) return;
      if (ui::ListItem* it = model_.ItemAt(i.row()))
        Guarded([&] { list_.OperatorDblClickItem(*it); });
    });
    QObject::connect(view_->header(), &QHeaderView::sectionClicked, Ctx(), [this](int s) {
      if (IsSyncing() || !control_) return;
      // Columns are reported counting from 1. control_ is tested again because the call may detach
      // the binding; otherwise widths and the sort indicator are redrawn, since the list may have
      // sorted.
      Guarded([&] { list_.OperatorClickColumn(s + 1); });
      if (control_) Syncing([&] { SyncLook(); });
    });
  }

  void Detach() override {
    // The pending rebuild is dropped before detaching, so the timer cannot rebuild from a list
    // that is gone.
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
  void OnChange(const ui::Change& c) override {
    switch (c.prop) {
      case ui::Prop::Columns:
      case ui::Prop::ItemsReset:
      case ui::Prop::ItemAdded:
      case ui::Prop::Style:
        pending_.Mark();
        break;
      case ui::Prop::ItemChanged:
        // An item of a sorted list may change position, and while a rebuild is pending row numbers
        // are stale, so both cases rebuild. Otherwise only the item's row is refreshed; Index()
        // counts from 1.
        if (pending_.Pending() || list_.Sorted() || !c.item) {
          pending_.Mark();
        } else {
          model_.RowChanged(c.item->Index() - 1);
        }
        break;
      case ui::Prop::SelectedItem:
        // The rebuild runs first, so the selected item's row exists in the view before it is
        // selected or scrolled to.
        pending_.Flush();
        SyncSelection();
        break;
      case ui::Prop::EnsureVisible:
        pending_.Flush();
        if (c.item) view_->scrollTo(model_.index(c.item->Index() - 1, 0));
        break;
      case ui::Prop::Font:
        view_->viewport()->update();
        break;
      default:
        break;
    }
  }

 private:
  void Rebuild() {
    model_.Reset();
    SyncLook();
    SyncSelection();
  }
  void SyncLook() {
    auto* h = view_->header();
    // Column widths are set from twips. SortOrder 0 shows an ascending indicator on column
    // SortKey.
    for (int i = 1; i <= list_.ColumnHeaders().Count(); ++i)
      h->resizeSection(i - 1, TwipsToPixelsX(list_.ColumnHeaders().Item(i).Width()));
    h->setSortIndicatorShown(list_.Sorted());
    if (list_.Sorted())
      h->setSortIndicator(list_.SortKey(),
                          list_.SortOrder() == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    view_->setSelectionBehavior(list_.FullRowSelect() ? QAbstractItemView::SelectRows
                                                      : QAbstractItemView::SelectItems);
    view_->setSelectionMode(list_.MultiSelect() ? QAbstractItemView::ExtendedSelection
                                                : QAbstractItemView::SingleSelection);
  }
  void SyncSelection() {
    ui::ListItem* it = list_.SelectedItem();
    if (!it) {
      view_->selectionModel()->clear();
      return;
    }
    // The selected item becomes the current index with its whole row selected, replacing any
    // earlier selection.
    const QModelIndex i = model_.index(it->Index() - 1, 0);
    view_->selectionModel()->setCurrentIndex(
        i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }

  ui::ListView& list_;
  ListModel model_;
  PendingReset pending_;
  KeyedTreeView* view_;
  bool checkedInPress_ = false;
};

// ============================================================================================
// TreeView
// ============================================================================================

class TreeModel : public QAbstractItemModel {
 public:
  // Nothing is cached: every count and index is read from the tree when asked, so Reset only makes
  // the view drop its indexes.
  explicit TreeModel(ui::TreeView* t) : tree_(t) {}

  void Detach() {
    beginResetModel();
    tree_ = nullptr;
    endResetModel();
  }
  void Reset() {
    beginResetModel();
    endResetModel();
  }

  // The internal pointer is the node itself, valid only while the node exists; this is why the
  // binding resets before nodes are removed.
  static ui::Node* NodeOf(const QModelIndex& i) {
    return i.isValid() ? static_cast<ui::Node*>(i.internalPointer()) : nullptr;
  }
  QModelIndex IndexOf(const ui::Node* n) const {
    if (!tree_ || !n) return {};
    return createIndex(n->RowInParent(), 0, const_cast<ui::Node*>(n));
  }

  QModelIndex index(int row, int column, const QModelIndex& parent) const override {
    if (!tree_ || column != 0 || row < 0) return {};
    // An invalid parent gives a null node, so ChildNodes(nullptr) gives the top-level nodes. Only
    // column 0 exists.
    const auto& kids = tree_->ChildNodes(NodeOf(parent));
    if (row >= int(kids.size())) return {};
    return createIndex(row, 0, kids[row]);
  }
  QModelIndex parent(const QModelIndex& i) const override {
    ui::Node* n = NodeOf(i);
    // Top-level nodes have an invalid parent index.
    if (!tree_ || !n || !n->Parent()) return {};
    return IndexOf(n->Parent());
  }
  int rowCount(const QModelIndex& parent) const override {
    // Only column 0 has children.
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
    if (role != Qt::CheckStateRole || !n || !onCheck) return false;
    onCheck(*n);
    return true;
  }

  void NodeChanged(const ui::Node* n) {
    const QModelIndex i = IndexOf(n);
    if (i.isValid()) emit dataChanged(i, i);
  }

  std::function<void(ui::Node&)> onCheck;

 private:
  QVariant Icon(const ui::Node* n) const {
    ui::ImageList* il = tree_->ImageList();
    if (!il) return {};
    const ui::ListImage* img = nullptr;
    // ImageKey wins over the number, and a number is used only between 1 and the list's count.
    if (!n->ImageKey().isEmpty()) {
      img = il->Find(n->ImageKey());
    } else if (n->Image() >= 1 && n->Image() <= il->Count()) {
      img = &static_cast<const ui::ImageList*>(il)->Item(n->Image());
    }
    if (!img || img->picture.isEmpty()) return {};
    // Icons are cached by picture name, so each file or theme icon is loaded once per model. The
    // cache is mutable because data() is const.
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

class TreeViewBinding : public Binding {
 public:
  TreeViewBinding(FormWindow* w, ui::TreeView& t)
      : Binding(w, t), tree_(t), model_(&t), pending_([this] { Syncing([&] { Rebuild(); }); }) {
    view_ = new KeyedTreeView(w);
    view_->setModel(&model_);
    view_->setHeaderHidden(true);
    // Deep codes keep their whole text: the column follows its contents and the view scrolls
    // sideways, as a tree of positions needs, instead of cutting names at the window's edge.
    view_->header()->setStretchLastSection(false);
    view_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    view_->setUniformRowHeights(true);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setExpandsOnDoubleClick(false);  // the double click is the system's
    SetWidget(view_);
    // The same check flag as the list view: a check made with the mouse keeps the click that
    // follows from also selecting the node.
    model_.onCheck = [this](ui::Node& n) {
      if (IsSyncing() || !control_) return;
      checkedInPress_ = true;
      Guarded([&] { tree_.OperatorCheckNode(n); });
    };
    view_->viewport()->installEventFilter(new MouseFilter(Ctx(), [this](QMouseEvent* m) {
      if (m->type() == QEvent::MouseButtonPress) checkedInPress_ = false;
      return false;
    }));
    QObject::connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, Ctx(),
                     [this](const QModelIndex& cur) {
                       // Only key moves are reported here; clicks come through clicked.
                       if (IsSyncing() || !control_ || !view_->InKey()) return;
                       if (ui::Node* n = TreeModel::NodeOf(cur))
                         Guarded([&] { tree_.OperatorClickNode(*n); });
                     });
    QObject::connect(view_, &QTreeView::clicked, Ctx(), [this](const QModelIndex& i) {
      if (IsSyncing() || !control_ || checkedInPress_) return;
      if (ui::Node* n = TreeModel::NodeOf(i)) Guarded([&] { tree_.OperatorClickNode(*n); });
    });
    QObject::connect(view_, &QTreeView::doubleClicked, Ctx(), [this](const QModelIndex& i) {
      if (IsSyncing() || !control_) return;
      if (ui::Node* n = TreeModel::NodeOf(i)) Guarded([&] { tree_.OperatorDblClickNode(*n); });
    });
    // Expanding and collapsing by the operator report the node's new state to the tree.
    QObject::connect(view_, &QTreeView::expanded, Ctx(), [this](const QModelIndex& i) {
      if (IsSyncing() || !control_) return;
      if (ui::Node* n = TreeModel::NodeOf(i)) Guarded([&] { tree_.OperatorExpandNode(*n, true); });
    });
    QObject::connect(view_, &QTreeView::collapsed, Ctx(), [this](const QModelIndex& i) {
      if (IsSyncing() || !control_) return;
      if (ui::Node* n = TreeModel::NodeOf(i)) Guarded([&] { tree_.OperatorExpandNode(*n, false); });
    });
  }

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
  void OnChange(const ui::Change& c) override {
    switch (c.prop) {
      case ui::Prop::NodeAdded:
        // Additions are deferred; the rebuild shows them all at once.
        pending_.Mark();
        break;
      case ui::Prop::NodeRemoved:
      case ui::Prop::NodesCleared:
        // The view must drop its indexes before the nodes go; a second reset follows.
        model_.Reset();
        pending_.Mark();
        break;
      case ui::Prop::NodeChanged:
        // While a rebuild is pending, the node's index may be stale, so the change waits for the
        // rebuild. Otherwise the row is refreshed and the view's expansion is made to match the
        // node's.
        if (!pending_.Pending() && c.node) {
          model_.NodeChanged(c.node);
          const QModelIndex i = model_.IndexOf(c.node);
          if (view_->isExpanded(i) != c.node->Expanded()) view_->setExpanded(i, c.node->Expanded());
        }
        break;
      case ui::Prop::SelectedNode:
        pending_.Flush();
        SyncSelection();
        break;
      case ui::Prop::EnsureVisible:
        // The rebuild runs first, so the node has an index before it is shown.
        pending_.Flush();
        if (c.node) {
          // Every ancestor is expanded, nearest first, so the node's row exists in the view before
          // scrollTo.
          for (ui::Node* p = c.node->Parent(); p; p = p->Parent())
            view_->setExpanded(model_.IndexOf(p), true);
          view_->scrollTo(model_.IndexOf(c.node));
        }
        break;
      case ui::Prop::Style:
        pending_.Mark();
        break;
      case ui::Prop::Font:
        view_->viewport()->update();
        break;
      default:
        break;
    }
  }

 private:
  void Rebuild() {
    model_.Reset();
    // LineStyle 1 shows the expand markers at the top level. The indentation is clamped between 8
    // and kDesktopIndentation pixels.
    view_->setRootIsDecorated(tree_.LineStyle() == 1);
    view_->setIndentation(std::clamp(TwipsToPixelsX(tree_.Indentation()), 8, kDesktopIndentation));
    if (ui::ImageList* il = tree_.ImageList())
      view_->setIconSize(QSize(il->ImageWidth(), il->ImageHeight()));
    // Expanded nodes, whatever their depth.
    for (int i = 1; i <= tree_.Nodes().Count(); ++i) {
      ui::Node& n = tree_.Nodes().Item(i);
      if (n.Expanded() && n.Children() > 0) view_->setExpanded(model_.IndexOf(&n), true);
    }
    SyncSelection();
  }
  void SyncSelection() {
    ui::Node* n = tree_.SelectedItem();
    if (!n) {
      view_->selectionModel()->clear();
      return;
    }
    // The selected node becomes current and is the only one selected.
    view_->selectionModel()->setCurrentIndex(model_.IndexOf(n),
                                             QItemSelectionModel::ClearAndSelect);
  }

  ui::TreeView& tree_;
  TreeModel model_;
  PendingReset pending_;
  KeyedTreeView* view_;
  bool checkedInPress_ = false;
};

}  // namespace

// Each factory returns a new binding that owns its model; the caller owns the binding.
std::unique_ptr<Binding> MakeFlexGridBinding(FormWindow* w, ui::FlexGrid& grid) {
  return std::make_unique<FlexGridBinding>(w, grid);
}
std::unique_ptr<Binding> MakeListViewBinding(FormWindow* w, ui::ListView& list) {
  return std::make_unique<ListViewBinding>(w, list);
}
std::unique_ptr<Binding> MakeTreeViewBinding(FormWindow* w, ui::TreeView& tree) {
  return std::make_unique<TreeViewBinding>(w, tree);
}

}  // namespace qtb
