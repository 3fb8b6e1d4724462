/*
 * Tests the runtime's string helpers with small tables of inputs and expected results. Positions
 * count from 1, and 0 stands for not found. Compare::Binary matches characters exactly.
 * Compare::Text ignores case, also for accented and non-ASCII letters, but keeps accented and
 * plain letters distinct. Bad counts, positions and codes raise kErrInvalidCall, which ErrorOf
 * reports as the raised code.
 */
#include "platform/runtime/strings.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/runtime/err.h"
#include "support/raises.h"

using namespace rt;
using testutil::ErrorOf;

namespace {

// Accented letters in both cases, for checking case folding outside ASCII.
const QString kEnye = QStringLiteral("\u00d1");    // Ñ
const QString kenye = QStringLiteral("\u00f1");    // ñ
const QString kAacute = QStringLiteral("\u00c1");  // Á
const QString kaacute = QStringLiteral("\u00e1");  // á

}  // namespace

// Only the space character is removed. Tabs, the no-break space and NUL stay, so trimming stops at
// the first tab from either side. A string of spaces trims to an empty string.
TEST(Strings, TrimRemovesBlanksOnly) {
  const QString s = QStringLiteral("  \t a b \t\u00a0 ");
  EXPECT_EQ(Trim(s), QStringLiteral("\t a b \t\u00a0"));
  EXPECT_EQ(LTrim(s), QStringLiteral("\t a b \t\u00a0 "));
  EXPECT_EQ(RTrim(s), QStringLiteral("  \t a b \t\u00a0"));
  EXPECT_EQ(Trim(QString(QChar(0)) + " "), QString(QChar(0)));
  EXPECT_EQ(Trim(QStringLiteral("   ")), QString());
}

// Counts past the end are clipped rather than raised, so Mid(s, 5, 99) is "ef" and a start past
// the end gives "". A start below 1 or a negative length raises invalid call.
TEST(Strings, LeftRightMidCountFromOneAndRejectBadArguments) {
  const QString s = QStringLiteral("abcdef");
  EXPECT_EQ(Left(s, 2), "ab");
  EXPECT_EQ(Left(s, 99), s);
  EXPECT_EQ(Left(s, 0), "");
  EXPECT_EQ(Right(s, 2), "ef");
  EXPECT_EQ(Right(s, 99), s);
  EXPECT_EQ(Mid(s, 2), "bcdef");
  EXPECT_EQ(Mid(s, 2, 3), "bcd");
  EXPECT_EQ(Mid(s, 5, 99), "ef");
  EXPECT_EQ(Mid(s, 7), "");
  EXPECT_EQ(Mid(s, 99, 1), "");
  EXPECT_EQ(Len(s), 6);

  EXPECT_EQ(ErrorOf([&] { Mid(s, 0); }), kErrInvalidCall);
  EXPECT_EQ(ErrorOf([&] { Mid(s, 0, 1); }), kErrInvalidCall);
  EXPECT_EQ(ErrorOf([&] { Mid(s, 1, -1); }), kErrInvalidCall);
  EXPECT_EQ(ErrorOf([&] { Left(s, -1); }), kErrInvalidCall);
  EXPECT_EQ(ErrorOf([&] { Right(s, -1); }), kErrInvalidCall);
}

TEST(Strings, InStrTable) {
  // An empty search text is found at the start position when the text is not empty, so InStr(3,
  // "abc", "") is 3. Text mode matches Ñ with ñ but never Á with a. The two-argument form starts
  // at 1, and a start of 0 raises.
  struct Case {
    long start;
    QString s, find;
    Compare c;
    int want;
  } cases[] = {
      {1, "abcabc", "c", Compare::Binary, 3},
      {4, "abcabc", "c", Compare::Binary, 6},
      {7, "abcabc", "c", Compare::Binary, 0},  // start past the end
      {1, "abcabc", "C", Compare::Binary, 0},
      {1, "abcabc", "C", Compare::Text, 3},
      {1, "x", "", Compare::Text, 1},  // an empty search occurs in any non-empty text
      {3, "abc", "", Compare::Text, 3},
      {1, "", "", Compare::Text, 0},  // but not in an empty one
      {1, "", "a", Compare::Text, 0},
      {1, "SE" + kEnye + "OR", "se" + kenye, Compare::Text, 1},
      {1, "CAMI" + kAacute + "N", kaacute + "n", Compare::Text, 5},
      {1, "CAMI" + kAacute + "N", "an", Compare::Text, 0},  // accents stay distinct
      {1, "CAMI" + kAacute + "N", kaacute + "n", Compare::Binary, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InStr(c.start, c.s, c.find, c.c), c.want)
        << c.s.toStdString() << " / " << c.find.toStdString() << " @" << c.start;
  }
  EXPECT_EQ(InStr(QStringLiteral("a:b"), QStringLiteral(":")), 2);
  EXPECT_EQ(ErrorOf([] { InStr(0, "abc", "a"); }), kErrInvalidCall);
}

