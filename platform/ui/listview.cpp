/*
 * Implements the list view model: column headers, items with sub-items and per-cell formats, the
 * item collection with its key index, and the typed, deferred sort. Each mutation reports to the
 * ListView through Notify or ItemChanged. While Sorted is on, an addition or a change to the sort
 * column only marks the order dirty (SortLater), and the next read of the order (Items, Item(i),
 * Index, EnsureVisible) calls EnsureSorted, which sorts once. Item and column indexes are 1-based
 * and kept current by Renumber after each insert, removal or sort.
 */
#include "platform/ui/listview.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <optional>

#include "platform/runtime/dates.h"
#include "platform/runtime/err.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/strings.h"

namespace ui {

namespace {
constexpr long kErrIndexOutOfBounds = 35600;
[[noreturn]] void OutOfBounds() {
  rt::Raise(kErrIndexOutOfBounds, QStringLiteral("Index out of bounds"));
}
bool Blank(const QString& s) {
  return s.trimmed().isEmpty();
}
}  // namespace

// ---- Typed comparison ---------------------------------------------------------------------------

SortType ClassifyColumn(const std::vector<QString>& texts) {
  // Blank texts are skipped. Once a text fails as a number, it and the later texts are tried as
  // dates, and as soon as one fails both tests the column is Text without reading further.
  bool numbers = true, dates = true, any = false;
  for (const QString& t : texts) {
    if (Blank(t)) continue;
    any = true;
    if (numbers && !rt::ParseNumber(t)) numbers = false;
    if (!numbers && dates && !rt::ParseDate(t)) dates = false;
    if (!numbers && !dates) return SortType::Text;
  }
  // An empty column or one with only blank cells sorts as text.
  if (!any) return SortType::Text;
  return numbers ? SortType::Number : SortType::Date;
}

namespace {
// A cell's value prepared for sorting in its column's type.
struct SortValue {
  // Blank takes precedence over the other fields, and only the field for the column's type is
  // filled.
  bool blank = false;
  double number = 0;
  QDateTime date;
  QString text;
  std::optional<QCollatorSortKey> key;
};

// Text columns order as a Spanish reader expects them: accented letters beside their letter, Ñ
// after N, case ignored. The program speaks Spanish whatever the workstation's language.
const QCollator& Collator() {
  // Built once: the system locale when it is Spanish, otherwise a generic Spanish locale, with
  // case ignored.
  static const QCollator c = [] {
    const QLocale sistema = QLocale::system();
    QCollator r(sistema.language() == QLocale::Spanish ? sistema : QLocale(QLocale::Spanish));
    r.setCaseSensitivity(Qt::CaseInsensitive);
    return r;
  }();
  return c;
}

SortValue Prepare(const QString& t, SortType type) {
  SortValue v;
  v.blank = Blank(t);
  if (v.blank) return v;
  switch (type) {
    case SortType::Number:
      // An unparsable text reads as 0; texts classified by ClassifyColumn as Number always parse.
      v.number = rt::ParseNumber(t).value_or(0);
      break;
    case SortType::Date:
      v.date = rt::ParseDate(t).value_or(QDateTime());
      break;
    case SortType::Text:
      v.text = t;
      // The sort key is computed once per cell, so the sort compares keys instead of collating the
      // strings again on every comparison.
      v.key = Collator().sortKey(t);
      break;
  }
  return v;
}

int Compare(const SortValue& a, const SortValue& b, SortType type) {
  // Blank cells order before filled ones: a blank against "5" gives 0 - 1 = -1, and two blanks
  // give 0.
  if (a.blank || b.blank) return (a.blank ? 0 : 1) - (b.blank ? 0 : 1);
  switch (type) {
    case SortType::Number:
      return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
    case SortType::Date:
      return a.date < b.date ? -1 : b.date < a.date ? 1 : 0;
    case SortType::Text: {
      // When the collator finds the texts equal, rt::StrComp in text mode decides; a missing key
      // counts as equal.
      const int c = a.key && b.key ? a.key->compare(*b.key) : 0;
      if (c != 0) return c < 0 ? -1 : 1;
      return rt::StrComp(a.text, b.text, rt::Compare::Text);
    }
  }
  return 0;
}
}  // namespace

int CompareTyped(const QString& a, const QString& b, SortType type) {
  return Compare(Prepare(a, type), Prepare(b, type), type);
}

// ---- ColumnHeader -----------------------------------------------------------------------------

void ColumnHeader::SetText(const QString& t) {
  text_ = t;
  if (list_) list_->Notify(Prop::Columns);
}

void ColumnHeader::SetWidth(int w) {
  if (w < 0) rt::Raise(rt::kErrInvalidProperty);
  width_ = w;
  if (list_) list_->Notify(Prop::Columns);
}

// Sums the widths of columns 1 to index_ - 1; with widths 1440 and 2000 before it, the third
// column's Left is 3440. It reads list_ without a check, so the header must belong to a list.
int ColumnHeader::Left() const {
  int x = 0;
  for (int i = 1; i < index_; ++i) x += list_->ColumnHeaders().Item(i).Width();
  return x;
}

void ColumnHeader::SetAlignment(int a) {
  if (a < 0 || a > 2) rt::Raise(rt::kErrInvalidProperty);
  alignment_ = a;
  if (list_) list_->Notify(Prop::Columns);
}

ColumnHeader& ColumnHeaders::Add(int index, const QString& key, const QString& text, int width,
                                 int alignment) {
  int n = Count();
  // Valid indexes run from 0 to n + 1; with 3 columns, 0 or 4 appends at position 3, and 2 inserts
  // at position 1 so that the new header becomes column 2.
  if (index < 0 || index > n + 1) OutOfBounds();
  // Keys are compared with ==, so the match is case-sensitive, and empty keys may repeat.
  if (!key.isEmpty()) {
    for (auto& c : cols_) {
      if (c->key_ == key)
        rt::Raise(rt::kErrNodeKeyNotUnique, QStringLiteral("Key is not unique in collection"));
    }
  }
  auto col = std::make_unique<ColumnHeader>();
  col->list_ = list_;
  col->key_ = key;
  col->text_ = text;
  // A negative width keeps the default of 1440 twips.
  if (width >= 0) col->width_ = width;
  col->alignment_ = alignment;
  ColumnHeader& ref = *col;
  cols_.insert(cols_.begin() + (index == 0 ? n : index - 1), std::move(col));
  Renumber();
  list_->Notify(Prop::Columns);
  return ref;
}

void ColumnHeaders::Clear() {
  cols_.clear();
  list_->Notify(Prop::Columns);
}

ColumnHeader& ColumnHeaders::Item(int i) const {
  if (i < 1 || i > Count()) OutOfBounds();
  return *cols_[i - 1];
}

void ColumnHeaders::Remove(int i) {
  // Called only for its bounds check, so an invalid i raises 35600 before anything is erased.
  Item(i);
  cols_.erase(cols_.begin() + (i - 1));
  Renumber();
  list_->Notify(Prop::Columns);
}

void ColumnHeaders::Renumber() {
  for (size_t i = 0; i < cols_.size(); ++i) cols_[i]->index_ = static_cast<int>(i) + 1;
}

// ---- ListItem ---------------------------------------------------------------------------------

int ListItem::Index() const {
  // Sorts first, so the number reflects the display order.
  list_->EnsureSorted();
  return index_;
}

void ListItem::Changed(int col) {
  if (list_) list_->ItemChanged(this, col);
}

void ListItem::SetText(const QString& t) {
  if (t == text_) return;
  text_ = t;
  Changed(0);
}

void ListItem::CheckSub(int k) const {
  // Sub-items exist for the columns after the first.
  if (k < 1 || k >= list_->ColumnHeaders().Count()) {
    rt::Raise(rt::kErrInvalidProperty, QStringLiteral("Invalid property value"));
  }
}

QString ListItem::SubItems(int k) const {
  CheckSub(k);
  // subs_ grows only when a sub-item is set, so an unset sub-item inside the column range reads as
  // empty.
  return k - 1 < static_cast<int>(subs_.size()) ? subs_[k - 1] : QString();
}

void ListItem::SetSubItems(int k, const QString& t) {
  CheckSub(k);
  // Grows the vector to k entries so that subs_[k - 1] exists; setting k = 3 on an item with no
  // sub-items leaves entries 1 and 2 empty.
  if (static_cast<int>(subs_.size()) < k) subs_.resize(k);
  if (subs_[k - 1] == t) return;
  subs_[k - 1] = t;
  Changed(k);
}

void ListItem::SetChecked(bool b) {
  if (b == checked_) return;
  checked_ = b;
  // Column -1 never equals sortKey_, which is at least 0, so checking an item never triggers a
  // re-sort.
  Changed(-1);
}

bool ListItem::Selected() const {
  return list_->SelectedItem() == this;
}

void ListItem::SetSelected(bool b) {
  if (b) {
    list_->SetSelectedItem(this);
  } else if (Selected()) {
    list_->SetSelectedItem(nullptr);
  }
}

void ListItem::SetBold(bool b) {
  format_.bold = b;
  Changed(0);
}

void ListItem::SetForeColor(Color c) {
  format_.foreColor = c;
  format_.hasForeColor = true;
  Changed(0);
}

const CellFormat& ListItem::Format(int col) const {
  // Shared plain format for sub-items whose format was never set.
  static const CellFormat kPlain;
  if (col == 0) return format_;
  return col - 1 < static_cast<int>(subFormats_.size()) ? subFormats_[col - 1] : kPlain;
}

void ListItem::SetSubItemBold(int k, bool b) {
  CheckSub(k);
  if (static_cast<int>(subFormats_.size()) < k) subFormats_.resize(k);
  subFormats_[k - 1].bold = b;
  Changed(k);
}

void ListItem::SetSubItemForeColor(int k, Color c) {
  CheckSub(k);
  if (static_cast<int>(subFormats_.size()) < k) subFormats_.resize(k);
  subFormats_[k - 1].foreColor = c;
  subFormats_[k - 1].hasForeColor = true;
  Changed(k);
}

void ListItem::SetSmallIcon(int i) {
  smallIcon_ = i;
  Changed(0);
}

void ListItem::EnsureVisible() {
  list_->EnsureSorted();
  // Sorts first so that index_ - 1 is the item's display row.
  list_->Notify(Change{Prop::EnsureVisible, index_ - 1, -1, 0, nullptr, this});
}

// ---- ListItems --------------------------------------------------------------------------------

ListItem& ListItemsCollection::Add(int index, const QString& key, const QString& text, int icon,
                                   int smallIcon) {
  int n = Count();
  if (index < 0 || index > n + 1) OutOfBounds();
  // byKey_ compares keys exactly, so keys that differ only in case are distinct.
  if (!key.isEmpty() && byKey_.contains(key)) {
    rt::Raise(rt::kErrNodeKeyNotUnique, QStringLiteral("Key is not unique in collection"));
  }
  // A position refers to the current display order, so any pending sort is applied first; appends
  // skip the sort so that filling a sorted list stays linear.
  if (index != 0) list_->EnsureSorted();
  auto item = std::make_unique<ListItem>();
  item->list_ = list_;
  item->key_ = key;
  item->text_ = text;
  // The large icon serves as the small icon when no small icon is given.
  item->smallIcon_ = smallIcon ? smallIcon : icon;
  ListItem* p = item.get();
  int pos = index == 0 ? n : index - 1;
  items_.insert(items_.begin() + pos, std::move(item));
  if (!key.isEmpty()) byKey_.insert(key, p);
  // An append numbers only the new item; an insert renumbers from its position to the end.
  if (pos == n) {
    p->index_ = n + 1;
  } else {
    Renumber(pos);
  }
  // While Sorted, the new item stays at pos until the deferred sort runs, and the view gets one
  // reset instead of ItemAdded.
  if (list_->Sorted()) {
    list_->SortLater();
  } else {
    list_->Notify(Change{Prop::ItemAdded, pos, -1, 1, nullptr, p});
  }
  return *p;
}

void ListItemsCollection::Clear() {
  // The selection is cleared before the items are destroyed so that SelectedItem never points at a
  // freed item, and nothing is left to sort.
  list_->selected_ = nullptr;
  items_.clear();
  byKey_.clear();
  list_->sortDirty_ = false;
  list_->Notify(Prop::ItemsReset);
}

ListItem& ListItemsCollection::Item(int i) const {
  list_->EnsureSorted();
  if (i < 1 || i > Count()) OutOfBounds();
  return *items_[i - 1];
}

ListItem& ListItemsCollection::Item(const QString& key) const {
  ListItem* p = Find(key);
  if (!p) rt::Raise(rt::kErrNodeKeyNotFound, QStringLiteral("Element not found"));
  return *p;
}

ListItem* ListItemsCollection::Find(const QString& key) const {
  // An empty key never matches, in line with Add, which does not index empty keys.
  if (key.isEmpty()) return nullptr;
  return byKey_.value(key, nullptr);
}

void ListItemsCollection::Remove(int i) {
  // Item(i) sorts and checks bounds, so i and the erase both use the display order.
  ListItem& item = Item(i);
  // The selection is cleared before the erase destroys the item.
  if (list_->selected_ == &item) list_->selected_ = nullptr;
  if (!item.key_.isEmpty()) byKey_.remove(item.key_);
  items_.erase(items_.begin() + (i - 1));
  Renumber(i - 1);
  list_->Notify(Prop::ItemsReset);
}

void ListItemsCollection::Renumber(int from) {
  for (size_t i = from; i < items_.size(); ++i) items_[i]->index_ = static_cast<int>(i) + 1;
}

// ---- ListView ---------------------------------------------------------------------------------

ListView::ListView(Form* form, QString name, int index)
    : Control(form, ui::Kind::ListView, std::move(name), index) {
  SetBackColor(kSysWindowBack);
  SetForeColor(kSysWindowText);
  // Default size 4800 x 3000 twips, set through the base class Move.
  Control::Move(0, 0, 4800, 3000);
}

ListView::~ListView() = default;

void ListView::SetView(int v) {
  if (v < 0 || v > 3) rt::Raise(rt::kErrInvalidProperty);
  view_ = v;
  Notify(Prop::Style);
}
void ListView::SetCheckboxes(bool b) {
  checkboxes_ = b;
  Notify(Prop::Style);
}
void ListView::SetFullRowSelect(bool b) {
  fullRowSelect_ = b;
  Notify(Prop::Style);
}
void ListView::SetGridLines(bool b) {
  gridLines_ = b;
  Notify(Prop::Style);
}
void ListView::SetHideSelection(bool b) {
  hideSelection_ = b;
  Notify(Prop::Style);
}
void ListView::SetMultiSelect(bool b) {
  multiSelect_ = b;
  Notify(Prop::Style);
}

void ListView::SetSorted(bool b) {
  sorted_ = b;
  Notify(Prop::Style);
  // SortLater marks the order dirty and sends one reset; EnsureSorted then sorts at once. Turning
  // Sorted off keeps the current order.
  if (b) {
    SortLater();
    EnsureSorted();
  }
}

void ListView::SetSortKey(int k) {
  if (k < 0) rt::Raise(rt::kErrInvalidProperty);
  sortKey_ = k;
  Notify(Prop::Style);
  // A new key or order re-sorts at once only while Sorted.
  if (sorted_) {
    SortLater();
    EnsureSorted();
  }
}

void ListView::SetSortOrder(int o) {
  if (o < 0 || o > 1) rt::Raise(rt::kErrInvalidProperty);
  sortOrder_ = o;
  Notify(Prop::Style);
  if (sorted_) {
    SortLater();
    EnsureSorted();
  }
}

void ListView::SetSelectedItem(ListItem* item) {
  // Selecting the current item again sends no notification.
  if (item == selected_) return;
  selected_ = item;
  Notify(Change{Prop::SelectedItem, -1, -1, 0, nullptr, item});
}

const std::vector<std::unique_ptr<ListItem>>& ListView::Items() const {
  EnsureSorted();
  return items_.items_;
}

void ListView::EnsureSorted() const {
  // Const so that readers can sort; sortDirty_ and items_ are mutable, and sorting itself sends no
  // notification.
  if (!sortDirty_) return;
  sortDirty_ = false;
  SortNow();
}

void ListView::SortNow() const {
  auto& items = items_.items_;
  std::vector<QString> texts;
  texts.reserve(items.size());
  for (auto& it : items) {
    // A sort column beyond an item's sub-items reads as empty, so the item is treated as blank and
    // sorts first in ascending order.
    int k = sortKey_;
    texts.push_back(
        k == 0 ? it->text_
               : (k - 1 < static_cast<int>(it->subs_.size()) ? it->subs_[k - 1] : QString()));
  }
  // The column is classified once over all texts, and each cell is then prepared in that type.
  SortType type = ClassifyColumn(texts);
  struct Entry {
    SortValue value;
    std::unique_ptr<ListItem> item;
  };
  std::vector<Entry> entries;
  entries.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    // Items are moved out together with their prepared values and moved back in sorted order.
    entries.push_back({Prepare(texts[i], type), std::move(items[i])});
  }
  bool desc = sortOrder_ == 1;
  // stable_sort keeps equal items in their previous order. Descending flips the comparison, so
  // blank cells end up last.
  std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    int c = Compare(a.value, b.value, type);
    return desc ? c > 0 : c < 0;
  });
  for (size_t i = 0; i < entries.size(); ++i) items[i] = std::move(entries[i].item);
  // Every item is renumbered because any of them may have moved.
  items_.Renumber();
}

