// The command toolbar and the skin.
#include <gtest/gtest.h>

#include <QDir>

#include "platform/maker/barkon.h"
#include "platform/maker/skin.h"
#include "platform/runtime/app.h"
#include "platform/ui/ui.h"
#include "support/host_prueba.h"
#include "testutil.h"

namespace {

// Test form holding a text box and the bar; words records, in order, every word the bar's click
// handler receives.
struct MainForm : ui::Form {
  ui::TextBox& Txt = Add<ui::TextBox>("Txt");
  maker::Barkon& Barkon1 = Add<maker::Barkon>("Barkon1");
  QStringList words;
  MainForm() : ui::Form("frmQUARNEL_TRANSFERENCIAS") {
    Barkon1.OnClick = [this](QString& w) { words << w; };
  }
};

}  // namespace

TEST(Barkon, ButtonsSendTheirWordAndTheSwitchesFollowOneTable) {
  MainForm f;
  const char* all[] = {"NUEVO", "GRABAR", "BORRAR", "CONSULTAR", "REPORTE", "CANCELAR", "CERRAR"};
  // Each of the seven words pressed once reaches OnClick in the same order.
  for (const char* w : all) f.Barkon1.OperatorPress(w);
  EXPECT_EQ(f.words, (QStringList{"NUEVO", "GRABAR", "BORRAR", "CONSULTAR", "REPORTE", "CANCELAR",
                                  "CERRAR"}));

  // The main window's new-document state: A, F, G, H on; B, C, D off.
  f.Barkon1.SetBotonH(true);
  // The switches are set one at a time; with B and C off, GRABAR and BORRAR are disabled and the
  // other five words stay enabled.
  f.Barkon1.SetBotonG(true);
  f.Barkon1.SetBotonB(false);
  f.Barkon1.SetBotonC(false);
  f.Barkon1.SetBotonA(true);
  f.Barkon1.SetBotonD(false);
  f.Barkon1.SetBotonF(true);
  EXPECT_FALSE(f.Barkon1.BotonHabilitado("BORRAR"));
  // The lower-case word shows the button lookup ignores case.
  EXPECT_FALSE(f.Barkon1.BotonHabilitado("grabar"));
  for (const char* w : {"NUEVO", "CONSULTAR", "REPORTE", "CANCELAR", "CERRAR"})
    EXPECT_TRUE(f.Barkon1.BotonHabilitado(w)) << w;
  f.words.clear();
  // A press on a disabled button sends nothing, so only REPORTE is recorded.
  f.Barkon1.OperatorPress("BORRAR");
  f.Barkon1.OperatorPress("REPORTE");
  EXPECT_EQ(f.words, QStringList{"REPORTE"});
  // A stored document shown: BORRAR comes back.
  f.Barkon1.SetBotonC(true);
  EXPECT_TRUE(f.Barkon1.BotonC());
  EXPECT_TRUE(f.Barkon1.BotonHabilitado("BORRAR"));

  // Every switch governs at most one button and no button has two switches.
  QString letters;
  // Walks the button table: each non-zero switch letter must appear once and never be E.
  for (const auto& b : maker::BotonesBarkon())
    if (b.interruptor) {
      EXPECT_FALSE(letters.contains(QChar(b.interruptor))) << b.palabra;
      EXPECT_NE(b.interruptor, 'E');
      letters += QChar(b.interruptor);
    }
}

TEST(Barkon, ShortcutKeysRaiseTheCommandAndAreConsumed) {
  MainForm f;
  struct Case {
    int key;
    const char* word;  // nullptr: not a shortcut
  } cases[] = {
      {ui::Key::F2, "NUEVO"},     {ui::Key::F3, "BORRAR"},    {ui::Key::F5, "GRABAR"},
      {ui::Key::F6, "CONSULTAR"}, {ui::Key::F7, "REPORTE"},   {ui::Key::F8, "CANCELAR"},
      {ui::Key::F4, nullptr},     {ui::Key::Return, nullptr}, {'A', nullptr},
      {ui::Key::Escape, nullptr},
  };
  for (const auto& c : cases) {
    f.words.clear();
    int key = c.key;
    // ProcesarTecla takes the key by reference and sets it to 0 when it raises a command, telling
    // the caller the key was consumed; any other key comes back unchanged.
    f.Barkon1.ProcesarTecla(key);
    if (c.word) {
      EXPECT_EQ(f.words, QStringList{c.word}) << c.key;
      EXPECT_EQ(key, 0) << c.key;
    } else {
      EXPECT_TRUE(f.words.isEmpty()) << c.key;
      EXPECT_EQ(key, c.key);
    }
  }
  // Each button's tool tip names the key that presses it.
  for (const auto& b : maker::BotonesBarkon()) {
    const QString tip = f.Barkon1.Boton(b.palabra)->ToolTipText();
    // Buttons with no key have an empty tool tip.
    if (!b.tecla) {
      EXPECT_TRUE(tip.isEmpty()) << b.palabra;
      continue;
    }
    const QString prefix = QString("%1 (F").arg(b.leyenda);
    ASSERT_TRUE(tip.startsWith(prefix) && tip.endsWith(')')) << tip.toStdString();
    // The tip ends "(F<n>)", and n is turned back into a key code: for "(F7)", F1 - 1 + 7 gives F1
    // + 6, the F7 code if the F keys are consecutive.
    int key = ui::Key::F1 - 1 + tip.mid(prefix.size()).chopped(1).toInt();
    f.words.clear();
    f.Barkon1.ProcesarTecla(key);
    EXPECT_EQ(f.words, QStringList{b.palabra}) << tip.toStdString();
  }
  // A switched-off button's key does nothing and reaches the box.
  f.Barkon1.SetBotonC(false);
  f.words.clear();
  int key = ui::Key::F3;
  // With switch C off, F3 is left as it was so it can go on to the focused box.
  f.Barkon1.ProcesarTecla(key);
  EXPECT_EQ(key, ui::Key::F3);
  EXPECT_TRUE(f.words.isEmpty());
}