TEST(Strings, InStrRevFindsTheLastMatchEndingByStart) {
  // Searches backward for a match ending at or before start, with -1 meaning the end of the text.
  // In "a.b.c", start 3 finds the point at 2 and start 1 finds none. A start past the end gives 0
  // instead of searching from the end. An empty search gives the length, and starts of 0 or -2
  // raise.
  const QString s = QStringLiteral("a.b.c");
  EXPECT_EQ(InStrRev(s, "."), 4);
  EXPECT_EQ(InStrRev(s, ".", 3), 2);
  EXPECT_EQ(InStrRev(s, ".", 1), 0);
  EXPECT_EQ(InStrRev(QStringLiteral("abAB"), QStringLiteral("ab"), -1, Compare::Text), 3);
  EXPECT_EQ(InStrRev(QStringLiteral("abAB"), QStringLiteral("ab"), -1, Compare::Binary), 1);
  EXPECT_EQ(InStrRev(QStringLiteral("abc"), QStringLiteral("abcd")), 0);
  EXPECT_EQ(InStrRev(s, "", -1), 5);
  EXPECT_EQ(InStrRev(s, ".", 99), 0);
  EXPECT_EQ(InStrRev(QString(), "."), 0);
  EXPECT_EQ(ErrorOf([&] { InStrRev(s, ".", 0); }), kErrInvalidCall);
  EXPECT_EQ(ErrorOf([&] { InStrRev(s, ".", -2); }), kErrInvalidCall);
}

TEST(Strings, ReplaceEveryOccurrenceLeftToRight) {
  // Matches do not overlap: "aaa" with "aa" gives "ba". An empty search text leaves the input
  // unchanged, and Text mode replaces Ñ and ñ alike.
  EXPECT_EQ(Replace("a-b-c", "-", "--"), "a--b--c");  // replaced text is not rescanned
  EXPECT_EQ(Replace("aaa", "aa", "b"), "ba");
  EXPECT_EQ(Replace("Top top TOP", "top", "x", Compare::Text), "x x x");
  EXPECT_EQ(Replace("Top top TOP", "top", "x", Compare::Binary), "Top x TOP");
  EXPECT_EQ(Replace("abc", "", "x"), "abc");
  EXPECT_EQ(Replace("a'b", "'", "''"), "a''b");
  EXPECT_EQ(Replace(kEnye + "and" + kenye, kenye, "n", Compare::Text), "nandn");
}

TEST(Strings, CompareModes) {
  // StrComp gives -1, 0 or 1, and in Binary mode lower case sorts after upper case. TextEquals
  // ignores case but not accents or trailing blanks.
  EXPECT_EQ(StrComp("abc", "ABC", Compare::Text), 0);
  EXPECT_EQ(StrComp("abc", "ABC", Compare::Binary), 1);
  EXPECT_EQ(StrComp("a", "b", Compare::Text), -1);
  EXPECT_EQ(StrComp("B", "a", Compare::Text), 1);
  EXPECT_TRUE(TextEquals(kEnye + kAacute, kenye + kaacute));
  EXPECT_FALSE(TextEquals(kaacute, "a"));
  EXPECT_FALSE(TextEquals("abc", "abc "));
}

