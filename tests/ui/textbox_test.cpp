// Text boxes and combo boxes: Change, MaxLength, and the key events' order and cancelling.

#include <gtest/gtest.h>

#include <QStringList>

#include "cases.h"
#include "platform/runtime/err.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/scripted_host.h"
#include "support/raises.h"

namespace {

// The box and the form log their key events, and each can cancel one by zeroing the reference
// argument when it matches a configured value. -1 leaves cancelling off. The box's KeyPress also
// turns 'a' into 'A'.
struct KeyForm : ui::Form {
  KeyForm() : Form("frmKeys"), txt(Add<ui::TextBox>("txt")) {
    OnKeyDown = [this](int& k, int) {
      log << QString("form.KeyDown %1").arg(k);
      // This cancel takes effect only with KeyPreview, where the form sees the key before the box.
      if (k == formCancelsKeyCode) k = 0;
    };
    OnKeyPress = [this](int& a) { log << QString("form.KeyPress %1").arg(a); };
    txt.OnKeyDown = [this](int& k, int) {
      log << QString("KeyDown %1").arg(k);
      if (k == cancelKeyCode) k = 0;
    };
    txt.OnKeyPress = [this](int& a) {
      log << QString("KeyPress %1").arg(a);
      if (a == cancelAscii) a = 0;
      if (a == 'a') a = 'A';  // a handler that changes the character
    };
    txt.OnChange = [this] { log << "Change " + txt.Text(); };
  }
  ui::TextBox& txt;
  QStringList log;
  int cancelKeyCode = -1, cancelAscii = -1, formCancelsKeyCode = -1;
};

// The second "abc" is no change, so it is silent, while clearing to "" raises Change.
TEST(TextBox, SettingTextByCodeRaisesChangeOnlyWhenItDiffers) {
  KeyForm f;
  f.txt.SetText("abc");
  f.txt.SetText("abc");
  f.txt.SetText("");
  EXPECT_EQ(f.log, QStringList({"Change abc", "Change "}));
}

// MaxLength limits only what the operator types. From "12" with the caret at 2, '3' fills the box.
// '4' still raises KeyDown and KeyPress and OperatorKey returns true, but nothing is inserted and
// Change is not raised.
TEST(TextBox, MaxLengthLimitsTypingOnly) {
  KeyForm f;
  f.txt.SetMaxLength(3);
  f.txt.SetText("12345");  // code may exceed the limit
  EXPECT_EQ(f.txt.Text(), "12345");

  f.txt.SetText("12");
  f.txt.SetSelStart(2);
  f.log.clear();
  EXPECT_TRUE(f.txt.OperatorKey('3', 0, '3'));
  EXPECT_TRUE(f.txt.OperatorKey('4', 0, '4'));  // refused: the box is full
  EXPECT_EQ(f.txt.Text(), "123");
  EXPECT_EQ(f.log,
            QStringList({"KeyDown 51", "KeyPress 51", "Change 123", "KeyDown 52", "KeyPress 52"}));

  // Typing over a selection fits again; a paste is cut to the room left.
  f.txt.SetSelStart(1);
  // Start 1 and length 2 select "23" of "123", and the typed 'x' replaces them, giving "1x". Then
  // the paste gets the one place left out of 3, so only "y" goes in.
  f.txt.SetSelLength(2);
  f.txt.OperatorKey('X', 0, 'x');
  EXPECT_EQ(f.txt.Text(), "1x");
  f.txt.OperatorPaste("yzw");
  EXPECT_EQ(f.txt.Text(), "1xy");
}

struct KeyCase {
  const char* what;
  int cancelKeyCode, cancelAscii, formCancels;
  bool preview;
  int keyCode, keyAscii;
  // OperatorKey's return value is checked against consumed. The three cancel fields feed KeyForm,
  // and preview sets KeyPreview.
  bool consumed;  // false: the widget does the key's native action
  QStringList log;
  QString text;
};
UITEST_PRINTS_AS_WHAT(KeyCase)

class TextBoxKeys : public testing::TestWithParam<KeyCase> {};

// Each case starts from "xy" with the caret at 1, so an inserted character lands between the two
// letters: 'b' gives "xby".
TEST_P(TextBoxKeys, EventsAndResult) {
  const KeyCase& c = GetParam();
  KeyForm f;
  f.SetKeyPreview(c.preview);
  f.cancelKeyCode = c.cancelKeyCode;
  f.cancelAscii = c.cancelAscii;
  f.formCancelsKeyCode = c.formCancels;
  f.txt.SetText("xy");
  f.txt.SetSelStart(1);
  f.log.clear();
  EXPECT_EQ(f.txt.OperatorKey(c.keyCode, 0, c.keyAscii), c.consumed) << c.what;
  EXPECT_EQ(f.log, c.log) << c.what;
  EXPECT_EQ(f.txt.Text(), c.text) << c.what;
}

// KeyCode 0 in KeyDown stops KeyPress too, while KeyAscii 0 stops only the insertion. Key 113
// comes with ascii 0, so it raises no KeyPress. Without KeyPreview the box leaves it to the widget
// and returns false. Backspace at caret 1 erases the 'x', and Delete erases the 'y'.
INSTANTIATE_TEST_SUITE_P(
    Table, TextBoxKeys,
    testing::Values(
        KeyCase{"plain character",
                -1,
                -1,
                -1,
                false,
                'B',
                'b',
                true,
                {"KeyDown 66", "KeyPress 98", "Change xby"},
                "xby"},
        KeyCase{
            "KeyCode 0 cancels the key", 66, -1, -1, false, 'B', 'b', true, {"KeyDown 66"}, "xy"},
        KeyCase{"KeyAscii 0 cancels the character",
                -1,
                98,
                -1,
                false,
                'B',
                'b',
                true,
                {"KeyDown 66", "KeyPress 98"},
                "xy"},
        KeyCase{"a changed KeyAscii inserts the new character",
                -1,
                -1,
                -1,
                false,
                'A',
                'a',
                true,
                {"KeyDown 65", "KeyPress 97", "Change xAy"},
                "xAy"},
        KeyCase{"the form sees keys first with KeyPreview",
                -1,
                -1,
                -1,
                true,
                'B',
                'b',
                true,
                {"form.KeyDown 66", "KeyDown 66", "form.KeyPress 98", "KeyPress 98", "Change xby"},
                "xby"},
        KeyCase{"the form can stop a key before the control",
                -1,
                -1,
                113,
                true,
                113,
                0,
                true,
                {"form.KeyDown 113"},
                "xy"},
        KeyCase{"without KeyPreview the form sees nothing",
                -1,
                -1,
                113,
                false,
                113,
                0,
                false,
                {"KeyDown 113"},
                "xy"},
        KeyCase{"Backspace is a KeyPress 8 that erases",
                -1,
                -1,
                -1,
                false,
                8,
                8,
                true,
                {"KeyDown 8", "KeyPress 8", "Change y"},
                "y"},
        KeyCase{"Delete has no KeyPress and erases forward",
                -1,
                -1,
                -1,
                false,
                46,
                0,
                true,
                {"KeyDown 46", "Change x"},
                "x"},
        KeyCase{"Enter in a single-line box inserts nothing",
                -1,
                -1,
                -1,
                false,
                13,
                13,
                true,
                {"KeyDown 13", "KeyPress 13"},
                "xy"}));

// Left raises only KeyDown, and OperatorKey returns false so the widget moves the caret itself.
// OperatorSelect(1, 5) on "abc" is clamped to length 2.
TEST(TextBox, CaretKeysAreLeftToTheWidgetAfterKeyDown) {
  KeyForm f;
  f.txt.SetText("abc");
  f.log.clear();
  EXPECT_FALSE(f.txt.OperatorKey(ui::Key::Left, 0, 0));
  EXPECT_EQ(f.log, QStringList({"KeyDown 37"}));
  f.txt.OperatorSelect(1, 5);  // the widget reports; clamped to the text
  EXPECT_EQ(f.txt.SelStart(), 1);
  EXPECT_EQ(f.txt.SelLength(), 2);
  EXPECT_EQ(f.txt.SelText(), "bc");
}

// A text with embedded NUL characters (fromUtf16 alone would stop at the first one).
template <size_t N>
QString Texto(const char16_t (&s)[N]) {
  // N - 1 drops the literal's terminating zero but keeps the zeros inside it.
  return QString::fromUtf16(s, N - 1);
}

// Characters below 32 are keys or cannot be typed: what the operator types or pastes never puts
// them into a box, while text set by code keeps them.
TEST(TextBox, ControlCharactersNeverReachTheTextFromTheOperator) {
  // The single-line box drops every character below 32, line ends included, and gets "abcde". The
  // multi-line box keeps only CR LF.
  const QString pegado = Texto(u"a\tb\001c\0d\033\r\ne");
  struct Caso {
    const char* what;
    bool multiLine;
    QString text;
  };
  for (const Caso& c : {Caso{"single line", false, "abcde"},
                        Caso{"multi-line keeps its line ends", true, "abcd\r\ne"}}) {
    SCOPED_TRACE(c.what);
    KeyForm f;
    f.txt.SetMultiLine(c.multiLine);
    f.txt.OperatorPaste(pegado);
    EXPECT_EQ(f.txt.Text(), c.text);
    // Typed control characters (Ctrl+letters, Tab, NUL) raise KeyPress but insert nothing.
    f.txt.SetSelStart(0);
    // Typed at the start, ascii 1, 9, 0 and 27 leave the text as it was.
    for (int ascii : {1, 9, 0, 27}) f.txt.OperatorKey(0, 0, ascii);
    EXPECT_EQ(f.txt.Text(), c.text);
  }
  ui::Form form("frm");
  auto& cmb = form.Add<ui::ComboBox>("cmb");
  // A combo box filters pasted text the same way as a single-line box.
  cmb.OperatorPaste(pegado);
  EXPECT_EQ(cmb.Text(), "abcde");

  KeyForm f;
  // Text set by code is stored as given, control characters included.
  f.txt.SetText(pegado);
  EXPECT_EQ(f.txt.Text(), pegado);
}

// A locked box still raises KeyDown and KeyPress but inserts nothing, while a disabled box raises
// no events at all.
TEST(TextBox, DisabledOrLockedBoxesTakeNoTyping) {
  KeyForm f;
  f.txt.SetText("ab");
  f.txt.SetLocked(true);
  f.log.clear();
  f.txt.OperatorKey('C', 0, 'c');
  EXPECT_EQ(f.txt.Text(), "ab");
  EXPECT_EQ(f.log, QStringList({"KeyDown 67", "KeyPress 99"}));  // events still come
  f.txt.SetLocked(false);
  f.txt.SetEnabled(false);
  f.log.clear();
  f.txt.OperatorKey('C', 0, 'c');
  EXPECT_TRUE(f.log.isEmpty());
  EXPECT_EQ(f.txt.Text(), "ab");
}

// SetListIndex raises Click only when the index changes, and OperatorChoose raises it too. On
// style 0, SetText and typing raise Change, not Click. The 'x' lands before "libre" and ListIndex
// ends at -1. Index 2 with two items raises. On style 2, SetText picks the matching item, and a
// text not in the list raises 383.
TEST(ComboBox, CodeAndOperatorRaiseClickAndChange) {
  ui::Form f("frm");
  auto& cmb = f.Add<ui::ComboBox>("cmb");
  QStringList log;
  cmb.OnClick = [&] { log << "Click " + cmb.Text(); };
  cmb.OnChange = [&] { log << "Change " + cmb.Text(); };
  cmb.AddItem("uno");
  cmb.AddItem("dos");
  cmb.SetListIndex(1);
  cmb.SetListIndex(1);  // no change, no Click
  cmb.OperatorChoose(0);
  cmb.SetText("libre");
  cmb.OperatorKey('X', 0, 'x');
  EXPECT_EQ(log, QStringList({"Click dos", "Click uno", "Change libre", "Change xlibre"}));
  EXPECT_EQ(cmb.ListIndex(), -1);
  EXPECT_THROW(cmb.SetListIndex(2), rt::Error);

  cmb.SetStyle(2);  // a drop-down list: Text selects the item
  cmb.SetText("dos");
  EXPECT_EQ(cmb.ListIndex(), 1);
  try {
    cmb.SetText("tres");
    FAIL();
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.Number(), 383);
  }
}

