/*
 * Tests Decimal, a fixed-point value whose magnitude tops out at kMax and which keeps at most 28
 * decimals. Parse is the locale-free reader that the D helper wraps; ToString, arithmetic,
 * Rounded, Compare and the double and scaled-integer conversions are checked through it. FromText,
 * the locale-aware reader, is checked against fixed cases and against Parse given the same number.
 * Rounding past the last kept digit is half to even in Parse, arithmetic, Rounded and ToScaled,
 * and results beyond the range raise kErrOverflow.
 */
#include "platform/runtime/decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/runtime/err.h"
#include "support/raises.h"

using namespace rt;
using testutil::ErrorOf;

namespace {

// Records a test failure if the literal is refused and then returns a default Decimal, so a bad
// table literal fails here rather than obscurely later.
Decimal D(const char* text) {
  Decimal d;
  EXPECT_TRUE(Decimal::Parse(QString::fromLatin1(text), &d)) << text;
  return d;
}

// One more, "...336", is refused by Parse and overflows in FromText.
const char* const kMax = "79228162514264337593543950335";  // 2^96 - 1

}  // namespace

// ToString drops trailing zeros and the sign of a zero, so "-0.000" prints "0" and "123.4500"
// prints "123.45"; exponents and a lone leading or trailing point are accepted, blanks and commas
// are not.
TEST(Decimal, ParseAndTextRoundTrip) {
  struct Case {
    const char* in;
    const char* out;  // nullptr: refused
  } cases[] = {
      {"0", "0"},
      {"-0.000", "0"},
      {"123.4500", "123.45"},
      {"+7", "7"},
      {".5", "0.5"},
      {"5.", "5"},
      {"-12.5", "-12.5"},
      {kMax, kMax},
      {"-79228162514264337593543950335", "-79228162514264337593543950335"},
      {"7.9228162514264337593543950335", "7.9228162514264337593543950335"},
      {"0.0000000000000000000000000001", "0.0000000000000000000000000001"},
      // Past the 28th decimal: half to even.
      {"0.00000000000000000000000000005", "0"},
      {"0.00000000000000000000000000015", "0.0000000000000000000000000002"},
      {"0.000000000000000000000000000050000000001", "0.0000000000000000000000000001"},
      // A tie decided by a digit far past the 76th.
      {"1.00000000000000000000000000005000000000000000000000000000000000000000000000000000001",
       "1.0000000000000000000000000001"},
      {"1.00000000000000000000000000005000000000000000000000000000000000000000000000000000000",
       "1"},
      {"1e-99999999", "0"},
      // More digits than fit in 96 bits give up decimals, rounding.
      {"1.23456789012345678901234567895", "1.234567890123456789012345679"},
      {"1.5E3", "1500"},
      {"15e-1", "1.5"},
      {"0e99999", "0"},
      {"79228162514264337593543950336", nullptr},
      {"1e29", nullptr},
      {"", nullptr},
      {"-", nullptr},
      {".", nullptr},
      {"1.2.3", nullptr},
      {"1e", nullptr},
      {" 1", nullptr},
      {"1,5", nullptr},
  };
  for (const auto& c : cases) {
    Decimal d;
    bool ok = Decimal::Parse(QString::fromLatin1(c.in), &d);
    // ASSERT stops the loop on an accept/refuse mismatch, so ToString is never read from an unset
    // value.
    ASSERT_EQ(ok, c.out != nullptr) << c.in;
    if (ok) {
      EXPECT_EQ(d.ToString(), c.out) << c.in;
    }
  }
  // ToString takes the decimal mark as an argument; without one it writes a point.
  EXPECT_EQ(D("-12.5").ToString(QLatin1Char(',')), "-12,5");
}

