// Grids, lists, trees and tab strips: operator actions on the real views reach the control
// objects with the original events; big lists bind without a widget per row.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QHeaderView>
#include <QListWidget>
#include <QPointer>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include "qt_support.h"

namespace {

using qttest::Log;

class ViewsForm : public ui::Form {
 public:
  explicit ViewsForm(Log& log) : ui::Form("frmViews"), log_(log) {
    Move(0, 0, 12000, 8000);
    grid = &Add<ui::FlexGrid>("MSFlexGrid1");
    grid->Move(120, 120, 5400, 2400);
    grid->SetRows(5);
    grid->SetCols(4);
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 4; ++c) grid->SetTextMatrix(r, c, QString("%1,%2").arg(r).arg(c));
    grid->OnLeaveCell = [this] {
      log_ << QString("LeaveCell %1,%2").arg(grid->Row()).arg(grid->Col());
    };
    grid->OnEnterCell = [this] {
      log_ << QString("EnterCell %1,%2").arg(grid->Row()).arg(grid->Col());
    };
    grid->OnClick = [this] { log_ << "grid Click"; };
    grid->OnKeyDown = [this](int& k, int) { log_ << QString("grid KeyDown %1").arg(k); };

    tree = &Add<ui::TreeView>("TreeView1");
    tree->Move(6000, 120, 5000, 2400);
    tree->SetCheckboxes(true);
    tree->OnNodeCheck = [this](ui::Node& n) { log_ << "NodeCheck " + n.Key(); };
    tree->OnNodeClick = [this](ui::Node& n) { log_ << "NodeClick " + n.Key(); };

    tabs = &Add<ui::TabStrip>("SSTab1");
    tabs->Move(120, 2700, 5400, 2000);
    tabs->AddTab(0, "a", "Origen");
    tabs->AddTab(0, "b", "Destino");
    tabs->AddTab(0, "c", "Lotes");
    tabs->OnTabClick = [this](int prev) {
      log_ << QString("Tab Click %1 -> %2").arg(prev).arg(tabs->CurrentTab());
    };
    onTab1 = &Add<ui::Label>("lblDestino");
    onTab1->SetContainer(tabs, 1);
    onTab1->Move(120, 600, 2000, 300);
    onTab1->SetCaption("Destino");
  }
  ui::FlexGrid* grid;
  ui::TreeView* tree;
  ui::TabStrip* tabs;
  ui::Label* onTab1;

 private:
  Log& log_;
};

QTableView* GridView(qtb::FormWindow* w, ui::Control* c) {
  return qobject_cast<QTableView*>(w->WidgetOf(c));
}

TEST(Grid, ClicksAndArrowsRaiseLeaveCellThenEnterCell) {
  qttest::HostScope hs;
  Log log;
  ViewsForm form(log);
  auto* w = hs.ShowActive(form);
  auto* view = GridView(w, form.grid);
  ASSERT_TRUE(view);
  // Row 0 is the heading, drawn as the header, with its own text.
  EXPECT_EQ(view->model()->headerData(0, Qt::Horizontal).toString(), "0,1");
  EXPECT_EQ(view->model()->index(0, 0).data().toString(), "1,1");

  log.clear();
  const QModelIndex target = view->model()->index(2, 1);  // grid cell (3, 2)
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(target).center());
  EXPECT_EQ(log, Log({"LeaveCell 1,1", "EnterCell 3,2", "grid Click"}));
  EXPECT_EQ(form.grid->Row(), 3);
  EXPECT_EQ(view->currentIndex(), target);

  log.clear();
  QTest::keyClick(view, Qt::Key_Up);
  EXPECT_EQ(log, Log({"grid KeyDown 38", "LeaveCell 3,2", "EnterCell 2,2"}));
  EXPECT_EQ(view->currentIndex(), view->model()->index(1, 1));

  // A change by code moves the view's current cell too, with the same events.
  log.clear();
  form.grid->SetRow(4);
  EXPECT_EQ(log, Log({"LeaveCell 2,2", "EnterCell 4,2"}));
  EXPECT_EQ(view->currentIndex(), view->model()->index(3, 1));

  // Text and colours by code reach the view; an unpainted cell shows the grid's colour.
  form.grid->SetCellBackColor(0x54FF);  // orange as BGR
  form.grid->SetTextMatrix(4, 2, "nuevo");
  EXPECT_EQ(view->model()->index(3, 1).data().toString(), "nuevo");
  EXPECT_EQ(view->model()->index(3, 1).data(Qt::BackgroundRole).value<QColor>(),
            QColor(255, 84, 0));
  EXPECT_NE(view->model()->index(2, 1).data(Qt::BackgroundRole).value<QColor>(),
            QColor(255, 84, 0));
  // Rows grow and shrink through the model.
  form.grid->SetRows(8);
  EXPECT_EQ(view->model()->rowCount(), 7);
  form.grid->RemoveItem(1);
  EXPECT_EQ(view->model()->rowCount(), 6);
  EXPECT_EQ(view->model()->index(0, 0).data().toString(), "2,1");
}

