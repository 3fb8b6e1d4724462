/*
 * Checks the runtime's number conversions against tables of inputs and expected results. Val reads
 * a leading number with a point whatever the locale. ParseNumber, CDbl and IsNumeric follow a
 * given or current locale. FormatGeneral writes the shortest form of up to 15 significant digits,
 * and CInt, CLng, Round and AddInteger round or check their ranges. Failures are compared as error
 * codes through ErrorOf. The current locale is changed only through ScopedLocale, and the
 * environment test saves and puts back LC_ALL, LC_NUMERIC and LANG around its cases.
 */
#include "platform/runtime/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "platform/runtime/err.h"
#include "support/raises.h"

using namespace rt;
using testutil::ErrorOf;

namespace {

// Quiet NaN, an input that CInt and CLng must reject with an overflow error rather than convert.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

TEST(Numbers, ValReadsTheLeadingNumberWithAPoint) {
  struct Case {
    QString text;
    double want;
  } cases[] = {
      {"", 0},         {"abc", 0},          {"1", 1},
      {"1.0", 1},      {"1.5", 1.5},        {"1,5", 1},
      {" 1 2 3", 123}, {"\t-\n4.5x", -4.5}, {"+7", 7},
      {".5", 0.5},     {"-.5", -0.5},       {"12abc", 12},
      {"1E3", 1000},   {"1e-2", 0.01},      {"2D2", 200},
      {"1E", 1},       {"1E+", 1},          {"--1", 0},
      {"&H10", 16},    {"&HFFFF", -1},      {"&H10000", 65536},
      {"&hff", 255},   {"&O17", 15},        {"&", 0},
      {"1.2.3", 1.2},  {"1e-400", 0},
  };
  // Blanks, tabs and newlines are skipped anywhere, so " 1 2 3" reads 123. Reading stops at the
  // first character that cannot continue the number, so "1,5" gives 1 and "1.2.3" gives 1.2. D
  // works as an exponent letter like E, and an exponent with no digits is dropped. &H and &O read
  // hexadecimal and octal, and up to four hex digits form a 16-bit pattern, so &HFFFF is -1 while
  // &H10000 is 65536. An exponent far below the range gives 0.
  for (const auto& c : cases) EXPECT_EQ(Val(c.text), c.want) << c.text.toStdString();
  // An exponent past double range raises overflow instead of giving infinity.
  EXPECT_EQ(ErrorOf([] { Val("1e400"); }), kErrOverflow);
  // Nine hex digits go beyond 32 bits and raise overflow.
  EXPECT_EQ(ErrorOf([] { Val("&H123456789"); }), kErrOverflow);
}

TEST(Numbers, ValIgnoresTheLocale) {
  ScopedLocale comma(Locale::Comma());
  EXPECT_EQ(Val("1.5"), 1.5);
  EXPECT_EQ(Val("1,5"), 1);
}

TEST(Numbers, ParseNumberUnderBothLocales) {
  // point and comma hold the result under Locale::Point and Locale::Comma, and nullopt means the
  // text is rejected. The other locale's separator is taken as grouping, so "1.5.5" is 155 under
  // the comma locale, while a text using both marks is accepted only in its own locale's order.
  // Only leading and trailing blanks are allowed, an exponent needs digits, and a value past
  // double range is rejected rather than raised.
  struct Case {
    QString text;
    std::optional<double> point, comma;
  } cases[] = {
      {"1.5", 1.5, 15},  // the other locale's separator reads as grouping
      {"1,5", 15, 1.5},
      {"1,234.5", 1234.5, std::nullopt},
      {"1.234,5", std::nullopt, 1234.5},
      {"  -12  ", -12, -12},
      {"+3", 3, 3},
      {"\t7\t", 7, 7},
      {"1E-05", 1e-5, 1e-5},
      {"2.5e3", 2500, 25e3},
      {"1E+15", 1e15, 1e15},
      {".5", 0.5, std::nullopt},  // a group separator needs a digit before it
      {"5.", 5, 5},
      {"", std::nullopt, std::nullopt},
      {" ", std::nullopt, std::nullopt},
      {".", std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt},
      {",5", std::nullopt, 0.5},
      {"1E", std::nullopt, std::nullopt},
      {"1 2", std::nullopt, std::nullopt},
      {"12abc", std::nullopt, std::nullopt},
      {"1.5.5", std::nullopt, 155},
      {"0x10", std::nullopt, std::nullopt},
      {"1e400", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseNumber(c.text, Locale::Point()), c.point) << c.text.toStdString();
    EXPECT_EQ(ParseNumber(c.text, Locale::Comma()), c.comma) << c.text.toStdString();
  }
}

// The one-argument CDbl and IsNumeric use Locale::Current, so the same "1.5" is 1.5 in the first
// block and 15 in the second. With an explicit locale, unparsable or blank text raises type
// mismatch, but an out-of-range exponent raises overflow.
TEST(Numbers, CDblAndIsNumericFollowTheCurrentLocale) {
  {
    ScopedLocale point(Locale::Point());
    EXPECT_EQ(CDbl("1.5"), 1.5);
    EXPECT_TRUE(IsNumeric("1,000.25"));
    EXPECT_FALSE(IsNumeric("1.000,25"));
  }
  {
    ScopedLocale comma(Locale::Comma());
    EXPECT_EQ(CDbl("1.5"), 15);
    EXPECT_EQ(CDbl("1,5"), 1.5);
    EXPECT_TRUE(IsNumeric("1.000,25"));
  }
  EXPECT_EQ(ErrorOf([] { CDbl("abc", Locale::Point()); }), kErrTypeMismatch);
  EXPECT_EQ(ErrorOf([] { CDbl(" ", Locale::Point()); }), kErrTypeMismatch);
  EXPECT_EQ(ErrorOf([] { CDbl("1e999", Locale::Point()); }), kErrOverflow);
}

TEST(Numbers, FormatGeneralIsTheShortestFormUpTo15Digits) {
  // Up to 15 significant digits are written plainly. Values of 1E15 or more, or below 0.0001,
  // switch to scientific form with a signed exponent of at least two digits. Negative zero prints
  // as 0, and 0.1 + 0.2 prints 0.3 because rounding to 15 digits hides the binary error. Only the
  // decimal mark changes with the locale.
  struct Case {
    double d;
    QString point, comma;
  } cases[] = {
      {0, "0", "0"},
      {-0.0, "0", "0"},
      {1, "1", "1"},
      {-2.5, "-2.5", "-2,5"},
      {0.1 + 0.2, "0.3", "0,3"},
      {1.0 / 3, "0.333333333333333", "0,333333333333333"},
      {1234567.5, "1234567.5", "1234567,5"},
      {0.0001, "0.0001", "0,0001"},
      {0.00001, "1E-05", "1E-05"},
      {1.5e-7, "1.5E-07", "1,5E-07"},
      {123456789012345.0, "123456789012345", "123456789012345"},
      {1e15, "1E+15", "1E+15"},
      {-1.25e20, "-1.25E+20", "-1,25E+20"},
      {1e100, "1E+100", "1E+100"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatGeneral(c.d, Locale::Point()), c.point) << c.d;
    EXPECT_EQ(FormatGeneral(c.d, Locale::Comma()), c.comma) << c.d;
  }
}

// Each value, down to the smallest subnormal, must format, parse back in the same locale and
// format to the same text. The number may drift by up to 1e-14 relative, since only 15 digits are
// written.
TEST(Numbers, FormatGeneralAndParseNumberRoundTrip) {
  const double values[] = {0,      1,       -1,         0.1,     2.675,   1.0 / 3, 1e-5,    1e15,
                           1e-300, 1.7e308, 123456.789, -0.0625, 32767.5, 1e22,    4.9e-324};
  for (const Locale& l : {Locale::Point(), Locale::Comma()}) {
    for (double d : values) {
      const QString text = FormatGeneral(d, l);
      const auto back = ParseNumber(text, l);
      ASSERT_TRUE(back.has_value()) << text.toStdString();
      EXPECT_EQ(FormatGeneral(*back, l), text);
      EXPECT_NEAR(*back, d, std::fabs(d) * 1e-14) << text.toStdString();
    }
  }
}

// CInt's range applies after rounding. So 32767.5 overflows, because it would round to 32768,
// while -32768.5 rounds to the even -32768 and passes. CLng uses the 32-bit range, and NaN raises
// overflow in both.
TEST(Numbers, CIntAndCLngRoundHalvesToEvenAndCheckRange) {
  struct Case {
    double d;
    int want;
  } cases[] = {{0.5, 0},   {1.5, 2},    {2.5, 2},    {-0.5, 0},        {-1.5, -2},
               {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {32767.4, 32767}, {-32768.5, -32768}};
  for (const auto& c : cases) {
    EXPECT_EQ(CInt(c.d), c.want) << c.d;
    EXPECT_EQ(CLng(c.d), c.want) << c.d;
  }
  for (double d : {32767.5, 32768.0, -32768.6, kNaN}) {
    EXPECT_EQ(ErrorOf([d] { CInt(d); }), kErrOverflow) << d;
  }
  EXPECT_EQ(CLng(2147483647.0), 2147483647);
  // -2147483647 - 1 spells the 32-bit minimum without a literal that overflows int.
  EXPECT_EQ(CLng(-2147483648.0), -2147483647 - 1);
  for (double d : {2147483647.5, -2147483649.0, kNaN}) {
    EXPECT_EQ(ErrorOf([d] { CLng(d); }), kErrOverflow) << d;
  }
}

// Rounding works on the value as written in decimal, not on its binary value. 2.675 is stored
// slightly below 2.675, yet both functions give 2.68. 1.005 counts as an exact half: it goes to
// 1.0 under half-to-even and to 1.01 under half-away. The digit count must not be negative.
TEST(Numbers, RoundHalvesToEvenOnTheWrittenValue) {
  struct Case {
    double d;
    int digits;
    double even, away;
  } cases[] = {
      {2.5, 0, 2, 3},         {3.5, 0, 4, 4},
      {-2.5, 0, -2, -3},      {0.125, 2, 0.12, 0.13},
      {2.675, 2, 2.68, 2.68}, {1.005, 2, 1.0, 1.01},
      {2.4, 0, 2, 2},         {9.995, 2, 10, 10},
      {0.4, 0, 0, 0},         {1234.5678, 5, 1234.5678, 1234.5678},
      {0.000049, 4, 0, 0},    {0.00005, 4, 0, 0.0001},
      {-0.4, 0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Round(c.d, c.digits), c.even) << c.d << " @" << c.digits;
    EXPECT_EQ(RoundHalfAway(c.d, c.digits), c.away) << c.d << " @" << c.digits;
  }
  EXPECT_EQ(ErrorOf([] { Round(1.5, -1); }), kErrInvalidCall);
}

TEST(Numbers, StrWritesALeadingBlankAndAPoint) {
  // Str ignores the comma locale set here. A non-negative number gets a leading blank in the
  // sign's place, and the zero before the point is dropped, so 0.5 becomes " .5".
  ScopedLocale comma(Locale::Comma());
  struct Case {
    double d;
    QString want;
  } cases[] = {{5, " 5"},    {0, " 0"},     {-5, "-5"},      {1.5, " 1.5"},
               {0.5, " .5"}, {-0.5, "-.5"}, {1e-5, " 1E-05"}};
  for (const auto& c : cases) EXPECT_EQ(Str(c.d), c.want) << c.d;
}

// The sum is checked against the 16-bit range: results at either limit pass, and one past raises
// overflow.
TEST(Numbers, CheckedIntegerAddition) {
  EXPECT_EQ(AddInteger(32766, 1), 32767);
  EXPECT_EQ(AddInteger(-32767, -1), -32768);
  EXPECT_EQ(ErrorOf([] { AddInteger(32767, 1); }), kErrOverflow);
  EXPECT_EQ(ErrorOf([] { AddInteger(-32768, -1); }), kErrOverflow);
}

TEST(Locale, FromEnvironmentReadsTheNumericConventions) {
  const char* vars[] = {"LC_ALL", "LC_NUMERIC", "LANG"};
  // Each variable's value is saved together with whether it was set, since an unset variable
  // differs from an empty one. Each case then sets or unsets all three before reading.
  QByteArray saved[3];
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    had[i] = qEnvironmentVariableIsSet(vars[i]);
    saved[i] = qgetenv(vars[i]);
  }
  struct Case {
    const char *all, *numeric, *lang;
    QChar decimal;
  } cases[] = {
      {"es_AR.UTF-8", "", "", QLatin1Char(',')},
      {"C.UTF-8", "de_DE.UTF-8", "", QLatin1Char('.')},  // LC_ALL wins
      {"", "de_DE.UTF-8", "en_US.UTF-8", QLatin1Char(',')},
      {"", "", "en_US.UTF-8", QLatin1Char('.')},
      {"", "", "es_ES@euro", QLatin1Char(',')},
      {"", "", "POSIX", QLatin1Char('.')},
      {"", "", "", QLatin1Char('.')},
  };
  // LC_ALL overrides LC_NUMERIC, which overrides LANG. With none set, the point is used. Every
  // case must also give a group separator different from the decimal mark and '/' as the date
  // separator.
  for (const auto& c : cases) {
    const char* values[] = {c.all, c.numeric, c.lang};
    for (int i = 0; i < 3; ++i) {
      if (*values[i]) {
        qputenv(vars[i], values[i]);
      } else {
        qunsetenv(vars[i]);
      }
    }
    const Locale l = Locale::FromEnvironment();
    EXPECT_EQ(l.decimal, c.decimal) << c.all << "|" << c.numeric << "|" << c.lang;
    EXPECT_NE(l.group, l.decimal);
    EXPECT_EQ(l.dateSeparator(), QLatin1Char('/'));
  }
  // Puts the environment back as it was, unsetting the variables that were not set before.
  for (int i = 0; i < 3; ++i) {
    if (had[i]) {
      qputenv(vars[i], saved[i]);
    } else {
      qunsetenv(vars[i]);
    }
  }
}

TEST(Locale, ScopedLocaleRestoresTheCurrentOne) {
  // Nested scopes each restore the locale they replaced: after the inner point scope the comma
  // locale is current again, and after the outer one the locale recorded here.
  const QChar before = Locale::Current().decimal;
  {
    ScopedLocale comma(Locale::Comma());
    EXPECT_EQ(Locale::Current().decimal, QLatin1Char(','));
    {
      ScopedLocale point(Locale::Point());
      EXPECT_EQ(FormatGeneral(1.5), "1.5");
    }
    EXPECT_EQ(FormatGeneral(1.5), "1,5");
  }
  EXPECT_EQ(Locale::Current().decimal, before);
}