TEST(Barkon, ClicksLeaveTheFocusAloneAndTheBarIsAnOrdinaryContainer) {
  tf_test::HostPrueba host;
  ui::ScopedHost scope(host);
  MainForm f;
  int lost = 0;
  f.Txt.OnLostFocus = [&] { ++lost; };
  f.Show();
  f.Txt.SetFocus();
  // A click on a bar button does not take the focus: the text box keeps it and its OnLostFocus
  // never fires.
  f.Barkon1.Boton("CONSULTAR")->OperatorClick();
  EXPECT_EQ(f.words, QStringList{"CONSULTAR"});
  EXPECT_TRUE(f.Txt.HasFocus());
  EXPECT_EQ(lost, 0);
  // The tab order never stops on the bar or its buttons.
  EXPECT_EQ(f.TabOrder(), std::vector<ui::Control*>{&f.Txt});
  for (const auto& b : maker::BotonesBarkon())
    EXPECT_EQ(f.Barkon1.Boton(b.palabra)->Container(), &f.Barkon1);

  // Bar style 1 gives the buttons border 0, and style 0 gives border 1.
  f.Barkon1.SetStyleBar(1);
  EXPECT_EQ(f.Barkon1.Boton("NUEVO")->BorderStyle(), 0);
  f.Barkon1.SetStyleBar(0);
  EXPECT_EQ(f.Barkon1.Boton("NUEVO")->BorderStyle(), 1);
  f.Barkon1.SetWidth(12000);
  EXPECT_EQ(f.Barkon1.Width(), 12000);
  // A hidden bar sends nothing.
  f.Barkon1.SetVisible(false);
  f.words.clear();
  int key = ui::Key::F2;
  f.Barkon1.ProcesarTecla(key);
  // The hidden bar ignores F2 even though that button is enabled.
  EXPECT_TRUE(f.words.isEmpty());
}

TEST(SkinFramework, ChoosesTheStyleSheetBesideTheSkinAndAppliesOnlyAnExistingOne) {
  testutil::TempHome home;
  QDir(home.path()).mkpath("Styles/iTunes");
  testutil::writeBytes(home.file("Styles/Office2007.qss"), "QWidget { color: navy; }");
  testutil::writeBytes(home.file("Styles/iTunes/Normalitunes.qss"), "QWidget { color: gray; }");
  QStringList applied;
  // The applier records each style sheet's text; it is uninstalled at the end because it refers to
  // this test's local list.
  maker::InstalarAplicadorEstilo([&](const QString& s) { applied << s; });
  ui::Form form("frmQUARNEL_TRANSFERENCIAS");

  const QString app = home.path() + "/";
  maker::SkinFramework skin;
  // A .cjstyles path maps to the .qss of the same name beside it, with backslashes turned into
  // slashes.
  EXPECT_TRUE(skin.LoadSkin(app + "Styles\\Office2007.cjstyles", ""));
  EXPECT_EQ(skin.RutaEstilo(), app + "Styles/Office2007.qss");
  EXPECT_TRUE(skin.ApplyWindow(form));
  skin.SetApplyOptions(skin.ApplyOptions() | 1);

  // For a folder, the .ini name picks the .qss of the same name inside that folder.
  EXPECT_TRUE(skin.LoadSkin(app + "Styles\\iTunes", "Normalitunes.ini"));
  EXPECT_EQ(skin.RutaEstilo(), app + "Styles/iTunes/Normalitunes.qss");
  EXPECT_TRUE(skin.ApplyWindow(form));

  // A missing sheet makes LoadSkin fail yet still sets RutaEstilo; ApplyWindow then fails, the
  // applier is not called, and EstiloAplicado keeps the last sheet applied.
  EXPECT_FALSE(skin.LoadSkin(app + "Styles\\Vista.cjstyles", ""));
  EXPECT_EQ(skin.RutaEstilo(), app + "Styles/Vista.qss");
  EXPECT_FALSE(skin.ApplyWindow(form));  // the plain look stays

  EXPECT_EQ(applied, (QStringList{"QWidget { color: navy; }", "QWidget { color: gray; }"}));
  EXPECT_EQ(skin.EstiloAplicado(), app + "Styles/iTunes/Normalitunes.qss");
  maker::InstalarAplicadorEstilo(nullptr);
}