TEST(Tree, NodeCheckOnlyForTheOperatorsClicks) {
  qttest::HostScope hs;
  Log log;
  ViewsForm form(log);
  form.tree->Nodes().Add("", ui::tvwLast, "A", "Almacén");
  form.tree->Nodes().Add("A", ui::tvwChild, "A1", "Nivel 1");
  form.tree->Nodes().Item("A").SetExpanded(true);
  auto* w = hs.ShowActive(form);
  auto* view = qobject_cast<QTreeView*>(w->WidgetOf(form.tree));
  ASSERT_TRUE(view);
  QCoreApplication::processEvents();
  const QModelIndex a = view->model()->index(0, 0);
  const QModelIndex a1 = view->model()->index(0, 0, a);
  ASSERT_TRUE(a1.isValid());
  EXPECT_TRUE(view->isExpanded(a));
  EXPECT_EQ(a1.data().toString(), "Nivel 1");

  // By code: the box shows it, no NodeCheck.
  log.clear();
  form.tree->Nodes().Item("A1").SetChecked(true);
  EXPECT_EQ(a1.data(Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_TRUE(log.isEmpty());

  // The operator's click on the box: NodeCheck once, and the node is unchecked.
  QRect r = view->visualRect(a1);
  QStyleOptionViewItem opt;
  opt.initFrom(view);
  opt.rect = r;
  opt.features |= QStyleOptionViewItem::HasCheckIndicator;
  const QRect box =
      view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, view);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
  EXPECT_EQ(log.count("NodeCheck A1"), 1);
  EXPECT_FALSE(form.tree->Nodes().Item("A1").Checked());
  EXPECT_EQ(a1.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);

  // A click on the text selects: NodeClick.
  log.clear();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(a).center());
  EXPECT_EQ(log, Log({"NodeClick A"}));
  EXPECT_EQ(form.tree->SelectedItem(), &form.tree->Nodes().Item("A"));
}

