// The grid's binding: its cells as a table model, fixed rows and columns as headers.

#include <QAbstractButton>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTableView>
#include <algorithm>

#include "platform/qt/formwindow.h"
#include "platform/qt/itemviews.h"
#include "platform/runtime/locale.h"
#include "platform/ui/form.h"

namespace qtb {

namespace {

// Draws the corner of a table view as one more header section, with the text and colours
// `data` gives (Qt draws it blank).
class CornerPainter : public QObject {
 public:
  CornerPainter(QObject* parent, QTableView* view, std::function<QVariant(int role)> data)
      : QObject(parent), view_(view), data_(std::move(data)) {}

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
    QPainter painter(corner);
    if (const QVariant fore = data_(Qt::ForegroundRole); fore.canConvert<QBrush>())
      opt.palette.setBrush(QPalette::ButtonText, qvariant_cast<QBrush>(fore));
    if (const QVariant back = data_(Qt::BackgroundRole); back.canConvert<QBrush>()) {
      opt.palette.setBrush(QPalette::Button, qvariant_cast<QBrush>(back));
      opt.palette.setBrush(QPalette::Window, qvariant_cast<QBrush>(back));
    }
    painter.setFont(view_->horizontalHeader()->font());
    opt.fontMetrics = painter.fontMetrics();
    corner->style()->drawControl(QStyle::CE_Header, &opt, &painter, corner);
    return true;
  }

 private:
  QTableView* view_;
  std::function<QVariant(int role)> data_;
};

// The desktop style's margins inside a heading and a cell are wider than a grid's: a column
// sized for its heading plus one letter would cut the heading. The grids keep two pixels a side.
class GridStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric m, const QStyleOption* o, const QWidget* w) const override {
    if (m == PM_HeaderMargin) return 2;
    if (m == PM_FocusFrameHMargin) return 1;  // the cell text's margin is this plus one
    return QProxyStyle::pixelMetric(m, o, w);
  }
};

// One style for every grid, alive as long as the program (widgets never own their style).
QStyle* GridStyleInstance() {
  static QStyle* const style = new GridStyle;
  return style;
}

// A header whose thickness the grid fixes (the fixed row's height, the fixed column's width).
// Qt asks a header for its size hint on every change of rows, and the hint measures the texts
// of up to 200 sections: a row added to a grid with a fixed column cost a millisecond. With the
// thickness fixed there is nothing to measure.
class GridHeader : public QHeaderView {
 public:
  using QHeaderView::QHeaderView;
  QSize sizeHint() const override {
    if (orientation() == Qt::Vertical && minimumWidth() == maximumWidth())
      return {maximumWidth(), length()};
    if (orientation() == Qt::Horizontal && minimumHeight() == maximumHeight())
      return {length(), maximumHeight()};
    return QHeaderView::sizeHint();
  }
};

// The grid's cells as a table. With one fixed row (or column), that row (column) is drawn as
// the view's header so it stays in place while the body scrolls; other fixed rows are body
// rows painted with the fixed colours.
class GridModel : public QAbstractTableModel {
 public:
  explicit GridModel(ui::FlexGrid* g) : grid_(g) { Capture(); }

  void Detach() {
    beginResetModel();
    grid_ = nullptr;
    rows_ = cols_ = 0;
    endResetModel();
  }
  int RowOffset() const { return rOff_; }
  int ColOffset() const { return cOff_; }

  int rowCount(const QModelIndex& p) const override { return p.isValid() ? 0 : rows_ - rOff_; }
  int columnCount(const QModelIndex& p) const override { return p.isValid() ? 0 : cols_ - cOff_; }

  bool Has(int r, int c) const {
    return grid_ && r >= 0 && c >= 0 && r < grid_->Rows() && c < grid_->Cols();
  }

