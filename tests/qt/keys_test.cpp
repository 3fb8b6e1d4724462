// Keys and typing on the real widgets reach the control objects with the original events, in
// the original order.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "qt_support.h"

namespace {

using qttest::Log;

// A form with two text boxes, a combo box and a button, logging every event.
class KeysForm : public ui::Form {
 public:
  explicit KeysForm(Log& log) : ui::Form("frmKeys"), log_(log) {
    Move(0, 0, 6000, 4000);
    first = &Add<ui::TextBox>("txtFirst");
    first->Move(120, 120, 2400, 300);
    first->SetTabIndex(0);
    second = &Add<ui::TextBox>("txtSecond");
    second->Move(120, 600, 2400, 300);
    second->SetTabIndex(2);
    combo = &Add<ui::ComboBox>("cmbLista");
    combo->Move(120, 1080, 2400, 315);
    combo->SetTabIndex(1);
    button = &Add<ui::CommandButton>("cmdAceptar");
    button->Move(3000, 120, 1200, 375);
    button->SetCaption("&Aceptar");
    button->SetTabIndex(3);
    for (ui::Control* c : {static_cast<ui::Control*>(first), static_cast<ui::Control*>(second),
                           static_cast<ui::Control*>(combo), static_cast<ui::Control*>(button)})
      Wire(*c);
    first->OnChange = [this] { log_ << "Change " + first->Text(); };
    second->OnChange = [this] { log_ << "txtSecond Change " + second->Text(); };
    combo->OnChange = [this] { log_ << "cmbLista Change " + combo->Text(); };
    OnKeyDown = [this](int& k, int s) {
      log_ << QString("Form KeyDown %1").arg(k);
      if (k == cancelAtForm) k = 0;
    };
    OnKeyPress = [this](int& a) { log_ << QString("Form KeyPress %1").arg(a); };
  }

  int cancelAtForm = -1;
  ui::TextBox* first;
  ui::TextBox* second;
  ui::ComboBox* combo;
  ui::CommandButton* button;