// A layout tree as narrow as the main window's (2895 twips), four levels under its root, with
// the original's default step between levels.
TEST(Tree, DeepLevelsStartInsideANarrowTreeAndShowTheirWholeTextAsTip) {
  qttest::HostScope hs;
  ui::Form form("frmArbol");
  form.Move(0, 0, 6000, 6000);
  auto& tree = form.Add<ui::TreeView>("TreeOrigen");
  tree.Move(120, 120, 2895, 5100);
  tree.SetLineStyle(1);
  const char* codes[] = {"AA", "AA001", "AA00101", "AA0010101"};
  tree.Nodes().Add("", ui::tvwLast, "A", "Definición de LayOut").SetExpanded(true);
  QString parent = "A";
  for (const char* code : codes) {
    const QString key = QStringLiteral("A") + code;
    tree.Nodes().Add(parent, ui::tvwChild, key, QString("%1 - Nivel de %1").arg(code));
    tree.Nodes().Item(key).SetExpanded(true);
    parent = key;
  }
  auto* w = hs.ShowActive(form);
  auto* view = qobject_cast<QTreeView*>(w->WidgetOf(&tree));
  ASSERT_TRUE(view);
  QCoreApplication::processEvents();
  QModelIndex node = view->model()->index(0, 0);
  for (const char* code : codes) {
    node = view->model()->index(0, 0, node);
    ASSERT_TRUE(node.isValid()) << code;
    // The code, the part of the text the operator picks by, is inside the visible area.
    const int codeEnd =
        view->visualRect(node).left() + 4 + view->fontMetrics().horizontalAdvance(code);
    EXPECT_LT(codeEnd, view->viewport()->width()) << code;
    EXPECT_EQ(node.data(Qt::ToolTipRole).toString(), node.data().toString()) << code;
  }
  EXPECT_GE(view->indentation(), 8);
  EXPECT_LE(view->indentation(), 20);
}

// Two grids with a fixed row and a fixed column, as the detail of a document: one filled row by
// row, the other the same way with Redraw off. The second's view is told once (one reset of its
// model, no row or cell signal) and draws the same grid.
TEST(Grid, AGridFilledWithRedrawOffIsDrawnOnceAndTheSame) {
  qttest::HostScope hs;
  ui::Form form("frmDetalle");
  form.Move(0, 0, 12000, 6000);
  ui::FlexGrid* grids[2] = {&form.Add<ui::FlexGrid>("uno"), &form.Add<ui::FlexGrid>("otro")};
  grids[0]->Move(120, 120, 5400, 4000);
  grids[1]->Move(6000, 120, 5400, 4000);
  auto* w = hs.ShowActive(form);
  QTableView* views[2] = {GridView(w, grids[0]), GridView(w, grids[1])};
  ASSERT_TRUE(views[0] && views[1]);
  int reset = 0, rowSignals = 0, cellSignals = 0;
  QAbstractItemModel* model = views[1]->model();
  QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++reset; });
  QObject::connect(model, &QAbstractItemModel::rowsInserted, [&] { ++rowSignals; });
  QObject::connect(model, &QAbstractItemModel::rowsRemoved, [&] { ++rowSignals; });
  QObject::connect(model, &QAbstractItemModel::dataChanged, [&] { ++cellSignals; });

  auto llenar = [](ui::FlexGrid& g) {
    g.SetCols(3);
    g.SetColWidth(0, 1500);
    for (int c = 0; c < 3; ++c) g.SetTextMatrix(0, c, QString("Titulo%1").arg(c));
    for (int r = 1; r <= 300; ++r) {
      for (int c = 0; c < 3; ++c)
        g.SetTextMatrix(g.Rows() - 1, c, c == 2 ? QString::number(r * 1.5) : QString("A%1").arg(r));
      g.SetRows(g.Rows() + 1);
    }
    g.SetRows(g.Rows() - 1);
    g.SetRow(2);
    g.SetCellBackColor(ui::Rgb(255, 255, 0));
  };
  llenar(*grids[0]);
  {
    ui::RedrawOff pausa(*grids[1]);
    llenar(*grids[1]);
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(reset, 1);
  EXPECT_EQ(rowSignals, 0);
  EXPECT_EQ(cellSignals, 0);

  QAbstractItemModel* a = views[0]->model();
  QAbstractItemModel* b = views[1]->model();
  ASSERT_EQ(b->rowCount(), a->rowCount());
  ASSERT_EQ(b->columnCount(), a->columnCount());
  EXPECT_EQ(a->rowCount(), 300);
  for (int r = 0; r < a->rowCount(); ++r) {
    EXPECT_EQ(b->headerData(r, Qt::Vertical), a->headerData(r, Qt::Vertical)) << r;
    for (int c = 0; c < a->columnCount(); ++c)
      for (int role : {int(Qt::DisplayRole), int(Qt::BackgroundRole), int(Qt::ForegroundRole),
                       int(Qt::TextAlignmentRole)})
        EXPECT_EQ(b->index(r, c).data(role), a->index(r, c).data(role)) << r << "," << c;
  }
  for (int c = 0; c < a->columnCount(); ++c)
    EXPECT_EQ(b->headerData(c, Qt::Horizontal), a->headerData(c, Qt::Horizontal)) << c;
  EXPECT_EQ(views[1]->currentIndex(), b->index(1, 0));
  EXPECT_EQ(views[0]->currentIndex(), a->index(1, 0));
  EXPECT_EQ(views[1]->verticalHeader()->width(), views[0]->verticalHeader()->width());
  // Drawn alike, once neither has the focus frame of the first.
  if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(views[1]->grab().toImage(), views[0]->grab().toImage());
}