  QVariant data(const QModelIndex& i, int role) const override {
    const int r = i.row() + rOff_, c = i.column() + cOff_;
    if (!Has(r, c)) return {};
    return Cell(r, c, role);
  }

  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (!grid_) return {};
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
    if (!rOff_ || !cOff_ || !Has(0, 0)) return {};
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft | Qt::AlignVCenter);
    return Cell(0, 0, role);
  }

  // Re-reads the shape: rows and columns added or removed at the end.
  void Reshape() {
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
    if (row < rOff_ || rows_ + count != (grid_ ? grid_->Rows() : 0)) return Reset();
    beginInsertRows({}, row - rOff_, row - rOff_ + count - 1);
    rows_ += count;
    endInsertRows();
  }
  void RemoveRows(int row, int count) {
    if (row < rOff_ || rows_ - count != (grid_ ? grid_->Rows() : 0)) return Reset();
    beginRemoveRows({}, row - rOff_, row - rOff_ + count - 1);
    rows_ -= count;
    endRemoveRows();
  }
  void CellsChanged(int row, int count) {
    if (rows_ <= rOff_ || cols_ <= cOff_) return;
    int first = 0, last = rows_ - 1;
    if (count > 0 && row >= 0) {
      first = row;
      last = std::min(rows_ - 1, row + count - 1);
    }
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
  static Qt::Alignment Alignment(int a, const QString& text) {
    Qt::Alignment v = a % 3 == 0 ? Qt::AlignTop : a % 3 == 1 ? Qt::AlignVCenter : Qt::AlignBottom;
    if (a >= 9) {
      // General: numbers right, text left; a number is written with the workstation's
      // decimal separator ("12,5" on a comma-decimal workstation).
      QString t = text.trimmed();
      t.replace(rt::Locale::Current().decimal, QLatin1Char('.'));
      bool num = false;
      t.toDouble(&num);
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
  FlexGridBinding(FormWindow* w, ui::FlexGrid& g) : Binding(w, g), grid_(g), model_(&g) {
    view_ = new QTableView(w);
    view_->setHorizontalHeader(new GridHeader(Qt::Horizontal, view_));
    view_->setVerticalHeader(new GridHeader(Qt::Vertical, view_));
    view_->setModel(&model_);
    view_->setCornerButtonEnabled(false);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionMode(QAbstractItemView::NoSelection);  // drawn from the control
    view_->setTabKeyNavigation(false);
    view_->setWordWrap(false);
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setMinimumSectionSize(1);
    view_->setStyle(GridStyleInstance());
    view_->horizontalHeader()->setStyle(GridStyleInstance());
    view_->verticalHeader()->setStyle(GridStyleInstance());
    view_->horizontalHeader()->setMinimumSectionSize(0);
    view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view_->horizontalHeader()->setHighlightSections(false);
    view_->verticalHeader()->setHighlightSections(false);
    view_->horizontalHeader()->setSectionsClickable(false);
    view_->verticalHeader()->setSectionsClickable(false);
    if (auto* corner = view_->findChild<QAbstractButton*>()) {
      corner->setStyle(GridStyleInstance());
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
          const int c = view_->horizontalHeader()->logicalIndexAt(m->position().toPoint());
          return PressCell(m, 0, c < 0 ? -1 : c + model_.ColOffset());
        }));
    view_->verticalHeader()->viewport()->installEventFilter(
        new MouseFilter(Ctx(), [this](QMouseEvent* m) {
          const int r = view_->verticalHeader()->logicalIndexAt(m->position().toPoint());
          return PressCell(m, r < 0 ? -1 : r + model_.RowOffset(), 0);
        }));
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

  void Detach() override {
    Binding::Detach();
    model_.Detach();
  }

  void SyncAll() override {
    Binding::SyncAll();
    if (!control_) return;
    Syncing([&] {
      model_.Reset();
      scrolledTo_ = {-1, -1};
      SyncLook();
      SyncSizes(-1, -1);
      SyncCurrent();
    });
  }

 protected:
  void OnChange(const ui::Change& c) override {
    switch (c.prop) {
      case ui::Prop::GridShape:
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
        SyncSizes(c.col, -2);
        break;
      case ui::Prop::RowHeight:
        SyncSizes(-2, c.row);
        break;
      case ui::Prop::TopRow:
        SyncTop();
        break;
      case ui::Prop::Style:
      case ui::Prop::GridReset:
        model_.Reset();
        scrolledTo_ = {-1, -1};
        SyncLook();
        SyncSizes(-1, -1);
        SyncCurrent();
        OpenAtLeft();
        break;
      case ui::Prop::BackColor:
      case ui::Prop::ForeColor:
      case ui::Prop::Font:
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
        if (c < cOff) {
          view_->verticalHeader()->setFixedWidth(px);
          view_->verticalHeader()->setVisible(px > 0);
          continue;
        }
        view_->setColumnHidden(c - cOff, px == 0);
        if (px > 0) view_->setColumnWidth(c - cOff, px);
      }
    }
    if (row != -2) {
      auto* vh = view_->verticalHeader();
      if (row < 0) {
        const int base = TwipsToPixelsY(grid_.RowHeight(std::min(rOff, grid_.Rows() - 1)));
        vh->setDefaultSectionSize(std::max(1, base));
        for (int r = rOff; r < grid_.Rows(); ++r) {
          const int px = TwipsToPixelsY(grid_.RowHeight(r));
          if (px != base) view_->setRowHeight(r - rOff, std::max(1, px));
        }
      } else if (row >= rOff && row < grid_.Rows()) {
        view_->setRowHeight(row - rOff, std::max(1, TwipsToPixelsY(grid_.RowHeight(row))));
      }
      if (rOff && grid_.Rows() > 0)
        view_->horizontalHeader()->setFixedHeight(std::max(1, TwipsToPixelsY(grid_.RowHeight(0))));
    }
  }

  void SyncCurrent() {
    const int rOff = model_.RowOffset(), cOff = model_.ColOffset();
    const int r = grid_.Row() - rOff, c = grid_.Col() - cOff;
    auto* sel = view_->selectionModel();
    if (r < 0 || c < 0 || r >= model_.rowCount({}) || c >= model_.columnCount({})) {
      sel->clear();
      scrolledTo_ = {-1, -1};
      return;
    }
    const QModelIndex cur = model_.index(r, c);
    sel->setCurrentIndex(cur, QItemSelectionModel::NoUpdate);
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
    // Only a move of the current cell scrolls: finding a row's place costs a pass over the
    // rows after rows were added, which must not happen for every row a loader adds.
    if (std::pair{cur.row(), cur.column()} != scrolledTo_) {
      scrolledTo_ = {cur.row(), cur.column()};
      view_->scrollTo(cur);
    }
  }

  // After the whole grid was read again, a grid the operator has not scrolled sideways opens at
  // its first column when the current cell's column starts in view from there: bringing a
  // current cell that grew wide whole into view would hide the columns before it.
  void OpenAtLeft() {
    const QModelIndex cur = view_->currentIndex();
    if (!cur.isValid() || grid_.LeftCol() != grid_.FixedCols()) return;
    QScrollBar* sideways = view_->horizontalScrollBar();
    const int before = sideways->value();
    sideways->setValue(sideways->minimum());
    const int start = view_->columnViewportPosition(cur.column());
    if (start < 0 || start >= view_->viewport()->width()) sideways->setValue(before);
  }

  void SyncTop() {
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
  std::pair<int, int> scrolledTo_{-1, -1};  // the cell the view last scrolled to
};

}  // namespace

std::unique_ptr<Binding> MakeFlexGridBinding(FormWindow* w, ui::FlexGrid& grid) {
  return std::make_unique<FlexGridBinding>(w, grid);
}

}  // namespace qtb