void ListView::SortLater() {
  // One reset tells the view the order is about to change; the sort itself waits for the next
  // read of the order, so that filling a sorted list stays linear.
  if (sortDirty_) return;
  sortDirty_ = true;
  Notify(Prop::ItemsReset);
}

void ListView::ItemChanged(ListItem* item, int col) {
  // Only a change to the sort column of a Sorted list defers a re-sort; other changes are reported
  // as ItemChanged.
  if (sorted_ && col == sortKey_) {
    SortLater();
    return;
  }
  Notify(Change{Prop::ItemChanged, -1, col, 0, nullptr, item});
}

void ListView::OperatorClickItem(ListItem& item) {
  // A disabled list ignores operator clicks.
  if (!Enabled()) return;
  SetSelectedItem(&item);
  if (OnItemClick) OnItemClick(item);
}

void ListView::OperatorDblClickItem(ListItem& item) {
  if (!Enabled()) return;
  // A double click first runs the click path (selection and ItemClick), then raises DblClick.
  OperatorClickItem(item);
  Raise(OnDblClick);
}

void ListView::OperatorCheckItem(ListItem& item) {
  if (!Enabled() || !checkboxes_) return;
  item.SetChecked(!item.Checked());
  if (OnItemCheck) OnItemCheck(item);
}

void ListView::OperatorClickColumn(int index) {
  // An out-of-range column index is ignored here, whereas Item would raise 35600.
  if (!Enabled() || index < 1 || index > columns_.Count()) return;
  if (OnColumnClick) OnColumnClick(columns_.Item(index));
}

bool ListView::DefaultKeyAction(int keyCode, int shift, int keyAscii) {
  // Space toggles the selected item's check and consumes the key only when there are check boxes
  // and a selection; otherwise the key is left unhandled.
  if (keyAscii == Key::Space && checkboxes_ && selected_) {
    OperatorCheckItem(*selected_);
    return true;
  }
  return false;
}

}  // namespace ui
