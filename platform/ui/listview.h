#pragma once
// A list view in report view: column headers and list items with sub-items, check boxes, bold
// and colours per cell, and sorting by a column. Sorting compares typed values: a column whose
// filled cells are all numbers sorts as numbers, all dates as dates, otherwise as text ignoring
// case; blank cells come first.

#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/control.h"

namespace ui {

class ListView;

class ColumnHeader {
 public:
  int Index() const { return index_; }  // 1-based
  const QString& Key() const { return key_; }
  const QString& Text() const { return text_; }
  void SetText(const QString& t);
  int Width() const { return width_; }  // twips
  void SetWidth(int w);
  // The sum of the widths of the columns before it.
  int Left() const;
  int Alignment() const { return alignment_; }  // 0 left, 1 right, 2 centre
  void SetAlignment(int a);
  const QString& Tag() const { return tag_; }
  void SetTag(const QString& t) { tag_ = t; }

 private:
  friend class ListView;
  friend class ColumnHeaders;
  ListView* list_ = nullptr;
  int index_ = 0;
  QString key_, text_, tag_;
  int width_ = 1440;
  int alignment_ = 0;
};

class ColumnHeaders {
 public:
  explicit ColumnHeaders(ListView* l) : list_(l) {}
  // Add(index (0: at the end), key, text, width in twips (-1: default), alignment).
  ColumnHeader& Add(int index = 0, const QString& key = {}, const QString& text = {},
                    int width = -1, int alignment = 0);
  void Clear();
  int Count() const { return static_cast<int>(cols_.size()); }
  ColumnHeader& Item(int i) const;  // 1-based; 35600 out of range
  void Remove(int i);

 private:
  friend class ListView;
  friend class ColumnHeader;
  void Renumber();
  ListView* list_;
  std::vector<std::unique_ptr<ColumnHeader>> cols_;
};

// Per-cell format (ListSubItems(k)).
struct CellFormat {
  bool bold = false;
  bool hasForeColor = false;
  Color foreColor = 0;
};

class ListItem {
 public:
  int Index() const;  // 1-based, in the current order
  const QString& Key() const { return key_; }
  const QString& Text() const { return text_; }
  void SetText(const QString& t);
  // SubItems(k), 1 <= k < number of columns; raises 380 otherwise. Unset ones read "".
  QString SubItems(int k) const;
  void SetSubItems(int k, const QString& t);
  // Column 0 is the item's text, k the sub-item.
  QString CellText(int col) const { return col == 0 ? text_ : SubItems(col); }

  bool Checked() const { return checked_; }
  void SetChecked(bool b);  // by code: no ItemCheck
  bool Selected() const;
  void SetSelected(bool b);
  bool Bold() const { return format_.bold; }
  void SetBold(bool b);
  Color ForeColor() const { return format_.foreColor; }
  void SetForeColor(Color c);
  // The format of column k (0: the item itself).
  const CellFormat& Format(int col) const;
  void SetSubItemBold(int k, bool b);        // ListSubItems(k).Bold
  void SetSubItemForeColor(int k, Color c);  // ListSubItems(k).ForeColor
  const QString& Tag() const { return tag_; }
  void SetTag(const QString& t) { tag_ = t; }
  int SmallIcon() const { return smallIcon_; }
  void SetSmallIcon(int i);
  void EnsureVisible();

  ListView& List() const { return *list_; }

 private:
  friend class ListView;
  friend class ListItemsCollection;
  void Changed(int col);
  void CheckSub(int k) const;
  ListView* list_ = nullptr;
  int index_ = 0;
  QString key_, text_, tag_;
  std::vector<QString> subs_;  // subs_[k - 1]
  CellFormat format_;
  std::vector<CellFormat> subFormats_;
  bool checked_ = false;
  int smallIcon_ = 0;
};

class ListItemsCollection {
 public:
  explicit ListItemsCollection(ListView* l) : list_(l) {}
  // Add(index (0: at the end), key, text, icon, small icon); a repeated key raises 35602.
  ListItem& Add(int index = 0, const QString& key = {}, const QString& text = {}, int icon = 0,
                int smallIcon = 0);
  void Clear();
  int Count() const { return static_cast<int>(items_.size()); }
  ListItem& Item(int i) const;               // 1-based in the current order; 35600 out of range
  ListItem& Item(const QString& key) const;  // 35601 unknown
  ListItem* Find(const QString& key) const;
  void Remove(int i);

