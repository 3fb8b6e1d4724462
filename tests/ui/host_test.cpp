// The Host contract through the ScriptedHost: answers, records, unexpected boxes, metrics.

#include "platform/ui/host.h"

#include <gtest/gtest.h>

#include "cases.h"
#include "platform/ui/scripted_host.h"

namespace {

// Answers and input texts come out of their queues in call order. Every call is recorded with its
// prompt, style and default. A MsgBox without a title is recorded with the application title.
// After four calls both queues are empty and no box was unexpected.
TEST(ScriptedHost, AnswersFromQueuesAndRecordsEveryCall) {
  ui::ScriptedHost host;
  ui::ScopedHost scope(host);
  host.QueueAnswers({ui::Mb::No, ui::Mb::Retry});
  host.QueueInput("secreto");
  host.QueueInput("");  // Cancel
  host.SetAppTitle("Transferencias");

  EXPECT_EQ(ui::MsgBox("Esta seguro?", 4 + 32 + 256), ui::Mb::No);
  EXPECT_EQ(ui::MsgBox("Error", 18, "Aviso al Operador"), ui::Mb::Retry);
  EXPECT_EQ(ui::InputBox("ingrese el password:", "Password Access"), "secreto");
  EXPECT_EQ(ui::InputBox("otra", "t", "def"), "");

  const auto& calls = host.Calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].title, "Transferencias");  // no title: the application's
  EXPECT_EQ(calls[0].style, 4 + 32 + 256);
  EXPECT_EQ(calls[1].prompt, "Error");
  EXPECT_EQ(calls[2].type, ui::ScriptedHost::Call::InputBox);
  EXPECT_EQ(calls[3].defaultText, "def");
  EXPECT_TRUE(host.Unexpected().empty());
  EXPECT_EQ(host.PendingAnswers(), 0);
}

// With nothing queued, a box returns the first button of its style and counts as unexpected, and
// an InputBox returns its default text. Trace: 18 is 16 + 2, ButtonsOf(2) starts with 3, so it
// returns 3. For 4 + 32 + 256 it returns 6, the first button, even though DefaultIndex of that
// style is 1.
TEST(ScriptedHost, AnUnscriptedBoxGetsTheFirstButtonAndIsMarked) {
  ui::ScriptedHost host;
  struct Case {
    int style, answer;
  } cases[] = {{0, 1}, {16, 1}, {1, 1}, {18, 3}, {3, 6}, {4 + 32 + 256, 6}, {5, 4}};
  for (Case c : cases) EXPECT_EQ(host.MsgBox("?", c.style, "t"), c.answer) << c.style;
  EXPECT_EQ(host.InputBox("?", "t", "def"), "def");
  // One unexpected entry for each MsgBox in the table, plus one for the InputBox.
  EXPECT_EQ(host.Unexpected().size(), std::size(cases) + 1);
}

// Answers 1 to 7 index the captions in order, so ButtonsOf(4 + 16) = {6, 7} are the Sí and No
// buttons.
TEST(Host, ButtonsAndTheirSpanishCaptions) {
  EXPECT_EQ(ui::ButtonsOf(2), (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(ui::ButtonsOf(4 + 16), (std::vector<int>{6, 7}));
  EXPECT_EQ(ui::Mb::DefaultIndex(4 + 32 + 256), 1);
  EXPECT_EQ(ui::Mb::Icon(4 + 32 + 256), 32);
  QStringList captions;
  for (int a = 1; a <= 7; ++a) captions << ui::ButtonCaption(a);
  EXPECT_EQ(captions,
            QStringList({"Aceptar", "Cancelar", "Anular", "Reintentar", "Omitir", "Sí", "No"}));
}

// TextWidth gives charWidth per character of the longest line once the text is split at CR LF.
// ScreenWidth is 1024 pixels of 15 twips each. At 96 or 120 dpi, 1440 twips, one inch, convert to
// that many pixels. ToRgb swaps the red and blue bytes, and Rgb(255, 84, 0) puts red in the low
// byte: 0x54FF.
TEST(Host, MetricsAndColoursInTheOriginalUnits) {
  ui::ScriptedHost host;
  ui::Font f;
  EXPECT_EQ(host.TextWidth("12345", f), 5 * host.charWidth);
  EXPECT_EQ(host.TextWidth("ab\r\nabcd", f), 4 * host.charWidth);  // the longest line
  EXPECT_EQ(host.ScreenWidth(), 1024 * 15);
  EXPECT_EQ(ui::TwipsToPixels(1440), 96);
  EXPECT_EQ(ui::TwipsToPixels(1440, 120), 120);
  EXPECT_EQ(ui::PixelsToTwips(100), 1500);
  EXPECT_EQ(ui::ToRgb(0x54FF), 0xFF5400u);    // BGR orange
  EXPECT_EQ(ui::ToRgb(0xFFFF00), 0x00FFFFu);  // cyan
  EXPECT_EQ(ui::Rgb(255, 84, 0), 0x54FF);
  EXPECT_TRUE(ui::IsSystemColor(ui::kSysButtonFace));
}

}  // namespace
