// The Qt host: modal shows, message boxes from the current host, the close box, and sizes in
// twips.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "platform/maker/globales.h"
#include "platform/maker/ventanaespera.h"
#include "platform/qt/maker_views.h"
#include "platform/runtime/app.h"
#include "qt_support.h"

namespace {

using qttest::Log;

class DialogForm : public ui::Form {
 public:
  explicit DialogForm(Log& log) : ui::Form("frmDialogo"), log_(log) {
    Move(0, 0, 4800, 3000);
    SetCaption("Aviso");
    ok = &Add<ui::CommandButton>("CmdAceptar");
    ok->SetCaption("&Aceptar");
    ok->Move(240, 240, 1200, 375);
    ok->OnClick = [this] {
      log_ << "CmdAceptar Click";
      answer = ui::MsgBox("¿Seguro?", ui::Mb::YesNo + ui::Mb::Question + ui::Mb::DefaultButton2);
      Hide();
    };
    OnLoad = [this] { log_ << "Load"; };
    OnUnload = [this](int& cancel) {
      log_ << "Unload";
      cancel = refuseUnload ? 1 : 0;
    };
  }
  ui::CommandButton* ok;
  int answer = 0;
  bool refuseUnload = false;

 private:
  Log& log_;
};

// The status window stays on top of everything: while a box waits for the operator it steps
// aside, and comes back when the box is answered.
TEST(Host, TheStatusWindowStepsAsideWhileABoxWaits) {
  qttest::HostScope hs;
  qtb::InstallMakerViews();
  maker::gVentanaEspera().Mostrar("Conectando Base de Datos");
  auto espera = [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "VentanaEspera") return w;
    return static_cast<QWidget*>(nullptr);
  };
  ASSERT_NE(espera(), nullptr);
  ASSERT_TRUE(espera()->isVisible());
  bool vistaDurante = true;
  qttest::OnNextModal([&](QWidget* box) {
    vistaDurante = espera()->isVisible();
    QTest::mouseClick(qttest::ButtonByText(box, "Aceptar"), Qt::LeftButton);
  });
  ui::MsgBox("Usuario o clave incorrectos", ui::Mb::OKOnly, "Atencion!");
  EXPECT_FALSE(vistaDurante);
  EXPECT_TRUE(espera()->isVisible());
  maker::gVentanaEspera().Cerrar();
  maker::LiberarGlobales();  // its window goes while the application lives
  maker::InstalarFabricaVistaEspera(nullptr);
}

TEST(Host, ModalShowReturnsWhenAHandlerHidesTheForm) {
  qttest::HostScope hs;
  Log log;
  DialogForm form(log);
  // The operator clicks Aceptar on the modal form, then "Sí" in the question it asks.
  qttest::OnNextModal([&](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), "Aviso");
    qttest::OnNextModal([](QWidget* box) {
      // One application title: the program's, as the boxes that name it give it.
      EXPECT_EQ(box->windowTitle(), rt::App::Title());
      EXPECT_EQ(rt::App::Title(), "Transferencia entre Posiciones");
      QTest::mouseClick(qttest::ButtonByText(box, "Sí"), Qt::LeftButton);
    });
    QTest::mouseClick(qttest::ButtonByText(w, "Aceptar"), Qt::LeftButton);
  });
  form.Show(1);
  EXPECT_EQ(log, Log({"Load", "CmdAceptar Click"}));
  EXPECT_EQ(form.answer, ui::Mb::Yes);
  EXPECT_FALSE(form.Visible());
  ASSERT_TRUE(hs.host().FindWindow(form));
  EXPECT_FALSE(hs.host().FindWindow(form)->isVisible());
  hs.host().Release(form);
}

TEST(Host, CloseBoxUnloadsUnlessCancelled) {
  qttest::HostScope hs;
  Log log;
  DialogForm form(log);
  form.refuseUnload = true;
  auto* w = hs.ShowActive(form);
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->close());  // Unload cancelled: the window stays
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(form.IsLoaded());
  form.refuseUnload = false;
  EXPECT_TRUE(w->close());
  EXPECT_FALSE(form.IsLoaded());
  EXPECT_EQ(log.count("Unload"), 2);
  EXPECT_FALSE(hs.host().FindWindow(form));  // released; a new show makes a fresh window
}

