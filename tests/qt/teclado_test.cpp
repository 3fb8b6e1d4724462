// The keyboard road on the real widgets: the proposal grid keyed with Enter, the focus frame a
// keyboard user sees, a click on a tab, numbers of a comma-decimal workstation, a click into the
// login's user box, and where the status window opens.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include "app/frmacceso.h"
#include "layout/apoyo.h"
#include "layout/frmposicionentradas.h"
#include "platform/maker/globales.h"
#include "platform/maker/ventanaespera.h"
#include "platform/qt/icons.h"
#include "platform/qt/maker_views.h"
#include "platform/runtime/locale.h"
#include "qt_support.h"

namespace {

QWidget* Foco() {
  return QApplication::focusWidget();
}

// A key on whatever widget has the focus, as the operator types it.
void Tecla(Qt::Key k, const QString& texto = {}) {
  ASSERT_NE(Foco(), nullptr);
  QTest::keyClick(Foco(), k, Qt::NoModifier);
  (void)texto;
}
void Escribir(const QString& texto) {
  for (QChar ch : texto) {
    ASSERT_NE(Foco(), nullptr);
    QTest::keyClick(Foco(), ch.toLatin1());
  }
}

class GrillaTeclado : public SesionDeposito {
 protected:
  void SetUp() override {
    SesionDeposito::SetUp();
    if (HasFatalFailure()) return;
    Articulo("1001", "UN");
    for (int i = 1; i <= 3; ++i)
      Posicion(QStringLiteral("K%1").arg(i), i, "UN", 100, {.articulo = Codigo25("1001")});
    dlg.eIdDeposito = "1";
    dlg.eIdArticulo = "1001";
    dlg.eUnidadArticulo = "UN";
    dlg.eCantidadPedida = 10;
    dlg.ePermiteModificarCantidadesParaAbajo = true;
  }
  frmPosicionEntradas dlg;
};

// Enter after a value commits it and stands on the next row's Cantidad, ready for the next
// digits, on the grid; Down commits and goes down too.
TEST_F(GrillaTeclado, EnterCommitsAndMovesToTheNextRowsCantidad) {
  qttest::HostScope hs;
  bool visto = false;
  qttest::OnNextModal([&](QWidget* w) {
    visto = true;
    QApplication::setActiveWindow(w);
    (void)QTest::qWaitForWindowActive(w);
    qtb::FormWindow* fw = hs.host().FindWindow(dlg);
    ASSERT_TRUE(fw);
    auto* grilla = qobject_cast<QTableView*>(fw->WidgetOf(&dlg.MSFlexGrid1));
    ASSERT_EQ(Foco(), grilla);  // the dialog opens on the grid
    EXPECT_TRUE(grilla->currentIndex().isValid());
    Escribir("4");
    Tecla(Qt::Key_Return);
    EXPECT_EQ(dlg.MSFlexGrid1.TextMatrix(1, 7), "4");
    EXPECT_EQ(dlg.MSFlexGrid1.Row(), 2);
    EXPECT_EQ(dlg.MSFlexGrid1.Col(), 7);
    EXPECT_EQ(Foco(), grilla) << (Foco() ? Foco()->objectName().toStdString() : "");
    Escribir("6");
    Tecla(Qt::Key_Down);
    EXPECT_EQ(dlg.MSFlexGrid1.TextMatrix(2, 7), "6");
    EXPECT_EQ(dlg.MSFlexGrid1.Row(), 3);
    EXPECT_EQ(Foco(), grilla) << (Foco() ? Foco()->objectName().toStdString() : "");
    EXPECT_TRUE(dlg.Visible());
    Tecla(Qt::Key_F2);
  });
  dlg.exec();
  EXPECT_TRUE(visto);
  EXPECT_FALSE(dlg.Visible());
  EXPECT_EQ(dlg.Posiciones, "|K1|K2|");
  EXPECT_EQ(dlg.Cantidades, "|4|6|");
}

// A form with a combo first in the tab order, a box on the first tab of a strip and a button.
class FormaFoco : public ui::Form {
 public:
  FormaFoco() : ui::Form("frmFoco") {
    Move(0, 0, 7200, 4800);
    combo = &Add<ui::ComboBox>("CmbLista");
    combo->Move(120, 120, 2400, 315);
    combo->AddItem("TRP - Transferencia entre Posiciones ");
    combo->SetTabIndex(0);
    strip = &Add<ui::TabStrip>("SSTab1");
    strip->Move(120, 600, 6600, 3000);
    strip->SetTabIndex(1);
    strip->AddTab(0, {}, "Por Articulo");
    strip->AddTab(0, {}, "Ver Detalles");
    caja = &Add<ui::TextBox>("TxtFields");
    caja->SetContainer(strip, 0);
    caja->Move(240, 600, 1800, 300);
    caja->SetTabIndex(2);
    boton = &Add<ui::CommandButton>("CMDVerLotes");
    boton->SetCaption("Ver &Lotes >");
    boton->SetContainer(strip, 0);
    boton->Move(2400, 600, 1500, 375);
    boton->SetTabIndex(3);
  }
  ui::ComboBox* combo;
  ui::TabStrip* strip;
  ui::TextBox* caja;
  ui::CommandButton* boton;
};

TEST(Teclado, AClickOnATabLeavesTheFocusOnTheStrip) {
  qttest::HostScope hs;
  FormaFoco f;
  qtb::FormWindow* w = hs.ShowActive(f);
  ASSERT_TRUE(w);
  f.caja->SetFocus();
  auto* bar = w->WidgetOf(f.strip)->findChild<QTabBar*>();
  ASSERT_TRUE(bar);
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
  QCoreApplication::processEvents();
  EXPECT_EQ(f.strip->CurrentTab(), 1);
  EXPECT_EQ(f.ActiveControl(), f.strip);
  EXPECT_EQ(Foco(), bar);
}

// Whatever moved the focus (a click, the program), the style is told to draw its frame.
TEST(Teclado, TheFocusFrameShowsAfterAClickAndAMoveByTheProgram) {
  qttest::HostScope hs;
  FormaFoco f;
  qtb::FormWindow* w = hs.ShowActive(f);
  ASSERT_TRUE(w);
  auto* edit = qobject_cast<QLineEdit*>(w->WidgetOf(f.caja));
  QTest::mouseClick(edit, Qt::LeftButton);
  f.boton->SetFocus();
  auto* b = qobject_cast<QPushButton*>(w->WidgetOf(f.boton));
  ASSERT_EQ(Foco(), b);
  QStyleOptionButton opt;
  opt.initFrom(b);
  EXPECT_TRUE(opt.state & QStyle::State_HasFocus);
  EXPECT_TRUE(opt.state & QStyle::State_KeyboardFocusChange);
}

// On a comma-decimal workstation "12,5" is a number: right-aligned like "40"; text stays left.
TEST(Teclado, NumbersOfTheWorkstationAlignAsNumbers) {
  rt::ScopedLocale coma(rt::Locale::Comma());
  qttest::HostScope hs;
  ui::Form f("frmGrilla");
  f.Move(0, 0, 6000, 3000);
  ui::FlexGrid& g = f.Add<ui::FlexGrid>("GridPosicionDestino");
  g.Move(120, 120, 5000, 2000);
  g.SetCols(3);
  g.SetRows(4);
  g.SetFixedCols(0);
  const char* celdas[] = {"12,5", "9,5833", "40", "B01"};
  for (int r = 0; r < 3; ++r) g.SetTextMatrix(r + 1, 2, celdas[r]);
  g.SetTextMatrix(1, 0, celdas[3]);
  qtb::FormWindow* w = hs.ShowActive(f);
  auto* view = qobject_cast<QTableView*>(w->WidgetOf(&g));
  ASSERT_TRUE(view);
  auto alin = [&](int r, int c) {
    return Qt::Alignment(view->model()->index(r - 1, c).data(Qt::TextAlignmentRole).toInt()) &
           Qt::AlignHorizontal_Mask;
  };
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(alin(r, 2), Qt::AlignRight) << celdas[r - 1];
  EXPECT_EQ(alin(1, 0), Qt::AlignLeft);
}

// The login dialog shown, loaded with no registered entry: every box shows its hint.
class Acceso : public testing::Test {
 protected:
  void SetUp() override {
    f.Load();
    w = hs.ShowActive(f);
    ASSERT_TRUE(w);
  }
  void TearDown() override { f.Hide(); }
  qttest::HostScope hs;
  FrmAcceso f;
  qtb::FormWindow* w = nullptr;
};

// A click into "Usuario" keeps its hint selected, so that typing replaces it.
TEST_F(Acceso, AClickIntoTheUserBoxKeepsTheHintSelected) {
  f.txtDbName.SetFocus();
  auto* edit = qobject_cast<QLineEdit*>(w->WidgetOf(&f.txtUserId));
  ASSERT_TRUE(edit);
  QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
  EXPECT_EQ(Foco(), edit);
  EXPECT_EQ(edit->selectedText(), "Ingrese el usuario");
  QTest::keyClicks(edit, "ana");
  EXPECT_EQ(f.txtUserId.Text(), "ana");
}

// Typed by keyboard alone, Enter from box to box: each box's hint is replaced by what is typed,
// also in a box the focus enters a second time.
TEST_F(Acceso, TypedWithEnterEveryHintIsReplaced) {
  f.txtUserId.SetFocus();
  Escribir("operador");
  Tecla(Qt::Key_Return);
  Escribir("demo");
  Tecla(Qt::Key_Return);
  ASSERT_EQ(Foco(), w->WidgetOf(&f.txtDbName));
  QTest::mouseClick(w->WidgetOf(&f.txtUserPassword), Qt::LeftButton);
  ASSERT_EQ(Foco(), w->WidgetOf(&f.txtUserPassword));
  Tecla(Qt::Key_Return);
  ASSERT_EQ(Foco(), w->WidgetOf(&f.txtDbName));
  Escribir("QUARNEL_DEMO");
  Tecla(Qt::Key_Return);
  Escribir("local");
  Tecla(Qt::Key_Return);
  EXPECT_EQ(f.txtUserId.Text(), "operador");
  EXPECT_EQ(f.txtUserPassword.Text(), "demo");
  EXPECT_EQ(f.txtDbName.Text(), "QUARNEL_DEMO");
  EXPECT_EQ(f.txtServidor.Text(), "local");
  EXPECT_EQ(Foco(), w->WidgetOf(&f.bcAceptar));
}

// The status window opens centred over the window it belongs to.
TEST(Teclado, TheStatusWindowOpensCentredOverItsWindow) {
  qttest::HostScope hs;
  qtb::InstallMakerViews();
  FormaFoco f;
  qtb::FormWindow* w = hs.ShowActive(f);
  ASSERT_TRUE(w);
  w->move(40, 30);
  QCoreApplication::processEvents();
  maker::gVentanaEspera().Mostrar("Obteniendo Articulos....");
  QWidget* espera = nullptr;
  for (QWidget* t : QApplication::topLevelWidgets())
    if (t->objectName() == "VentanaEspera") espera = t;
  ASSERT_TRUE(espera && espera->isVisible());
  const QPoint d = espera->frameGeometry().center() - w->frameGeometry().center();
  EXPECT_LE(d.manhattanLength(), 4) << d.x() << "," << d.y();
  maker::gVentanaEspera().Cerrar();
  maker::LiberarGlobales();
  maker::InstalarFabricaVistaEspera(nullptr);
}

// The proposal's colour legend has a picture to click.
TEST(Teclado, TheColourLegendHasAPicture) {
  qttest::App();
  frmPosicionEntradas dlg;
  EXPECT_FALSE(qtb::PicturePixmap(dlg.ImgHelp.GetPicture(), 16).isNull());
}

}  // namespace