// With one fixed row and one fixed column, the fixed cell (0, 0) is the view's corner.
TEST(Grid, CornerCellShowsItsText) {
  qttest::HostScope hs;
  Log log;
  ViewsForm form(log);
  form.grid->SetColWidth(0, 1500);
  auto* w = hs.ShowActive(form);
  auto* view = GridView(w, form.grid);
  ASSERT_TRUE(view);
  auto* corner = view->findChild<QAbstractButton*>();
  ASSERT_TRUE(corner && corner->isVisible());
  auto picture = [&] {
    QCoreApplication::processEvents();
    return corner->grab().toImage();
  };
  form.grid->SetTextMatrix(0, 0, "");
  const QImage blank = picture();
  form.grid->SetTextMatrix(0, 0, "IdArticulo");
  EXPECT_NE(picture(), blank);
  form.grid->SetTextMatrix(0, 0, "");
  EXPECT_EQ(picture(), blank);
}

// Forms size a column for its heading and a letter more (the proposal grid's "CapacidadX"): the
// heading, drawn inside its section's margins, is whole in it, and so is a cell of that text.
TEST(Grid, AHeadingFitsAColumnSizedForItAndOneLetterMore) {
  qttest::HostScope hs;
  Log log;
  ViewsForm form(log);
  auto* w = hs.ShowActive(form);
  auto* view = GridView(w, form.grid);
  ASSERT_TRUE(view);
  QHeaderView* header = view->horizontalHeader();
  const int margenTitulo = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  const int margenCelda =
      view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  for (const QString titulo : {"Capacidad", "Disponible", "Descripcion", "U. Articulo"}) {
    form.grid->SetTextMatrix(0, 1, titulo);
    form.grid->SetColWidth(1, form.TextWidth(titulo + "X"));
    QCoreApplication::processEvents();
    EXPECT_LE(header->fontMetrics().horizontalAdvance(titulo) + 2 * margenTitulo,
              view->columnWidth(0))
        << titulo.toStdString();
    EXPECT_LE(view->fontMetrics().horizontalAdvance(titulo) + 2 * margenCelda, view->columnWidth(0))
        << titulo.toStdString();
  }
}

TEST(Tabs, DisabledCurrentTabStaysAndClickOnlyOnRealChange) {
  qttest::HostScope hs;
  Log log;
  ViewsForm form(log);
  auto* w = hs.ShowActive(form);
  QTabBar* bar = w->WidgetOf(form.tabs)->findChild<QTabBar*>();
  ASSERT_TRUE(bar);
  ASSERT_EQ(bar->count(), 3);
  QWidget* label = w->WidgetOf(form.onTab1);
  EXPECT_FALSE(label->isVisible());  // its tab is not current

  log.clear();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
  EXPECT_EQ(log, Log({"Tab Click 0 -> 1"}));
  EXPECT_TRUE(label->isVisible());
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());  // already current
  EXPECT_EQ(log.size(), 1);

  // Disabling the current tab keeps it current, in the model and on screen.
  form.tabs->SetTabEnabled(1, false);
  EXPECT_EQ(form.tabs->CurrentTab(), 1);
  EXPECT_EQ(bar->currentIndex(), 1);
  // A disabled tab cannot be clicked.
  form.tabs->SetTabEnabled(2, false);
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
  EXPECT_EQ(form.tabs->CurrentTab(), 1);
  EXPECT_EQ(bar->currentIndex(), 1);
  EXPECT_EQ(log.size(), 1);
  // Code may go to a disabled tab, with Click.
  form.tabs->SetCurrentTab(2);
  EXPECT_EQ(log.last(), "Tab Click 1 -> 2");
  EXPECT_EQ(bar->currentIndex(), 2);
  EXPECT_FALSE(label->isVisible());
}