TEST(Host, ModalShowEndsOnUnloadFromTheCloseBox) {
  qttest::HostScope hs;
  Log log;
  DialogForm form(log);
  qttest::OnNextModal([](QWidget* w) { w->close(); });
  form.Show(1);
  EXPECT_FALSE(form.IsLoaded());
  EXPECT_EQ(log, Log({"Load", "Unload"}));
}

TEST(Host, FormGeometryAndTextSizesInTwips) {
  qttest::HostScope hs;
  Log log;
  DialogForm form(log);
  auto* w = hs.ShowActive(form);
  const double tpp = 1440.0 / QGuiApplication::primaryScreen()->logicalDotsPerInchX();
  // The client area is the outer size less the frame and the title bar.
  EXPECT_EQ(w->width(), qRound(form.ScaleWidth() / tpp));
  EXPECT_EQ(w->height(), qRound(form.ScaleHeight() / tpp));
  // The operator resizing the window: Resize, with the outer size in twips.
  int resized = 0;
  form.OnResize = [&] { ++resized; };
  w->resize(w->width() + 20, w->height() + 10);
  EXPECT_EQ(resized, 1);
  EXPECT_EQ(form.Width(), 4800 + qRound(20 * tpp));
  EXPECT_EQ(form.Height(), 3000 + qRound(10 * tpp));
  // Code resizing the form resizes the window.
  form.SetWidth(6000);
  EXPECT_EQ(w->width(), qRound(form.ScaleWidth() / tpp));
  EXPECT_EQ(w->WidgetOf(form.ok)->geometry(),
            QRect(qRound(240 / tpp), qRound(240 / tpp), qRound(1200 / tpp), qRound(375 / tpp)));
  form.ok->Move(480, 480, 1500, 375);
  EXPECT_EQ(w->WidgetOf(form.ok)->x(), qRound(480 / tpp));

  const ui::Font f;
  const int one = hs.host().TextWidth(" ", f);
  EXPECT_GT(one, 0);
  EXPECT_NEAR(hs.host().TextWidth(QString(10, ' '), f), 10 * one, 10 * tpp);
  EXPECT_EQ(hs.host().TextWidth("", f), 0);
  EXPECT_EQ(hs.host().ScreenWidth(),
            qRound(QGuiApplication::primaryScreen()->geometry().width() * tpp));
  EXPECT_EQ(form.TextWidth("abc"), hs.host().TextWidth("abc", form.Font()));
}

}  // namespace

namespace {

TEST(Host, AnErrorLeftUnhandledByAHandlerIsShownAndTheWindowGoesOn) {
  qttest::HostScope hs;
  Log log;
  DialogForm form(log);
  form.ok->OnClick = [] { rt::Raise(rt::kErrTypeMismatch); };
  auto* w = hs.ShowActive(form);
  QString shown;
  qttest::OnNextModal([&](QWidget* box) {
    shown = qobject_cast<QMessageBox*>(box)->text();
    QTest::keyClick(box, Qt::Key_Return);
  });
  QTest::mouseClick(w->WidgetOf(form.ok), Qt::LeftButton);
  EXPECT_TRUE(shown.startsWith("Se ha producido el error '13'")) << shown.toStdString();
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(form.IsLoaded());
}

// A control array element loaded and unloaded at run time gets and loses its widget.
TEST(Host, ControlArrayElementsLoadedAtRunTimeAreDrawn) {
  qttest::HostScope hs;
  Log log;
  DialogForm form(log);
  ui::ControlArray<ui::ComboBox> search(&form, "CmbSearch");
  search.Add(0).Move(120, 900, 1500, 315);
  auto* w = hs.ShowActive(form);
  ui::ComboBox& second = search.Load(1);
  QWidget* cw = w->WidgetOf(&second);
  ASSERT_TRUE(cw);
  EXPECT_EQ(cw->objectName(), "CmbSearch(1)");
  EXPECT_FALSE(cw->isVisible());  // loaded hidden, as a copy of element 0
  second.SetLeft(1800);
  second.SetVisible(true);
  EXPECT_TRUE(cw->isVisible());
  EXPECT_EQ(cw->width(), w->WidgetOf(search.Find(0))->width());
  QPointer<QWidget> gone(cw);
  search.Unload(1);
  EXPECT_EQ(w->WidgetOf(&second), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(gone.isNull());
}

}  // namespace