TEST(Decimal, ArithmeticIsExactWithinRange) {
  struct Case {
    const char *a, *b, *sum, *difference, *product;
  } cases[] = {
      {"0.1", "0.2", "0.3", "-0.1", "0.02"},
      {"1.5", "-1.5", "0", "3", "-2.25"},
      {"10000000000000000000000000000", "0.0000000001", "10000000000000000000000000000",
       "10000000000000000000000000000", "1000000000000000000"},
      {"0.000000000000001", "0.000000000000001", "0.000000000000002", "0",
       "0"},  // the product is 1E-30: below the smallest decimal
      {"3.3333333333333333333333333333", "3", "6.3333333333333333333333333333",
       "0.3333333333333333333333333333", "10"},  // 29 nines do not fit
      {"79228162514264337593543950334", "0.5", "79228162514264337593543950334",  // to even
       "79228162514264337593543950334", "39614081257132168796771975167"},
  };
  // Each pair is checked for sum, difference and product at once; a product below 1E-28 rounds to
  // zero rather than failing.
  for (const auto& c : cases) {
    Decimal a = D(c.a), b = D(c.b);
    EXPECT_EQ((a + b).ToString(), c.sum) << c.a << " + " << c.b;
    EXPECT_EQ((a - b).ToString(), c.difference) << c.a << " - " << c.b;
    EXPECT_EQ((a * b).ToString(), c.product) << c.a << " * " << c.b;
  }
  // Results past kMax in either sign raise kErrOverflow instead of wrapping; 1e15 times 1e15 is
  // 1e30, above kMax of about 7.9e28.
  EXPECT_EQ(ErrorOf([] { D(kMax) + D("1"); }), kErrOverflow);
  EXPECT_EQ(ErrorOf([] { -D(kMax) - D("1"); }), kErrOverflow);
  EXPECT_EQ(ErrorOf([] { D("1e15") * D("1e15"); }), kErrOverflow);
  // Cancelling kMax against itself is exact zero and raises nothing.
  EXPECT_EQ((D(kMax) - D(kMax)).ToString(), "0");
}

TEST(Decimal, RoundedHalvesToEven) {
  struct Case {
    const char* in;
    int decimals;
    const char* out;
  } cases[] = {
      {"2.5", 0, "2"},      {"3.5", 0, "4"},        {"-2.5", 0, "-2"},     {"2.675", 2, "2.68"},
      {"2.665", 2, "2.66"}, {"-0.125", 2, "-0.12"}, {"0.1251", 2, "0.13"}, {"1.25", 5, "1.25"},
      {"-0.4", 0, "0"},     {"9.99995", 4, "10"},
  };
  // Rounded works on the exact decimal, so 2.675 to two places ties and goes to even 2.68; 9.99995
  // to four places ties on an odd 9 and carries to "10"; -0.4 becomes an unsigned "0".
  for (const auto& c : cases) EXPECT_EQ(D(c.in).Rounded(c.decimals).ToString(), c.out) << c.in;
  // A negative count of decimals raises kErrInvalidCall.
  EXPECT_EQ(ErrorOf([] { D("1").Rounded(-1); }), kErrInvalidCall);
}

