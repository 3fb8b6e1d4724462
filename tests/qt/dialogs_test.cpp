/*
 * Drives the message box and input box helpers through real modal dialogs. Each test gives
 * qttest::OnNextModal a callback that receives the dialog, inspects it and answers by key or
 * mouse, then checks what the helper returned. Inspect turns a message box into a BoxSeen value,
 * so buttons, default button, title, text and icon compare as plain data. The style integers are
 * sums of flags, so each table row covers one combination of buttons, icon and default button.
 */
#include "platform/qt/dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "qt_support.h"

namespace {

// Snapshot taken inside the modal callback, before the box is answered and goes away.
struct BoxSeen {
  QStringList buttons;  // left to right
  QString defaultButton;
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Returns an empty BoxSeen when the widget is not a QMessageBox, so the later comparisons fail
// rather than touch a null pointer.
BoxSeen Inspect(QWidget* w) {
  BoxSeen seen;
  auto* box = qobject_cast<QMessageBox*>(w);
  if (!box) return seen;
  seen.title = box->windowTitle();
  seen.text = box->text();
  seen.icon = box->icon();
  auto buttons = box->findChildren<QPushButton*>();
  // The order findChildren returns is not screen order, so buttons are sorted by x; for style 18
  // that gives Anular, Reintentar, Omitir.
  std::sort(buttons.begin(), buttons.end(),
            [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
  for (auto* b : buttons) seen.buttons << b->text();
  // Stays empty when the box has no default button.
  if (box->defaultButton()) seen.defaultButton = box->defaultButton()->text();
  return seen;
}

// One row: the style flags, the caption to press, the code RunMessageBox must return, and the
// captions expected left to right.
struct PressCase {
  int style;
  QString press;  // a button text, or "<Esc>"
  int answer;
  QStringList buttons;
};

TEST(MsgBox, PressedButtonGivesItsCode) {
  qttest::App();
  const QStringList ok{"Aceptar"}, ari{"Anular", "Reintentar", "Omitir"}, yn{"Sí", "No"};
  const std::vector<PressCase> cases = {
      {0, "Aceptar", 1, ok},
      {16, "<Esc>", 1, ok},
      {1, "Cancelar", 2, {"Aceptar", "Cancelar"}},
      {18, "Anular", 3, ari},
      {18, "Reintentar", 4, ari},
      {18, "Omitir", 5, ari},
      {18, "<Esc>", 3, ari},  // leaving is the safe answer
      {4 + 16, "Sí", 6, yn},
      {4 + 32 + 256, "No", 7, yn},
      {4 + 32 + 256, "<Esc>", 7, yn},
      {3, "Cancelar", 2, {"Sí", "No", "Cancelar"}},
      {5, "Reintentar", 4, {"Reintentar", "Cancelar"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QString("style %1 press %2").arg(c.style).arg(c.press).toStdString());
    BoxSeen seen;
    // The snapshot is copied out through the captured reference. When no button has the caption,
    // nothing is clicked.
    qttest::OnNextModal([&](QWidget* w) {
      seen = Inspect(w);
      if (c.press == "<Esc>") {
        QTest::keyClick(w, Qt::Key_Escape);
      } else if (auto* b = qttest::ButtonByText(w, c.press)) {
        QTest::mouseClick(b, Qt::LeftButton);
      }
    });
    EXPECT_EQ(qtb::RunMessageBox(nullptr, "texto", c.style, "Aviso al Operador"), c.answer);
    EXPECT_EQ(seen.buttons, c.buttons);
  }
}

TEST(MsgBox, StyleSetsIconDefaultButtonTitleAndLines) {
  qttest::App();
  struct Case {
    int style;
    QMessageBox::Icon icon;
    QString defaultButton;
  };
  const std::vector<Case> cases = {
      {16, QMessageBox::Critical, "Aceptar"},    {4 + 32 + 256, QMessageBox::Question, "No"},
      {4 + 32, QMessageBox::Question, "Sí"},     {48, QMessageBox::Warning, "Aceptar"},
      {64, QMessageBox::Information, "Aceptar"}, {2, QMessageBox::NoIcon, "Anular"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    BoxSeen seen;
    qttest::OnNextModal([&](QWidget* w) {
      seen = Inspect(w);
      // Enter presses the default button.
      QTest::keyClick(w, Qt::Key_Return);
    });
    // Both CRLF and a lone CR are expected to come out as a newline, while "<b>" stays literal
    // text.
    const int answer = qtb::RunMessageBox(nullptr, "uno\r\ndos\rtres <b>", c.style, "Atención!");
    EXPECT_EQ(seen.icon, c.icon);
    EXPECT_EQ(seen.defaultButton, c.defaultButton);
    EXPECT_EQ(seen.title, "Atención!");
    EXPECT_EQ(seen.text, "uno\ndos\ntres <b>");
    // Return presses the default button, so the answer is checked only for the Yes/No rows: 7 when
    // No is the default, 6 when Sí is.
    if (c.defaultButton == "No") {
      EXPECT_EQ(answer, 7);
    }
    if (c.defaultButton == "Sí") {
      EXPECT_EQ(answer, 6);
    }
  }
}

TEST(MsgBox, EmptyTitleShowsTheApplicationTitle) {
  qttest::App();
  QString title;
  qttest::OnNextModal([&](QWidget* w) {
    title = w->windowTitle();
    QTest::keyClick(w, Qt::Key_Escape);
  });
  // An empty title falls back to the application name.
  qtb::RunMessageBox(nullptr, "x", 0, "");
  EXPECT_EQ(title, QApplication::applicationName());
}

TEST(InputBox, ReturnsTheTextOrEmptyOnCancel) {
  qttest::App();
  QStringList captions;
  qttest::OnNextModal([&](QWidget* w) {
    for (auto* b : w->findChildren<QPushButton*>()) captions << b->text();
    auto* edit = w->findChild<QLineEdit*>();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text(), "def");
    // Selecting all first makes the typed text replace "def" instead of being added to it.
    edit->selectAll();
    QTest::keyClicks(edit, "secreto");
    QTest::keyClick(edit, Qt::Key_Return);
  });
  EXPECT_EQ(qtb::RunInputBox(nullptr, "ingrese el password:", "Password Access", "def"), "secreto");
  // Sorted because findChildren gives no fixed order.
  captions.sort();
  EXPECT_EQ(captions, QStringList({"Aceptar", "Cancelar"}));

  qttest::OnNextModal(
      [&](QWidget* w) { QTest::mouseClick(qttest::ButtonByText(w, "Cancelar"), Qt::LeftButton); });
  // Cancel returns an empty string, not the default text.
  EXPECT_EQ(qtb::RunInputBox(nullptr, "p", "t", "def"), "");
}

}  // namespace