TEST(Strings, CaseMappingIsUnicodeAndKeepsLength) {
  // Case mapping keeps the length, so ß is not expanded to two letters. Letters outside the BMP,
  // stored as surrogate pairs, are mapped too.
  EXPECT_EQ(UCase("se" + kenye + "or " + kaacute + "rbol"),
            "SE" + kEnye + "OR " + kAacute + "RBOL");
  EXPECT_EQ(LCase("SE" + kEnye + "OR"), "se" + kenye + "or");
  const QString eszett = QStringLiteral("stra\u00dfe");
  EXPECT_EQ(UCase(eszett).size(), eszett.size());
  const QString deseret = QString::fromUcs4(U"\U00010428x");  // a letter outside the BMP
  EXPECT_EQ(UCase(deseret), QString::fromUcs4(U"\U00010400X"));

  // ProperCase capitalises a letter only after a blank, tab, CR or LF, or at the start, and lowers
  // the rest. '-', '(' and '.' do not start a word.
  struct Case {
    QString in, want;
  } proper[] = {
      {"SUB-NIVEL", "Sub-nivel"},
      {"hola MUNDO", "Hola Mundo"},
      {"a\tb\rc\nd", "A\tB\rC\nD"},
      {"  dos  blancos", "  Dos  Blancos"},
      {kAacute + "REA " + kEnye + "ANDU", kAacute + "rea " + kEnye + "andu"},
      {"(abc) x.y", "(abc) X.y"},
      {"", ""},
  };
  for (const auto& c : proper) EXPECT_EQ(ProperCase(c.in), c.want) << c.in.toStdString();
}

TEST(Strings, SpaceStringChrAsc) {
  // String repeats only the first character of a text, or the character with a given code. An
  // empty text raises.
  EXPECT_EQ(Space(3), "   ");
  EXPECT_EQ(Space(0), "");
  EXPECT_EQ(String(4, "Xy"), "XXXX");
  EXPECT_EQ(String(2, 65), "AA");
  EXPECT_EQ(ErrorOf([] { Space(-1); }), kErrInvalidCall);
  EXPECT_EQ(ErrorOf([] { String(-1, "X"); }), kErrInvalidCall);
  EXPECT_EQ(ErrorOf([] { String(1, ""); }), kErrInvalidCall);

  // Chr takes a code from 0 to 255. Codes 128, 138, 150 and 159 give characters outside Latin-1,
  // while 129 gives itself. Asc undoes Chr for each code listed.
  struct Case {
    int code;
    char16_t ch;
  } codes[] = {{0, 0},        {65, 'A'},     {128, 0x20AC}, {138, 0x0160}, {150, 0x2013},
               {159, 0x0178}, {129, 0x0081}, {160, 0x00A0}, {209, 0x00D1}, {255, 0x00FF}};
  for (const auto& c : codes) {
    EXPECT_EQ(Chr(c.code), QString(QChar(c.ch))) << c.code;
    EXPECT_EQ(Asc(Chr(c.code)), c.code) << c.code;
  }
  EXPECT_EQ(Asc("abc"), 97);
  // Asc reads only the first character and gives 63 for one with no single-byte code. Empty text
  // raises.
  EXPECT_EQ(Asc(QStringLiteral("\u4e00")), 63);
  EXPECT_EQ(ErrorOf([] { Chr(256); }), kErrInvalidCall);
  EXPECT_EQ(ErrorOf([] { Chr(-1); }), kErrInvalidCall);
  EXPECT_EQ(ErrorOf([] { Asc(""); }), kErrInvalidCall);
}

TEST(Strings, SplitKeepsEmptyElementsAndJoinReverses) {
  // Empty elements are kept, including the one after a final delimiter, so Join rebuilds the exact
  // input. An empty text splits into no elements, and an empty delimiter gives the whole text as
  // one element.
  struct Case {
    QString s, delimiter;
    QStringList want;
  } cases[] = {
      {"a,b,", ",", {"a", "b", ""}}, {",", ",", {"", ""}}, {"a\r\nb\r\n", "\r\n", {"a", "b", ""}},
      {"abc", ",", {"abc"}},         {"abc", "", {"abc"}}, {"", ",", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Split(c.s, c.delimiter), c.want) << c.s.toStdString();
    if (!c.delimiter.isEmpty()) {
      EXPECT_EQ(Join(Split(c.s, c.delimiter), c.delimiter), c.s);
    }
  }
  // Text mode matches the delimiter regardless of case.
  EXPECT_EQ(Split("aXbxc", "x", Compare::Text), QStringList({"a", "b", "c"}));
}

TEST(Strings, WordCount) {
  // Words are runs between blanks, tabs, CR or LF. Leading, trailing and repeated separators add
  // nothing, so "  select  *\r\nfrom t " counts 4.
  struct Case {
    QString s;
    int want;
  } cases[] = {{"", 0}, {"   ", 0}, {"LEN", 1}, {"  select  *\r\nfrom t ", 4}, {"a\tb", 2}};
  for (const auto& c : cases) EXPECT_EQ(WordCount(c.s), c.want) << c.s.toStdString();
}