 private:
  void Wire(ui::Control& c) {
    const QString n = c.Name();
    c.OnGotFocus = [this, n] { log_ << n + " GotFocus"; };
    c.OnLostFocus = [this, n] { log_ << n + " LostFocus"; };
    c.OnClick = [this, n] { log_ << n + " Click"; };
    c.OnKeyDown = [this, n](int& k, int s) {
      log_ << QString("%1 KeyDown %2 %3").arg(n).arg(k).arg(s);
    };
    c.OnKeyPress = [this, n](int& a) { log_ << QString("%1 KeyPress %2").arg(n).arg(a); };
    c.OnKeyUp = [this, n](int& k, int) { log_ << QString("%1 KeyUp %2").arg(n).arg(k); };
  }
  Log& log_;
};

QLineEdit* EditOf(qtb::FormWindow* w, ui::Control* c) {
  return qobject_cast<QLineEdit*>(w->WidgetOf(c));
}

TEST(Keys, TypingRaisesKeyDownKeyPressChangeKeyUpInOrder) {
  qttest::HostScope hs;
  Log log;
  KeysForm form(log);
  auto* w = hs.ShowActive(form);
  ASSERT_TRUE(w);
  auto* edit = EditOf(w, form.first);
  ASSERT_TRUE(edit);
  EXPECT_EQ(QApplication::focusWidget(), edit);  // first in tab order
  log.clear();

  QTest::keyClick(edit, 'A', Qt::ShiftModifier);
  EXPECT_EQ(log, Log({"txtFirst KeyDown 16 1", "txtFirst KeyDown 65 1", "txtFirst KeyPress 65",
                      "Change A", "txtFirst KeyUp 65", "txtFirst KeyUp 16"}));
  EXPECT_EQ(edit->text(), "A");
  EXPECT_EQ(form.first->Text(), "A");
  EXPECT_EQ(form.first->SelStart(), 1);

  // Backspace and Delete are keys with their codes; Backspace carries KeyAscii 8.
  log.clear();
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(log,
            Log({"txtFirst KeyDown 8 0", "txtFirst KeyPress 8", "Change ", "txtFirst KeyUp 8"}));
  EXPECT_EQ(edit->text(), "");
}

TEST(Keys, CancelledAndChangedKeysAsTheControlDecides) {
  qttest::HostScope hs;
  Log log;
  KeysForm form(log);
  // KeyPress: digits cancelled, lower case made upper; KeyDown: Delete cancelled.
  form.first->OnKeyPress = [&](int& a) {
    if (a >= '0' && a <= '9') a = 0;
    if (a >= 'a' && a <= 'z') a -= 32;
  };
  form.first->OnKeyDown = [&](int& k, int) {
    if (k == ui::Key::Delete) k = 0;
  };
  auto* w = hs.ShowActive(form);
  auto* edit = EditOf(w, form.first);
  QTest::keyClicks(edit, "ab12c");
  EXPECT_EQ(edit->text(), "ABC");
  EXPECT_EQ(form.first->Text(), "ABC");
  QTest::keyClick(edit, Qt::Key_Home);
  EXPECT_EQ(form.first->SelStart(), 0);  // the caret move reached the control
  QTest::keyClick(edit, Qt::Key_Delete);
  EXPECT_EQ(edit->text(), "ABC");
  QTest::keyClick(edit, Qt::Key_Right);
  QTest::keyClick(edit, Qt::Key_X);
  EXPECT_EQ(form.first->Text(), "AXBC");
  EXPECT_EQ(edit->text(), "AXBC");
}

TEST(Keys, MaxLengthLimitsTypingButNotCode) {
  qttest::HostScope hs;
  Log log;
  KeysForm form(log);
  form.first->SetMaxLength(3);
  auto* w = hs.ShowActive(form);
  auto* edit = EditOf(w, form.first);
  QTest::keyClicks(edit, "12345");
  EXPECT_EQ(form.first->Text(), "123");
  EXPECT_EQ(edit->text(), "123");
  // Code may set a longer text, and the widget shows all of it.
  form.first->SetText("00123");
  EXPECT_EQ(edit->text(), "00123");
  EXPECT_TRUE(log.contains("Change 00123"));
}

// A whole text selected by code, longer than its box, shows its beginning; typing replaces it.
TEST(Keys, AWholeTextSelectedByCodeShowsItsBeginning) {
  qttest::HostScope hs;
  Log log;
  KeysForm form(log);
  auto* w = hs.ShowActive(form);
  auto* edit = EditOf(w, form.first);
  const QString hint = "ingrese el nombre del servidor e instancia, mas largo que la caja";
  form.first->SetText(hint);
  form.first->SetSelStart(0);
  form.first->SetSelLength(int(hint.size()));
  EXPECT_EQ(edit->selectedText(), hint);
  EXPECT_EQ(edit->cursorPosition(), 0);
  EXPECT_EQ(form.first->SelStart(), 0);
  EXPECT_EQ(form.first->SelLength(), hint.size());
  QTest::keyClicks(edit, "srv");
  EXPECT_EQ(form.first->Text(), "srv");
}

TEST(Keys, KeyPreviewSeesKeysFirstAndCanStopThem) {
  qttest::HostScope hs;
  Log log;
  KeysForm form(log);
  form.SetKeyPreview(true);
  form.cancelAtForm = ui::Key::F2;
  auto* w = hs.ShowActive(form);
  auto* edit = EditOf(w, form.first);
  log.clear();
  QTest::keyClick(edit, Qt::Key_B);
  EXPECT_EQ(log.mid(0, 5), Log({"Form KeyDown 66", "txtFirst KeyDown 66 0", "Form KeyPress 98",
                                "txtFirst KeyPress 98", "Change b"}));
  log.clear();
  QTest::keyPress(edit, Qt::Key_F2);
  EXPECT_EQ(log, Log({"Form KeyDown 113"}));
  QTest::keyRelease(edit, Qt::Key_F2);
}

TEST(Keys, TabWalksTheTabIndexOrderWithLostAndGotFocus) {
  qttest::HostScope hs;
  Log log;
  KeysForm form(log);
  auto* w = hs.ShowActive(form);
  log.clear();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  // txtFirst (0) -> cmbLista (1) -> txtSecond (2), whatever the creation order.
  EXPECT_EQ(log, Log({"txtFirst LostFocus", "cmbLista GotFocus"}));
  EXPECT_EQ(form.ActiveControl(), form.combo);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(form.ActiveControl(), form.second);
  EXPECT_EQ(QApplication::focusWidget(), w->WidgetOf(form.second));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(form.ActiveControl(), form.combo);

  // Focus moved by code goes to the widget too, with the same events.
  log.clear();
  form.button->SetFocus();
  EXPECT_EQ(log, Log({"cmbLista LostFocus", "cmdAceptar GotFocus"}));
  EXPECT_EQ(QApplication::focusWidget(), w->WidgetOf(form.button));
  // A mouse click on a text box gives it the focus.
  log.clear();
  QTest::mouseClick(w->WidgetOf(form.first), Qt::LeftButton);
  EXPECT_EQ(log.mid(0, 2), Log({"cmdAceptar LostFocus", "txtFirst GotFocus"}));
}

TEST(Keys, ButtonClickedByMouseAndByKeysOnce) {
  qttest::HostScope hs;
  Log log;
  KeysForm form(log);
  auto* w = hs.ShowActive(form);
  auto* button = qobject_cast<QPushButton*>(w->WidgetOf(form.button));
  ASSERT_TRUE(button);
  EXPECT_EQ(button->text(), "&Aceptar");
  log.clear();
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(log.count("cmdAceptar Click"), 1);
  form.button->SetFocus();
  log.clear();
  QTest::keyClick(button, Qt::Key_Space);
  QTest::keyClick(button, Qt::Key_Return);
  EXPECT_EQ(log.count("cmdAceptar Click"), 2);
}

TEST(Keys, ComboChoiceTypingAndCodeReachTheControl) {
  qttest::HostScope hs;
  Log log;
  KeysForm form(log);
  form.combo->AddItem("uno");
  form.combo->AddItem("dos");
  form.combo->AddItem("tres");
  auto* w = hs.ShowActive(form);
  auto* combo = qobject_cast<QComboBox*>(w->WidgetOf(form.combo));
  ASSERT_TRUE(combo);
  ASSERT_EQ(combo->count(), 3);
  log.clear();
  // Choosing from the list (what the popup reports) selects through the control: Click.
  emit combo->activated(1);
  EXPECT_EQ(form.combo->ListIndex(), 1);
  EXPECT_EQ(form.combo->Text(), "dos");
  EXPECT_TRUE(log.contains("cmbLista Click"));
  // Code sets ListIndex: the widget follows.
  form.combo->SetListIndex(2);
  EXPECT_EQ(combo->currentIndex(), 2);
  EXPECT_EQ(combo->currentText(), "tres");
  // Typing in the editable part is the control's typing.
  form.combo->SetFocus();
  form.combo->SetText("");
  log.clear();
  QTest::keyClicks(QApplication::focusWidget(), "x");
  EXPECT_EQ(form.combo->Text(), "x");
  EXPECT_EQ(log.mid(0, 3),
            Log({"cmbLista KeyDown 88 0", "cmbLista KeyPress 120", "cmbLista Change x"}));
  EXPECT_EQ(combo->lineEdit()->text(), "x");
}

}  // namespace