 private:
  friend class ListView;
  friend class ListItem;
  void Renumber(int from = 0);
  ListView* list_;
  std::vector<std::unique_ptr<ListItem>> items_;
  QHash<QString, ListItem*> byKey_;
};

class ListView : public Control {
 public:
  ListView(Form* form, QString name, int index = -1);
  ~ListView() override;

  ui::ColumnHeaders& ColumnHeaders() { return columns_; }
  const ui::ColumnHeaders& ColumnHeaders() const { return columns_; }
  ListItemsCollection& ListItems() { return items_; }
  const ListItemsCollection& ListItems() const { return items_; }

  // The platform's View property (3: report). It hides Control::View(), the binding's observer:
  // reach that one through a Control&.
  int View() const { return view_; }
  void SetView(int v);
  using Control::SetView;
  bool Checkboxes() const { return checkboxes_; }
  void SetCheckboxes(bool b);
  bool FullRowSelect() const { return fullRowSelect_; }
  void SetFullRowSelect(bool b);
  bool GridLines() const { return gridLines_; }
  void SetGridLines(bool b);
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool b);
  bool LabelEdit() const { return labelEdit_; }
  void SetLabelEdit(bool b) { labelEdit_ = b; }
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool b);

  // Sorting. Setting Sorted to true sorts at once; while Sorted, added and changed items are
  // kept in order: the first addition or change after a sort sends one ItemsReset, and the list
  // is re-sorted on the next read of the order (Items(), Item(i), Index()). Reading the order
  // never notifies, so a binding may read it while it draws.
  bool Sorted() const { return sorted_; }
  void SetSorted(bool b);
  int SortKey() const { return sortKey_; }  // 0: the item text, k: sub-item k
  void SetSortKey(int k);
  int SortOrder() const { return sortOrder_; }  // 0 ascending, 1 descending
  void SetSortOrder(int o);

  // The selected item, nullptr (Nothing) when none. Setting by code raises no ItemClick.
  ListItem* SelectedItem() const { return selected_; }
  void SetSelectedItem(ListItem* item);

  std::function<void(ListItem&)> OnItemClick;
  std::function<void(ListItem&)> OnItemCheck;
  std::function<void(ColumnHeader&)> OnColumnClick;
  std::function<void(int& Cancel)> OnBeforeLabelEdit;
  std::function<void(int& Cancel, QString& NewString)> OnAfterLabelEdit;

  // ---- Operator entry points ----
  // A click on an item: it becomes the selection, ItemClick.
  void OperatorClickItem(ListItem& item);
  void OperatorDblClickItem(ListItem& item);
  // A click on an item's check box (or Space on the selection): Checked toggles, ItemCheck.
  void OperatorCheckItem(ListItem& item);
  // A click on a column header: ColumnClick.
  void OperatorClickColumn(int index);

  // The items in display order, for the binding (sorted first when needed).
  const std::vector<std::unique_ptr<ListItem>>& Items() const;

 protected:
  bool DefaultKeyAction(int keyCode, int shift, int keyAscii) override;

 private:
  friend class ListItem;
  friend class ListItemsCollection;
  friend class ui::ColumnHeaders;
  friend class ColumnHeader;
  void EnsureSorted() const;
  void SortLater();
  void SortNow() const;
  void ItemChanged(ListItem* item, int col);
  ui::ColumnHeaders columns_{this};
  mutable ListItemsCollection items_{this};
  mutable bool sortDirty_ = false;
  ListItem* selected_ = nullptr;
  int view_ = 3;
  bool checkboxes_ = false, fullRowSelect_ = false, gridLines_ = false, hideSelection_ = true,
       labelEdit_ = false, multiSelect_ = false;
  bool sorted_ = false;
  int sortKey_ = 0, sortOrder_ = 0;
};

// How the sorting compares two texts of a column, exposed for the binding and for tests:
// classifies every text of the column and compares in that type. Returns <0, 0 or >0.
enum class SortType { Text, Number, Date };
SortType ClassifyColumn(const std::vector<QString>& texts);
int CompareTyped(const QString& a, const QString& b, SortType type);

}  // namespace ui