// A form with one big list and one big grid.
class BigForm : public ui::Form {
 public:
  BigForm() : ui::Form("frmBig") {
    Move(0, 0, 12000, 8000);
    list = &Add<ui::ListView>("ListView1");
    list->Move(120, 120, 5600, 6000);
    list->SetCheckboxes(true);
    list->ColumnHeaders().Add(0, "", "Código", 1500);
    list->ColumnHeaders().Add(0, "", "Descripción", 3000);
    grid = &Add<ui::FlexGrid>("MSFlexGrid1");
    grid->Move(6000, 120, 5600, 6000);
  }
  ui::ListView* list;
  ui::FlexGrid* grid;
};

TEST(BigLists, HundredThousandRowsBindWithoutWidgetsPerRow) {
  qttest::HostScope hs;
  BigForm form;
  auto* w = hs.ShowActive(form);
  const int widgetsBefore = int(w->findChildren<QWidget*>().size());
  constexpr int kRows = 100000;
  for (int i = 1; i <= kRows; ++i) {
    auto& it = form.list->ListItems().Add(0, "", QString::number(i));
    it.SetSubItems(1, QString("Artículo %1").arg(i));
  }
  form.grid->SetCols(3);
  form.grid->SetRows(kRows + 1);
  for (int r = 1; r <= kRows; r += 997) form.grid->SetTextMatrix(r, 1, QString::number(r));
  form.list->SetSelectedItem(&form.list->ListItems().Item(kRows));
  QCoreApplication::processEvents();

  auto* listView = qobject_cast<QTreeView*>(w->WidgetOf(form.list));
  auto* gridView = qobject_cast<QTableView*>(w->WidgetOf(form.grid));
  ASSERT_TRUE(listView && gridView);
  EXPECT_EQ(listView->model()->rowCount(), kRows);
  EXPECT_EQ(gridView->model()->rowCount(), kRows);
  EXPECT_EQ(listView->model()->index(kRows - 1, 1).data().toString(), "Artículo 100000");
  EXPECT_EQ(listView->currentIndex().row(), kRows - 1);
  EXPECT_EQ(gridView->model()->index(998 - 1, 0).data().toString(), "998");
  // The same widgets as before the rows came: views, headers, scroll bars.
  EXPECT_EQ(int(w->findChildren<QWidget*>().size()), widgetsBefore);
  EXPECT_LT(widgetsBefore, 40);
}

TEST(BigLists, ListViewClicksChecksAndColumns) {
  qttest::HostScope hs;
  Log log;
  BigForm form;
  for (int i = 1; i <= 3; ++i) form.list->ListItems().Add(0, "", QString("item %1").arg(i));
  form.list->OnItemClick = [&](ui::ListItem& it) { log << "ItemClick " + it.Text(); };
  form.list->OnItemCheck = [&](ui::ListItem& it) { log << "ItemCheck " + it.Text(); };
  form.list->OnColumnClick = [&](ui::ColumnHeader& h) { log << "ColumnClick " + h.Text(); };
  auto* w = hs.ShowActive(form);
  auto* view = qobject_cast<QTreeView*>(w->WidgetOf(form.list));
  QCoreApplication::processEvents();
  const QModelIndex second = view->model()->index(1, 0);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(second).center());
  EXPECT_EQ(log, Log({"ItemClick item 2"}));
  EXPECT_EQ(form.list->SelectedItem(), &form.list->ListItems().Item(2));
  // Space toggles the selected row's check: ItemCheck, once.
  log.clear();
  QTest::keyClick(view, Qt::Key_Space);
  EXPECT_EQ(log, Log({"ItemCheck item 2"}));
  EXPECT_TRUE(form.list->ListItems().Item(2).Checked());
  EXPECT_EQ(second.data(Qt::CheckStateRole).toInt(), Qt::Checked);
  // A header click.
  log.clear();
  auto* header = view->header();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
  EXPECT_EQ(log, Log({"ColumnClick Descripción"}));
}

}  // namespace

