// The list view's binding: its items as the rows of a table model, their sub-items as columns.

#include <algorithm>

#include "platform/qt/itemviews.h"

namespace qtb {

namespace {

// The list's items in display order. The row count the view knows is kept here and changed
// only when the view is told, so items added one by one are shown with one reset.
class ListModel : public QAbstractTableModel {
 public:
  // The constructor snapshots the item and column counts. Only Reset and Detach change them
  // afterwards, so the view's row count stays fixed between resets.
  explicit ListModel(ui::ListView* l) : list_(l) { Capture(); }

  // Clears the list inside a model reset, so the view sees no rows and one column. Every accessor
  // checks list_ for null from then on.
  void Detach() {
    beginResetModel();
    list_ = nullptr;
    rows_ = 0;
    cols_ = 1;
    endResetModel();
  }
  // Re-reads the counts between the begin and end of a reset, so every item added since the last
  // reset appears at once.
  void Reset() {
    beginResetModel();
    Capture();
    endResetModel();
  }

  int rowCount(const QModelIndex& p) const override { return p.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& p) const override { return p.isValid() ? 0 : cols_; }

  // Checks bounds against the list's current items, not rows_, because the two can differ between
  // a change and the next Reset.
  ui::ListItem* ItemAt(int row) const {
    if (!list_ || row < 0) return nullptr;
    const auto& items = list_->Items();
    return row < int(items.size()) ? items[row].get() : nullptr;
  }

  QVariant data(const QModelIndex& i, int role) const override {
    ui::ListItem* it = ItemAt(i.row());
    if (!it) return {};
    const int col = i.column();
    // Column 0 always answers, even with no headers; higher columns need a header. With 3 headers,
    // columns 0 to 2 answer and column 3 returns nothing.
    if (col > 0 && col >= list_->ColumnHeaders().Count()) return {};
    switch (role) {
      case Qt::DisplayRole:
        return it->CellText(col);
      case Qt::CheckStateRole:
        if (col == 0 && list_->Checkboxes()) return it->Checked() ? Qt::Checked : Qt::Unchecked;
        return {};
      case Qt::FontRole: {
        // A cell is bold from its own format, or in the first column also from the item's bold
        // flag.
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
          // Header items are numbered from 1, so column col reads header col + 1. Alignment 1 maps
          // to right, 2 to centre and anything else to left, always vertically centred.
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
    // Uses the same numbering from 1: section 0 shows header item 1.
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
    // The new value is ignored. The click is only passed to onCheck, and the box shows whatever
    // the item reports through data() afterwards.
    ui::ListItem* it = ItemAt(i.row());
    if (role != Qt::CheckStateRole || !it || !onCheck) return false;
    onCheck(*it);
    return true;
  }

  void RowChanged(int row) {
    // Rows outside the count the view knows are skipped, so a change to an item not yet shown by a
    // reset emits nothing.
    if (row >= 0 && row < rows_) emit dataChanged(index(row, 0), index(row, cols_ - 1));
  }

  std::function<void(ui::ListItem&)> onCheck;

 private:
  void Capture() {
    rows_ = list_ ? int(list_->Items().size()) : 0;
    // Keeps at least one column when there are no headers, so item text still shows.
    cols_ = list_ ? std::max(1, list_->ColumnHeaders().Count()) : 1;
  }
  ui::ListView* list_;
  int rows_ = 0, cols_ = 1;
};

class ListViewBinding : public ItemViewBinding<ui::ListView, ListModel, ui::ListItem> {
 public:
  ListViewBinding(FormWindow* w, ui::ListView& l) : ItemViewBinding(w, l), list_(l) {
    view_->setRootIsDecorated(false);
    view_->setItemsExpandable(false);
    view_->setUniformRowHeights(true);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setAllColumnsShowFocus(true);
    view_->header()->setSectionsClickable(true);
    view_->header()->setStretchLastSection(false);
    view_->header()->setSectionsMovable(false);
    Wire();
    // Column numbers go to the list counted from 1. control_ is checked again after the handler
    // because the click may remove it, and the look is re-synced because the click may change the
    // sorting.
    QObject::connect(view_->header(), &QHeaderView::sectionClicked, Ctx(), [this](int s) {
      if (IsSyncing() || !control_) return;
      Guarded([&] { list_.OperatorClickColumn(s + 1); });
      if (control_) Syncing([&] { SyncLook(); });
    });
  }

 protected:
  ui::ListItem* ItemOf(const QModelIndex& i) const override { return model_.ItemAt(i.row()); }
  void OperatorCheck(ui::ListItem& it) override { list_.OperatorCheckItem(it); }
  void OperatorClick(ui::ListItem& it) override { list_.OperatorClickItem(it); }
  void OperatorDblClick(ui::ListItem& it) override { list_.OperatorDblClickItem(it); }

  void OnChange(const ui::Change& c) override {
    switch (c.prop) {
      // Changes to columns or to the set of items only mark a pending reset instead of telling the
      // view now.
      case ui::Prop::Columns:
      case ui::Prop::ItemsReset:
      case ui::Prop::ItemAdded:
        pending_.Mark();
        break;
      case ui::Prop::ItemChanged:
        // A single row is refreshed only when no reset is pending, the list is unsorted (sorting
        // may move the row) and the item is known. Otherwise a full reset is marked.
        if (pending_.Pending() || list_.Sorted() || !c.item) {
          pending_.Mark();
        } else {
          // Item indexes count from 1: the item with Index 3 is row 2.
          model_.RowChanged(c.item->Index() - 1);
        }
        break;
      default:
        ItemViewBinding::OnChange(c);
        break;
    }
  }

  void ShowItem(const ui::Change& c) override {
    if (c.item) view_->scrollTo(model_.index(c.item->Index() - 1, 0));
  }
  std::optional<QModelIndex> SelectedIndex() const override {
    ui::ListItem* it = list_.SelectedItem();
    if (!it) return std::nullopt;
    return model_.index(it->Index() - 1, 0);
  }
  QItemSelectionModel::SelectionFlags SelectionFlags() const override {
    // A selection replaces the previous one and takes the whole row.
    return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
  }
  void SyncLook() override {
    auto* h = view_->header();
    // Section i - 1 takes header i's width, converted from twips to pixels.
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

 private:
  ui::ListView& list_;
};

}  // namespace

// Returns the binding as an owned Binding for the given form window and list.
std::unique_ptr<Binding> MakeListViewBinding(FormWindow* w, ui::ListView& list) {
  return std::make_unique<ListViewBinding>(w, list);
}

}  // namespace qtb