namespace {

TEST(Keys, ClipboardKeysGoThroughTheControl) {
  qttest::HostScope hs;
  Log log;
  KeysForm form(log);
  form.first->SetMaxLength(5);
  auto* w = hs.ShowActive(form);
  auto* edit = EditOf(w, form.first);
  QGuiApplication::clipboard()->setText("1234567");
  log.clear();
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  // A paste is cut to MaxLength and raises Change; the key raises KeyDown, not KeyPress 22.
  EXPECT_EQ(form.first->Text(), "12345");
  EXPECT_EQ(edit->text(), "12345");
  EXPECT_TRUE(log.contains("Change 12345"));
  EXPECT_FALSE(log.filter("KeyPress").size());
  // Cut runs in the widget and the control gets the new text.
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(form.first->Text(), "");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "12345");
  // A KeyDown handler that cancels the key stops the paste.
  form.first->OnKeyDown = [](int& k, int s) {
    if (s & ui::kCtrlMask) k = 0;
  };
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(form.first->Text(), "");
}

TEST(Keys, PastedControlCharactersAreDropped) {
  qttest::HostScope hs;
  Log log;
  KeysForm form(log);
  auto* w = hs.ShowActive(form);
  auto* edit = EditOf(w, form.first);
  ASSERT_TRUE(edit);
  QGuiApplication::clipboard()->setText(QString::fromUtf16(u"A-1\0\t7\r\n", 8));
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(form.first->Text(), "A-17");
  EXPECT_EQ(edit->text(), "A-17");
  // A change the widget makes on its own (a drop, an input method) goes the same way.
  edit->insert(QString::fromUtf16(u"\001B"));
  EXPECT_EQ(form.first->Text(), "A-17B");
}

}  // namespace
