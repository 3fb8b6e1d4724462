// The edit menu of the entry boxes: Qt's own texts in the program's language, and no menu at
// all after a right click that the form takes for itself.

#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include "qt_support.h"

namespace {

using qttest::Log;

// The texts of the popup menu a right click on `w` opens, closed at once; empty when none.
QStringList MenuOfRightClick(QWidget* w) {
  QStringList texts;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    for (QAction* a : menu->actions())
      if (!a->isSeparator()) texts << a->text().section('\t', 0, 0);  // without the shortcut
    menu->close();
  });
  poll.start();
  // The press and release of the button, then the menu request the window system sends.
  const QPoint at = w->rect().center();
  QTest::mouseClick(w, Qt::RightButton, {}, at);
  QContextMenuEvent request(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
  QApplication::sendEvent(w, &request);
  // The menu pops up without blocking; a loaded machine may take a while to show it. A request
  // that opens none waits the whole second.
  (void)QTest::qWaitFor([&] { return !texts.isEmpty(); }, 1000);
  return texts;
}

TEST(EditMenu, ARightClickTheFormTakesShowsNoMenuAndTheOthersReadSpanish) {
  qttest::HostScope hs;
  QTranslator* spanish = qtb::InstallQtTranslation("es");
  ASSERT_TRUE(spanish) << "Qt's Spanish translation (qt6-translations-l10n) is not installed";
  Log log;
  ui::Form form("frmCajas");
  form.Move(0, 0, 6000, 3000);
  auto& lookup = form.Add<ui::TextBox>("txtDeposito");
  lookup.Move(120, 120, 2400, 315);
  lookup.SetDefaultContextMenu(false);
  lookup.OnMouseDown = [&](int button, int, double, double) {
    log << QString("MouseDown %1").arg(button);
  };
  auto& plain = form.Add<ui::TextBox>("txtFecha");
  plain.Move(120, 600, 2400, 315);
  plain.SetText("12/12/2026");
  auto* w = hs.ShowActive(form);

  EXPECT_EQ(MenuOfRightClick(w->WidgetOf(&lookup)), QStringList());
  EXPECT_EQ(log, Log({"MouseDown 2"}));

  const QStringList texts = MenuOfRightClick(w->WidgetOf(&plain));
  ASSERT_FALSE(texts.isEmpty());
  EXPECT_TRUE(texts.contains("&Copiar")) << texts.join(" | ").toStdString();
  for (const char* english : {"&Undo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"})
    EXPECT_FALSE(texts.contains(english)) << english;

  QCoreApplication::removeTranslator(spanish);
  delete spanish;
}

}  // namespace