namespace {

TEST(ListBox, ClicksAndArrowsSelectThroughTheControl) {
  qttest::HostScope hs;
  Log log;
  ui::Form form("frmAcceso");
  form.Move(0, 0, 6000, 4000);
  auto& bases = form.Add<ui::ListBox>("lstBases");
  bases.Move(120, 120, 3000, 1500);
  for (const char* s : {"CENTRAL", "NORTE", "SUR"}) bases.AddItem(s);
  bases.OnClick = [&] { log << "Click " + bases.Text(); };
  bases.OnDblClick = [&] { log << "DblClick " + bases.Text(); };
  bases.OnKeyDown = [&](int& k, int) {
    log << QString("KeyDown %1 at %2").arg(k).arg(bases.ListIndex());
  };
  auto* w = hs.ShowActive(form);
  auto* list = qobject_cast<QListWidget*>(w->WidgetOf(&bases));
  ASSERT_TRUE(list);
  const QPoint second = list->visualItemRect(list->item(1)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
  EXPECT_EQ(log, Log({"Click NORTE"}));
  EXPECT_EQ(list->currentRow(), 1);
  log.clear();
  // KeyDown is raised before the selection moves.
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(log, Log({"KeyDown 40 at 1", "Click SUR"}));
  EXPECT_EQ(list->currentRow(), 2);
  // Typing a letter does not move the selection behind the control's back.
  QTest::keyClick(list, Qt::Key_C);
  EXPECT_EQ(list->currentRow(), bases.ListIndex());
  log.clear();
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second);
  EXPECT_TRUE(log.contains("DblClick NORTE"));
  // Code sets ListIndex: Click, and the widget follows.
  log.clear();
  bases.SetListIndex(0);
  EXPECT_EQ(log, Log({"Click CENTRAL"}));
  EXPECT_EQ(list->currentRow(), 0);
}

}  // namespace

namespace {

// A list or tree refilled just before its form goes (a lookup accepted from its own click)
// leaves a deferred refresh behind; the event loop may turn before the window is deleted, and
// the refresh must then read nothing of the dead controls.
TEST(BigLists, RefreshPendingWhenTheFormGoesIsDropped) {
  qttest::HostScope hs;
  auto form = std::make_unique<ui::Form>("frmBusqueda");
  form->Move(0, 0, 8000, 6000);
  auto& list = form->Add<ui::ListView>("ListView1");
  list.Move(120, 120, 3600, 4000);
  list.ColumnHeaders().Add(0, "", "Descripcion", 3000);
  auto& tree = form->Add<ui::TreeView>("TreeView1");
  tree.Move(4000, 120, 3600, 4000);
  QPointer<qtb::FormWindow> w = hs.ShowActive(*form);
  QCoreApplication::processEvents();
  list.ListItems().Add(0, "", "Arroz largo fino 1 kg");
  list.ColumnHeaders().Add(0, "", "IdArticulo", 1500);
  tree.Nodes().Add("", ui::tvwLast, "A", "Calle A");
  form.reset();
  QCoreApplication::processEvents();  // the refresh timers fire; the window is still there
  EXPECT_TRUE(w);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(w);
}

}  // namespace