// Compare returns -1, 0 or 1 by value, ignoring scale (1.10 equals 1.1) and the sign of zero.
TEST(Decimal, ComparesByValueWhateverTheScale) {
  struct Case {
    const char *a, *b;
    int cmp;
  } cases[] = {
      {"1.10", "1.1", 0},
      {"-0.0", "0", 0},
      {"-1", "0.5", -1},
      {"-2", "-1", -1},
      {"2", "10", -1},
      {kMax, "7.9", 1},
      {"0.0000000000000000000000000001", "0", 1},
      {"12345678901234567890.123", "12345678901234567890.12", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(D(c.a).Compare(D(c.b)), c.cmp) << c.a << " vs " << c.b;
    // Every case is also checked reversed, so Compare must be antisymmetric.
    EXPECT_EQ(D(c.b).Compare(D(c.a)), -c.cmp) << c.b << " vs " << c.a;
  }
}

TEST(Decimal, ConvertsFromAndToDouble) {
  struct Case {
    double in;
    const char* out;
  } cases[] = {
      {0.1, "0.1"},
      {1.0 / 3, "0.333333333333333"},  // 15 significant digits
      {2.0 / 3, "0.666666666666667"},
      {-1.5, "-1.5"},
      {1e20, "100000000000000000000"},
      {123456789012345678.0, "123456789012346000"},
      {1e-30, "0"},
      {0.0, "0"},
  };
  // FromDouble keeps 15 significant digits, rounding: 1/3 gives 0.333333333333333 and
  // 123456789012345678 gives 123456789012346000.
  for (const auto& c : cases) EXPECT_EQ(Decimal::FromDouble(c.in).ToString(), c.out) << c.in;
  // The scale follows the digits kept, so 0.5 has scale 1.
  EXPECT_EQ(Decimal::FromDouble(0.5).Scale(), 1);
  // NaN, infinity and magnitudes past the range all raise kErrOverflow rather than giving a value.
  for (double bad : {1e29, -1e29, std::nan(""), HUGE_VAL})
    EXPECT_EQ(ErrorOf([&] { Decimal::FromDouble(bad); }), kErrOverflow) << bad;

  EXPECT_EQ(D("0.1").ToDouble(), 0.1);
  EXPECT_EQ(D("-12.5").ToDouble(), -12.5);
  EXPECT_EQ(D(kMax).ToDouble(), 79228162514264337593543950335.0);
}

TEST(Decimal, ScaledIntegersForCurrencyAndLong) {
  // FromScaled(v, s) is v over 10^s: 125000 at scale 4 is 12.5, and INT64_MIN at scale 0 keeps its
  // full magnitude.
  EXPECT_EQ(Decimal::FromScaled(125000, 4).ToString(), "12.5");
  EXPECT_EQ(Decimal::FromScaled(INT64_MIN, 0).ToString(), "-9223372036854775808");
  EXPECT_EQ(Decimal::FromLong(-42).ToString(), "-42");
  // ToScaled rounds half to even at the scale asked: 12.34565 ends on an even 6 and stays 123456,
  // 12.34575 rounds up to 123458.
  EXPECT_EQ(D("12.34565").ToScaled(4), 123456);
  EXPECT_EQ(D("12.34575").ToScaled(4), 123458);
  EXPECT_EQ(D("-2.5").ToScaled(0), -2);
  EXPECT_EQ(D("1.5").ToScaled(6), 1500000);
  EXPECT_EQ(D("-9223372036854775808").ToScaled(0), INT64_MIN);
  // Out of int64 after scaling gives nullopt rather than raising: 922337203685477.5808 times 10^4
  // is one past INT64_MAX.
  EXPECT_EQ(D("9223372036854775808").ToScaled(0), std::nullopt);
  EXPECT_EQ(D("922337203685477.5808").ToScaled(4), std::nullopt);
}

// FromText gives nullopt for empty, blank or non-numeric text, but raises kErrOverflow for a
// number past the range.
TEST(Decimal, FromTextFollowsTheLocale) {
  struct Case {
    const char* text;
    bool comma;
    const char* out;  // nullptr: not a number
  } cases[] = {
      {"1,5", true, "1.5"},
      {"1.5", true, "15"},  // "." groups under a comma locale
      {"1.5", false, "1.5"},
      {"1.234.567,891", true, "1234567.891"},
      {"12345678901234567890,12345", true, "12345678901234567890.12345"},  // all digits kept
      {"-3", false, "-3"},
      {"", false, nullptr},
      {" ", true, nullptr},
      {"x1", false, nullptr},
  };
  for (const auto& c : cases) {
    std::optional<Decimal> d =
        Decimal::FromText(QString::fromLatin1(c.text), c.comma ? Locale::Comma() : Locale::Point());
    ASSERT_EQ(d.has_value(), c.out != nullptr) << c.text;
    if (d) {
      EXPECT_EQ(d->ToString(), c.out) << c.text;
    }
  }
  EXPECT_EQ(ErrorOf([] { Decimal::FromText("1e30", Locale::Point()); }), kErrOverflow);
}

// The overflow must not depend on whether the text would fit a double, so "1e309" and "1e99999"
// raise like "1e29".
TEST(Decimal, FromTextBeyondTheRangeIsOverflowHoweverFar) {
  // Past a Double as well as within one: the same error.
  for (const char* text : {"79228162514264337593543950336", "1e29", "1e40", "-1e40", "1e308",
                           "1e309", "1e400", "-1e400", "1e99999"}) {
    for (const Locale& l : {Locale::Point(), Locale::Comma()})
      EXPECT_EQ(ErrorOf([&] { Decimal::FromText(QString::fromLatin1(text), l); }), kErrOverflow)
          << text;
  }
  // A tiny exponent underflows to zero rather than raising.
  EXPECT_EQ(Decimal::FromText("1e-400", Locale::Point())->ToString(), "0");
}

TEST(Decimal, FromTextReadsShortNumbersAsTheFullReaderDoes) {
  // Value, scale and sign, against the locale-free reader given the same number with a point.
  for (const char* text : {"0", "-0", "-0.0", "0.000", "007", "1.50", "-12.25", ".5", "5.", "-.5",
                           "123456789012345678", "-0.123456789012345678", "1234567890123456789.5",
                           "99999999999999999999"}) {
    Decimal exact;
    ASSERT_TRUE(Decimal::Parse(QString::fromLatin1(text), &exact)) << text;
    // The comma form lets the comma locale read the same number; none of these texts has grouping
    // marks to confuse.
    const QString comma = QString::fromLatin1(text).replace('.', ',');
    for (const auto& [t, l] : {std::pair(QString::fromLatin1(text), Locale::Point()),
                               std::pair(comma, Locale::Comma())}) {
      std::optional<Decimal> d = Decimal::FromText(t, l);
      ASSERT_TRUE(d) << text;
      EXPECT_EQ(d->ToString(), exact.ToString()) << text;
      // Scale and sign are compared as well, since the text alone hides trailing zeros such as in
      // "1.50" and the sign of a negative zero.
      EXPECT_EQ(d->Scale(), exact.Scale()) << text;
      EXPECT_EQ(d->IsNegative(), exact.IsNegative()) << text;
    }
  }
}