// Adding and removing items keeps the chosen item and each item's data in step; a drop-down
// list's text goes with its chosen item.
TEST(ItemLists, AddAndRemoveKeepTheChosenItemAndItemData) {
  // Trace for both kinds of list: from b, d with d chosen and holding data 40, inserting a at 0
  // and c at 2 moves d and its data to 3, while new items get 0. Removing a brings d to 2, and
  // removing d leaves nothing chosen. With two items left, AddItem at 3 and RemoveItem at 2 raise
  // 5.
  ui::Form f("frm");
  auto check = [](auto& list) {
    list.AddItem("b");
    list.AddItem("d");
    list.SetItemData(1, 40);
    list.SetListIndex(1);
    list.AddItem("a", 0);
    list.AddItem("c", 2);
    EXPECT_EQ(list.All(), QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(list.ListIndex(), 3);
    EXPECT_EQ(list.ItemData(3), 40);
    EXPECT_EQ(list.ItemData(2), 0);
    list.RemoveItem(0);
    EXPECT_EQ(list.ListIndex(), 2);
    EXPECT_EQ(list.ItemData(2), 40);
    list.RemoveItem(2);
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(list.All(), QStringList({"b", "c"}));
    EXPECT_EQ(testutil::ErrorOf([&] { list.AddItem("x", 3); }), 5);
    EXPECT_EQ(testutil::ErrorOf([&] { list.RemoveItem(2); }), 5);
  };
  check(f.Add<ui::ListBox>("lst"));
  check(f.Add<ui::ComboBox>("cmb"));

  // On a drop-down list the text follows the chosen item. Removing x shifts y to 0 and keeps "y",
  // and removing y clears the text.
  auto& drop = f.Add<ui::ComboBox>("drop");
  drop.SetStyle(2);
  drop.AddItem("x");
  drop.AddItem("y");
  drop.SetListIndex(1);
  drop.RemoveItem(0);
  EXPECT_EQ(drop.Text(), "y");
  drop.RemoveItem(0);
  EXPECT_EQ(drop.Text(), "");
}

// KeyDown runs before the move, so it sees the old ListIndex. At the last item Down still raises
// KeyDown and returns true but raises no Click. Removing the chosen item leaves -1 and an empty
// Text.
TEST(ListBox, KeyDownComesBeforeTheSelectionMoves) {
  ui::Form f("frm");
  auto& lst = f.Add<ui::ListBox>("lst");
  QStringList log;
  lst.OnKeyDown = [&](int& k, int) { log << QString("KeyDown at %1").arg(lst.ListIndex()); };
  lst.OnClick = [&] { log << "Click " + lst.Text(); };
  lst.AddItem("a");
  lst.AddItem("b");
  lst.SetListIndex(0);  // by code raises Click
  EXPECT_TRUE(lst.OperatorKey(ui::Key::Down, 0));
  EXPECT_TRUE(lst.OperatorKey(ui::Key::Down, 0));  // at the end: no change, no Click
  EXPECT_EQ(log, QStringList({"Click a", "KeyDown at 0", "Click b", "KeyDown at 1"}));
  lst.RemoveItem(1);
  EXPECT_EQ(lst.ListIndex(), -1);
  EXPECT_EQ(lst.Text(), "");
}

}  // namespace

namespace {

// Value must stay within Min and Max, so 11 raises, and a Max past the 16-bit range raises too.
// Lowering Max below Value pulls Value down to 5. OperatorSetValue cannot push the thumb past Max,
// and over all the calls Change is counted three times and Scroll once.
TEST(HScrollBar, ValueWithinMinMaxRaisesChangeWhenItMoves) {
  ui::Form f("frm");
  auto& hs = f.Add<ui::HScrollBar>("HScroll1");
  int changes = 0, scrolls = 0;
  hs.OnChange = [&] { ++changes; };
  hs.OnScroll = [&] { ++scrolls; };
  hs.SetMax(10);
  hs.SetValue(10);
  hs.SetValue(10);
  EXPECT_THROW(hs.SetValue(11), rt::Error);
  EXPECT_THROW(hs.SetMax(40000), rt::Error);  // 16-bit
  hs.SetMax(5);                               // the value follows, with Change
  EXPECT_EQ(hs.Value(), 5);
  hs.OperatorScroll(3);
  hs.OperatorSetValue(99);  // the thumb cannot leave the range
  EXPECT_EQ(hs.Value(), 5);
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(scrolls, 1);
}

}  // namespace
