// The list view: sorting by typed values, sub-items, check boxes and column headers.

#include "platform/ui/listview.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "cases.h"
#include "platform/runtime/err.h"
#include "platform/runtime/locale.h"
#include "platform/ui/form.h"

namespace {

// The comma locale makes "1,5" read as 1.5. Each item's text is "c" plus its value, and sub-item
// 1, under the Valor column, holds the value itself. Order reads sub-item 1 of Item(1) through
// Item(Count), so items are counted from 1.
struct ListFixture : testing::Test {
  // locale is declared before form, so it is in effect while the form exists and is destroyed
  // after it.
  rt::ScopedLocale locale{rt::Locale::Comma()};
  ui::Form form{"frm"};
  ui::ListView& lv = form.Add<ui::ListView>("lv");
  void SetUp() override {
    lv.ColumnHeaders().Add(0, "", "Codigo", 1000);
    lv.ColumnHeaders().Add(0, "", "Valor", 1500);
  }
  void Fill(const QStringList& values) {
    for (const QString& v : values) {
      auto& it = lv.ListItems().Add(0, "", "c" + v);
      it.SetSubItems(1, v);
    }
  }
  QStringList Order() {
    QStringList v;
    for (int i = 1; i <= lv.ListItems().Count(); ++i) v << lv.ListItems().Item(i).SubItems(1);
    return v;
  }
};

struct SortCase {
  const char* what;
  QStringList values;
  int order;
  QStringList sorted;
};
UITEST_PRINTS_AS_WHAT(SortCase)

class ListSorting : public ListFixture, public testing::WithParamInterface<SortCase> {};

// Sort key 1 sorts on sub-item 1, the values, rather than the item text.
TEST_P(ListSorting, SortsByTypedValue) {
  const SortCase& c = GetParam();
  Fill(c.values);
  lv.SetSortKey(1);
  lv.SetSortOrder(c.order);
  lv.SetSorted(true);
  EXPECT_EQ(Order(), c.sorted) << c.what;
}

// A column sorts as numbers or dates only when every non-blank value parses that way. One "x"
// turns the whole column into text, putting "10" before "9", while blanks go first without
// stopping the numeric order. Text ignores case, and equal words keep the order they came in
// ("Alfa" before "alfa"). Accented letters sort beside their base letter, and Ñ comes after N.
INSTANTIATE_TEST_SUITE_P(
    Table, ListSorting,
    testing::Values(
        SortCase{"numbers as numbers",
                 {"10", "9", "100", "-2", "1,5"},
                 0,
                 {"-2", "1,5", "9", "10", "100"}},
        SortCase{"numbers descending", {"10", "9", "100"}, 1, {"100", "10", "9"}},
        SortCase{"dates as dates",
                 {"02/01/2025", "31/12/2024", "15/01/2025"},
                 0,
                 {"31/12/2024", "02/01/2025", "15/01/2025"}},
        SortCase{"text ignoring case",
                 {"beta", "Alfa", "alfa", "Ñandú", "Gamma"},
                 0,
                 {"Alfa", "alfa", "beta", "Gamma", "Ñandú"}},
        SortCase{"accents beside their letter, Ñ after N",
                 {"Zinc", "Ácido", "Ñandú", "oso", "Nube", "árbol", "Acero", "Ñu"},
                 0,
                 {"Acero", "Ácido", "árbol", "Nube", "Ñandú", "Ñu", "oso", "Zinc"}},
        SortCase{"a column with any text sorts as text", {"10", "9", "x"}, 0, {"10", "9", "x"}},
        SortCase{"blanks first, the numbers still numbers", {"10", "", "9"}, 0, {"", "9", "10"}}));

// A sorted list places each added item in order and re-sorts when a sub-item changes. After the
// first item changes from "1" to "9" it moves to the end, and Index follows the new position.
TEST_F(ListFixture, SortedListKeepsOrderAsItemsComeAndChange) {
  lv.SetSortKey(1);
  lv.SetSorted(true);
  Fill({"3", "1"});
  EXPECT_EQ(Order(), QStringList({"1", "3"}));
  lv.ListItems().Add(0, "", "c2").SetSubItems(1, "2");
  EXPECT_EQ(Order(), QStringList({"1", "2", "3"}));
  lv.ListItems().Item(1).SetSubItems(1, "9");
  EXPECT_EQ(Order(), QStringList({"2", "3", "9"}));
  EXPECT_EQ(lv.ListItems().Item(3).Index(), 3);
}

// With two columns, only sub-item 1 exists, so 0, 2 and -1 raise 380, and an unset sub-item reads
// "". Items can be found by key, and adding a duplicate key raises.
TEST_F(ListFixture, SubItemsBeyondTheColumnsRaise380) {
  auto& it = lv.ListItems().Add(0, "k", "text");
  EXPECT_EQ(it.SubItems(1), "");
  for (int k : {0, 2, -1}) {
    try {
      it.SetSubItems(k, "x");
      ADD_FAILURE() << k;
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.Number(), 380) << k;
    }
  }
  EXPECT_EQ(lv.ListItems().Item("k").Text(), "text");
  EXPECT_THROW(lv.ListItems().Add(0, "k", "dup"), rt::Error);
}

// Checking by code raises no ItemCheck. The operator's click selects b and raises ItemClick. Space
// then toggles the selected item, so b goes from checked to 0, and OperatorCheckItem toggles a to
// 1. Clearing the items drops the selection.
TEST_F(ListFixture, ItemCheckOnlyForTheOperatorAndSelection) {
  lv.SetCheckboxes(true);
  Fill({"a", "b"});
  QStringList log;
  lv.OnItemCheck = [&](ui::ListItem& i) {
    log << QString("ItemCheck %1 %2").arg(i.Text()).arg(i.Checked());
  };
  lv.OnItemClick = [&](ui::ListItem& i) { log << "ItemClick " + i.Text(); };
  EXPECT_EQ(lv.SelectedItem(), nullptr);
  ui::ListItem& b = lv.ListItems().Item(2);
  b.SetChecked(true);  // code: no event
  lv.OperatorClickItem(b);
  lv.OperatorKey(ui::Key::Space, 0, ' ');
  lv.OperatorCheckItem(lv.ListItems().Item(1));
  EXPECT_EQ(log, QStringList({"ItemClick cb", "ItemCheck cb 0", "ItemCheck ca 1"}));
  EXPECT_EQ(lv.SelectedItem(), &b);
  lv.ListItems().Clear();
  EXPECT_EQ(lv.SelectedItem(), nullptr);
}

// Left adds up the widths of the columns before it: 1000 + 1500 = 2500. OperatorClickColumn counts
// from 1, so 2 is "Valor".
TEST_F(ListFixture, ColumnHeadersLeftAndColumnClick) {
  lv.ColumnHeaders().Add(0, "", "Tercera", 700);
  EXPECT_EQ(lv.ColumnHeaders().Item(3).Left(), 2500);
  QString clicked;
  lv.OnColumnClick = [&](ui::ColumnHeader& h) { clicked = h.Text(); };
  lv.OperatorClickColumn(2);
  EXPECT_EQ(clicked, "Valor");
}

}  // namespace
