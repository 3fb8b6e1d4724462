/*
 * Tests Format for numbers, text and dates. A number pattern built from 0, #, a point and a comma
 * is laid out with the locale's decimal and grouping marks, rounding halves away from zero. Text
 * is first read as a number or a date through the locale and passes unchanged when it is neither,
 * and date patterns use d, m, y, h, n and s in either case. A pattern that does not suit the
 * value's kind raises kErrInvalidCall.
 */
#include "platform/runtime/format.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/runtime/err.h"
#include "support/raises.h"

using namespace rt;
using testutil::ErrorOf;

TEST(Format, NumericPatternsUnderBothLocales) {
  struct Case {
    double value;
    QString pattern, point, comma;
  } cases[] = {
      {1, "0000", "0001", "0001"},
      {12345, "0000", "12345", "12345"},  // padded, never cut
      {-3, "0000", "-0003", "-0003"},
      {1.5, "0000", "0002", "0002"},  // halves away from zero
      {2.5, "0000", "0003", "0003"},
      {-2.5, "0000", "-0003", "-0003"},
      {0.4, "0000", "0000", "0000"},
      {-0.4, "0000", "0000", "0000"},  // no sign on a zero
      {41, "00000000", "00000041", "00000041"},
      {1234.5, "########0.00", "1234.50", "1234,50"},
      {1234567.891, "########0.00", "1234567.89", "1234567,89"},
      {0.125, "########0.00", "0.13", "0,13"},
      {2.675, "########0.00", "2.68", "2,68"},
      {-0.004, "########0.00", "0.00", "0,00"},
      {-7.25, "########0.0", "-7.3", "-7,3"},
      {3, "########0.0", "3.0", "3,0"},
      {1e12, "########0.00", "1000000000000.00", "1000000000000,00"},
      {1.5, "0.##", "1.5", "1,5"},
      {2, "0.##", "2", "2"},
      {0.5, "#.00", ".50", ",50"},
      {1234567, "#,##0", "1,234,567", "1.234.567"},
  };
  // Patterns are written with point and comma; under the comma locale the marks swap on output, so
  // "#,##0" gives "1.234.567".
  for (const auto& c : cases) {
    EXPECT_EQ(Format(c.value, c.pattern, Locale::Point()), c.point)
        << c.value << " " << c.pattern.toStdString();
    EXPECT_EQ(Format(c.value, c.pattern, Locale::Comma()), c.comma)
        << c.value << " " << c.pattern.toStdString();
  }
}

// Under the point locale the comma groups, so "2,5" reads as 25 and gives "25.00"; blanks around
// the text are ignored, and an empty pattern returns the text as given.
TEST(Format, TextIsConvertedThroughTheLocaleOrPassesUnchanged) {
  struct Case {
    QString value, pattern, point, comma;
  } cases[] = {
      {"1", "0000", "0001", "0001"},
      {"1.5", "0000", "0002", "0015"},  // "." groups under a comma locale
      {"-3", "0000", "-0003", "-0003"},
      {" 12345 ", "0000", "12345", "12345"},
      {"2,5", "########0.00", "25.00", "2,50"},
      {"0.######", "########0.00", "0.######", "0.######"},
      {"abc", "0000", "abc", "abc"},
      {"", "0000", "", ""},
      {"12/11/2026 14:03", "dd/mm/yy", "12/11/26", "12/11/26"},
      {"no es fecha", "dd/mm/yyyy", "no es fecha", "no es fecha"},
      {"anything", "", "anything", "anything"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Format(c.value, c.pattern, Locale::Point()), c.point) << c.value.toStdString();
    EXPECT_EQ(Format(c.value, c.pattern, Locale::Comma()), c.comma) << c.value.toStdString();
  }
}

// "mm" is month unless it follows hours or precedes seconds, where it is minutes; "nn" is always
// minutes.
TEST(Format, DatePatterns) {
  const QDateTime d(QDate(2026, 3, 4), QTime(7, 8, 9), Qt::UTC);
  struct Case {
    QString pattern, want;
  } cases[] = {
      {"dd/mm/yy", "04/03/26"},
      {"dd/mm/yyyy", "04/03/2026"},
      {"DD/MM/YYYY", "04/03/2026"},
      {"dd/mm/yy hh:mm", "04/03/26 07:08"},  // "mm" after "hh" is minutes
      {"dd/mm/yyyy hh:mm:ss", "04/03/2026 07:08:09"},
      {"hh:mm", "07:08"},
      {"hh:mm:ss", "07:08:09"},
      {"mm-dd-yyyy", "03-04-2026"},
      {"mm:ss", "08:09"},  // "mm" before seconds is minutes too
      {"d/m/yyyy h:nn", "4/3/2026 7:08"},
  };
  for (const Locale& l : {Locale::Point(), Locale::Comma()}) {
    for (const auto& c : cases)
      EXPECT_EQ(Format(d, c.pattern, l), c.want) << c.pattern.toStdString();
  }
  EXPECT_EQ(Format(QDate(2026, 12, 31), "DD/MM/YYYY", Locale::Comma()), "31/12/2026");
  // An empty pattern gives the general date form for a date and the locale's plain text for a
  // number.
  EXPECT_EQ(Format(d, "", Locale::Point()), "04/03/2026 07:08:09");
  EXPECT_EQ(Format(1.5, "", Locale::Comma()), "1,5");
}

TEST(Format, UnsupportedPatternsRaise) {
  const QDateTime d(QDate(2026, 3, 4), QTime(7, 8, 9), Qt::UTC);
  // A date pattern on a number, a number pattern on a date, long forms such as "dddd" and "mmm
  // yyy", and "@" patterns are all refused.
  EXPECT_EQ(ErrorOf([] { Format(1.0, "dd/mm/yy"); }), kErrInvalidCall);
  EXPECT_EQ(ErrorOf([] { Format(1.0, "@@"); }), kErrInvalidCall);
  EXPECT_EQ(ErrorOf([&] { Format(d, "0000"); }), kErrInvalidCall);
  EXPECT_EQ(ErrorOf([&] { Format(d, "dddd"); }), kErrInvalidCall);
  EXPECT_EQ(ErrorOf([&] { Format(d, "mmm yyy"); }), kErrInvalidCall);
  EXPECT_EQ(ErrorOf([] { Format(QStringLiteral("x"), "@@"); }), kErrInvalidCall);
}
