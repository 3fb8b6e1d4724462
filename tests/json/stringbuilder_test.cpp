/*
 * Tests a growable text buffer whose storage grows in whole chunks, 8192 characters unless
 * ChunkSize is changed. Length counts the characters in use, and Capacity counts the allocated
 * room, which grows by as many chunks as one call needs. Append, Insert, Remove, Find and
 * TheString act only on the text up to Length, so spare room is never found, copied or returned.
 * Bad positions and sizes raise an error through testutil::ErrorOf and leave both the text and the
 * chunk size as they were. Clear and an empty TheString free the storage, and HeapMinimize trims
 * the spare room down to the chunks the text needs.
 */
#include "json/stringbuilder.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/runtime/err.h"
#include "support/raises.h"
#include "testutil.h"

namespace {

using testutil::ErrorOf;

TEST(StringBuilder, NewBuilderIsEmpty) {
  cStringBuilder sb;
  EXPECT_EQ(sb.Length(), 0);
  EXPECT_EQ(sb.Capacity(), 0);
  // A new builder allocates nothing until the first append.
  EXPECT_EQ(sb.ChunkSize(), 8192);
  EXPECT_EQ(sb.toString(), QString());
}

// 20000 characters need 3 chunks of 8192, so capacity jumps straight to 24576 in a single growth.
TEST(StringBuilder, GrowsByWholeChunksInOneStep) {
  cStringBuilder sb;
  sb.Append(u"a");
  EXPECT_EQ(sb.Capacity(), 8192);
  cStringBuilder big;
  big.Append(QString(20000, QLatin1Char('x')));
  EXPECT_EQ(big.Capacity(), 24576);
  EXPECT_EQ(big.Length(), 20000);

  // Filling the first chunk exactly does not grow; one more character adds one chunk.
  sb.Append(QString(8191, QLatin1Char('b')));
  EXPECT_EQ(sb.Capacity(), 8192);
  // AppendNL adds "c" plus CRLF, three characters past the full 8192, so exactly one chunk is
  // added.
  sb.AppendNL(u"c");
  EXPECT_EQ(sb.Capacity(), 16384);
  EXPECT_EQ(sb.toString(), QLatin1Char('a') + QString(8191, QLatin1Char('b')) + "c\r\n");
}

TEST(StringBuilder, ManyAppendsKeepEveryCharacter) {
  cStringBuilder sb;
  // A chunk of 3 forces thousands of small growths. Each piece ends in a non-ASCII character, so
  // the check covers wide characters surviving every copy.
  sb.ChunkSize(3);
  QString expected;
  for (int i = 0; i < 5000; ++i) {
    const QString piece = QString::number(i) + QChar(0x00D1);
    sb.AppendByVal(piece);
    expected += piece;
  }
  EXPECT_EQ(sb.toString(), expected);
  EXPECT_EQ(sb.Capacity() % 3, 0);
  // Growth never overshoots: spare room stays under one chunk.
  EXPECT_LT(sb.Capacity() - sb.Length(), 3);
}

TEST(StringBuilder, InsertAtFrontMiddleAndEnd) {
  cStringBuilder sb;
  sb.Append(u"ace");
  // Insert positions are 0-based, and Length itself is a valid position that appends at the end.
  sb.Insert(1, u"b");
  sb.Insert(3, u"d");
  sb.Insert(0, u">");
  sb.InsertByVal(sb.Length(), QStringLiteral("<"));
  EXPECT_EQ(sb.toString(), ">abcde<");

  // An insertion larger than the room left grows by as many chunks as it needs.
  sb.Insert(3, QString(20000, QLatin1Char('-')));
  // 7 + 20000 = 20007 characters need 3 chunks, so the one insertion grows from 8192 to 24576.
  EXPECT_EQ(sb.Capacity(), 24576);
  EXPECT_EQ(sb.toString(), ">ab" + QString(20000, QLatin1Char('-')) + "cde<");
}

TEST(StringBuilder, RemoveWithinTheText) {
  cStringBuilder sb;
  sb.Append(u"abcdef");
  // Remove takes a 0-based start and a count; start + count must not pass Length.
  sb.Remove(5, 1);  // the last character
  EXPECT_EQ(sb.toString(), "abcde");
  sb.Remove(1, 2);
  EXPECT_EQ(sb.toString(), "ade");
  // Removing nothing at Length is allowed. Emptying the text keeps the capacity at one chunk.
  sb.Remove(3, 0);
  sb.Remove(0, 3);
  EXPECT_EQ(sb.toString(), QString());
  EXPECT_EQ(sb.Capacity(), 8192);
}

TEST(StringBuilder, BadPositionsRaiseAndChangeNothing) {
  struct Case {
    const char* name;
    std::function<void(cStringBuilder&)> call;
    long error;
  };
  // Each call runs on a fresh "abc" builder, where valid starts are 0..3. Remove(2,2) therefore
  // fails and Remove(3,0) would not. Index 0x40000000 is also past the end, yet it reports the
  // byte-size error rather than the position one.
  const Case cases[] = {
      {"insert past the end", [](cStringBuilder& s) { s.Insert(4, u"x"); }, 9},
      {"insert before the start", [](cStringBuilder& s) { s.Insert(-1, u"x"); }, 9},
      {"remove past the end", [](cStringBuilder& s) { s.Remove(2, 2); }, 9},
      {"remove from past the end", [](cStringBuilder& s) { s.Remove(4, 0); }, 9},
      {"remove from before the start", [](cStringBuilder& s) { s.Remove(-1, 1); }, 9},
      {"remove a negative count", [](cStringBuilder& s) { s.Remove(2, -1); }, 9},
      {"insert at an index beyond 32 bits in bytes",
       [](cStringBuilder& s) { s.Insert(0x40000000, u"x"); }, 6},
      {"chunk beyond 32 bits in bytes", [](cStringBuilder& s) { s.ChunkSize(1073741824); }, 6},
      {"chunk of zero", [](cStringBuilder& s) { s.ChunkSize(0); }, 380},
      {"negative chunk", [](cStringBuilder& s) { s.ChunkSize(-5); }, 380},
      {"unknown compare mode", [](cStringBuilder& s) { s.Find(u"a", 1, 2); }, 5},
  };
  for (const Case& c : cases) {
    cStringBuilder sb;
    sb.Append(u"abc");
    EXPECT_EQ(ErrorOf([&] { c.call(sb); }), c.error) << c.name;
    EXPECT_EQ(sb.toString(), "abc") << c.name;
    EXPECT_EQ(sb.ChunkSize(), 8192) << c.name;
  }
  // 1073741823 characters take 2147483646 bytes, the largest chunk whose byte size still fits a
  // signed 32-bit int; one more fails above.
  cStringBuilder largest;
  largest.ChunkSize(1073741823);
  EXPECT_EQ(largest.ChunkSize(), 1073741823);
}

// Find returns a 1-based position, or 0 when there is no match. start is 1-based, a start of 0
// searches from the first character, and a start past Length gives 0. Compare mode 0 is exact and
// mode 1 ignores case. An empty search text returns start, with a negative start giving 1.
TEST(StringBuilder, FindSearchesOnlyTheText) {
  cStringBuilder sb;
  sb.Append(u"abcAbc");
  struct Case {
    const char16_t* find;
    int start;
    int compare;
    int expected;
  };
  const Case cases[] = {
      {u"c", 0, 0, 3},  {u"c", 4, 0, 6},  // the last character is at Length
      {u"A", 1, 0, 4},  {u"A", 1, 1, 1},  {u"bc", 7, 0, 0},
      {u"x", 1, 0, 0},  {u"  ", 1, 0, 0},  // blanks exist only in the filler
      {u"c ", 1, 0, 0},                    // a match may not run into the filler
      {u"", 2, 0, 2},   {u"", -3, 1, 1},
  };
  for (const Case& c : cases) {
    const QString find = QString::fromUtf16(c.find);
    EXPECT_EQ(sb.Find(find, c.start, c.compare), c.expected)
        << find << " from " << c.start << " mode " << c.compare;
  }
  cStringBuilder accents;
  accents.Append(u"año AÑO");
  // Mode 1 also folds Ñ and ñ, so AÑO matches año at 1. Exact mode finds only the upper-case copy
  // at 5.
  EXPECT_EQ(accents.Find(u"AÑO", 1, 1), 1);
  EXPECT_EQ(accents.Find(u"AÑO", 1, 0), 5);
}

// TheString replaces the whole text but keeps the room: the 10000 characters had taken 2 chunks
// (16384), and that capacity stays after "short".
TEST(StringBuilder, TheStringReplacesAndKeepsTheCapacity) {
  cStringBuilder sb;
  sb.Append(QString(10000, QLatin1Char('x')));
  sb.TheString(u"short");
  EXPECT_EQ(sb.toString(), "short");
  EXPECT_EQ(sb.Capacity(), 16384);
  EXPECT_EQ(sb.Find(u"x"), 0);  // nothing of the old text is left to be found
  sb.Append(u"!");
  EXPECT_EQ(sb.toString(), "short!");

  // A longer replacement grows as Append would, here to 3 chunks.
  sb.TheString(QString(20000, QLatin1Char('y')));
  EXPECT_EQ(sb.Capacity(), 24576);
  EXPECT_EQ(sb.Length(), 20000);

  // An empty replacement frees all storage, as Clear does.
  sb.TheString(u"");
  EXPECT_EQ(sb.Length(), 0);
  EXPECT_EQ(sb.Capacity(), 0);
}

// With chunk 10, 12 characters take 2 chunks (20). Clear frees them, but the next append again
// grows by 10, not by the default.
TEST(StringBuilder, ClearKeepsTheChunkSize) {
  cStringBuilder sb;
  sb.ChunkSize(10);
  sb.Append(u"abcdefghijkl");
  EXPECT_EQ(sb.Capacity(), 20);
  sb.Clear();
  EXPECT_EQ(sb.Length(), 0);
  EXPECT_EQ(sb.Capacity(), 0);
  EXPECT_EQ(sb.ChunkSize(), 10);
  sb.Append(u"a");
  EXPECT_EQ(sb.Capacity(), 10);
}

// 50004 characters need 7 chunks (57344). Once 49990 are removed, the 14 left fit in one chunk,
// which is all HeapMinimize keeps.
TEST(StringBuilder, HeapMinimizeLeavesAtMostOneSpareChunk) {
  cStringBuilder sb;
  const QString text = QString(50000, QLatin1Char('z')) + "tail";
  sb.Append(text);
  EXPECT_EQ(sb.Capacity(), 57344);
  sb.Remove(10, 49990);
  sb.HeapMinimize();
  EXPECT_EQ(sb.Capacity(), 8192);
  EXPECT_EQ(sb.toString(), "zzzzzzzzzztail");
  sb.HeapMinimize();  // nothing more to release
  EXPECT_EQ(sb.Capacity(), 8192);

  cStringBuilder exact;
  exact.ChunkSize(4);
  exact.Append(u"abcdefghijk");  // 12 of room
  exact.Remove(0, 9);            // 2 used, 10 spare
  // The two characters left fit in a single chunk of 4, so capacity drops from 12 to 4. The text
  // survives, and later appends grow from there.
  exact.HeapMinimize();
  EXPECT_EQ(exact.Capacity(), 4);
  EXPECT_EQ(exact.toString(), "jk");
  exact.Append(u"lmnop");
  EXPECT_EQ(exact.toString(), "jklmnop");
}

}  // namespace
