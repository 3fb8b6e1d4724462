/*
 * Exercises a fixed-point Currency that stores a signed 64-bit count of ten-thousandths. The cases
 * cover conversion from doubles and whole numbers with half-to-even rounding, exact arithmetic,
 * rounding to whole units, and locale-dependent text in both directions. Failures are checked as
 * the error codes ErrorOf captures, and successes as Raw() values. Each test runs a table of cases
 * through Currency's static constructors and operators.
 */
#include "platform/runtime/currency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/runtime/err.h"
#include "support/raises.h"

using namespace rt;
using testutil::ErrorOf;

namespace {

// These raw extremes bound the currency range at about ±922337203685477.58. They probe overflow,
// rounding and the widest text.
constexpr int64_t kMaxRaw = std::numeric_limits<int64_t>::max();
constexpr int64_t kMinRaw = std::numeric_limits<int64_t>::min();

}  // namespace

TEST(Currency, FromDoubleRoundsHalfToEvenAtTheFourthDecimal) {
  // 1/32 and 3/32 scale to exact halves, so the tie rule is what decides.
  struct Case {
    double in;
    int64_t raw;
  } cases[] = {
      {1.5, 15000},     {0.03125, 312},   {0.09375, 938},
      {-0.03125, -312}, {-0.09375, -938}, {0.00004, 0},
      {0.00006, 1},     {-2.5, -25000},   {922337203685477.0, 9223372036854770000},
  };
  // For example, 0.03125 scales to 312.5, a tie that goes to the even 312, while 0.09375 scales to
  // 937.5 and goes to 938.
  for (const auto& c : cases) EXPECT_EQ(Currency::FromDouble(c.in).Raw(), c.raw) << c.in;

  // NaN and infinity raise the same overflow error as finite values beyond the range.
  for (double bad : {1e15, -1e15, std::nan(""), HUGE_VAL})
    EXPECT_EQ(ErrorOf([&] { Currency::FromDouble(bad); }), kErrOverflow) << bad;
  // 922337203685478 whole units would need raw 9223372036854780000, which is past the int64
  // maximum.
  EXPECT_EQ(ErrorOf([] { Currency::FromLong(922337203685478); }), kErrOverflow);
  EXPECT_EQ(Currency::FromLong(-922337203685477).Raw(), -9223372036854770000);
}

TEST(Currency, ArithmeticIsExactAndRaisesOnOverflow) {
  auto c = [](int64_t raw) { return Currency::FromRaw(raw); };
  EXPECT_EQ((c(1) + c(2)).Raw(), 3);  // 0.0001 + 0.0002, no binary drift
  EXPECT_EQ((c(10000) - c(3)).Raw(), 9997);
  EXPECT_EQ((c(15000) * c(15000)).Raw(), 22500);  // 1.5 * 1.5
  // 0.0001 times 0.5 is raw 0.5 exactly, so the tie goes to the even 0; raw 3 gives 1.5, which
  // goes to 2.
  EXPECT_EQ((c(1) * c(5000)).Raw(), 0);           // 0.00005: tie to even
  EXPECT_EQ((c(3) * c(5000)).Raw(), 2);           // 0.00015: tie to even
  EXPECT_EQ((c(-3) * c(5000)).Raw(), -2);
  EXPECT_EQ((c(10000) / c(30000)).Raw(), 3333);
  EXPECT_EQ((c(20000) / c(30000)).Raw(), 6667);

  EXPECT_EQ(ErrorOf([&] { c(kMaxRaw) + c(1); }), kErrOverflow);
  EXPECT_EQ(ErrorOf([&] { c(kMinRaw) - c(1); }), kErrOverflow);
  EXPECT_EQ(ErrorOf([&] { -c(kMinRaw); }), kErrOverflow);
  EXPECT_EQ(ErrorOf([&] { c(kMaxRaw) * c(20000); }), kErrOverflow);
  EXPECT_EQ(ErrorOf([&] { c(10000) / c(0); }), kErrDivisionByZero);
  // Zero divided by zero raises overflow rather than division by zero, so the dividend decides
  // which code comes back.
  EXPECT_EQ(ErrorOf([&] { c(0) / c(0); }), kErrOverflow);
}

TEST(Currency, RoundedUnitsHalvesToEven) {
  struct Case {
    int64_t raw, units;
  } cases[] = {{25000, 2},
               {35000, 4},
               {-25000, -2},
               {-35000, -4},
               {24999, 2},
               {25001, 3},
               {kMaxRaw, 922337203685478},
               {kMinRaw, -922337203685478}};
  // kMaxRaw is 922337203685477.5807 and rounds up to ...478, and 24999 is 2.4999 and rounds down
  // to 2.
  for (const auto& c : cases) EXPECT_EQ(Currency::FromRaw(c.raw).RoundedUnits(), c.units) << c.raw;
}

TEST(Currency, TextFollowsTheLocaleInShortestForm) {
  struct Case {
    int64_t raw;
    const char* point;
    const char* comma;
  } cases[] = {
      {125000, "12.5", "12,5"},
      {30000, "3", "3"},
      {-1, "-0.0001", "-0,0001"},
      {0, "0", "0"},
      {-125000, "-12.5", "-12,5"},
      {kMaxRaw, "922337203685477.5807", "922337203685477,5807"},
      {kMinRaw, "-922337203685477.5808", "-922337203685477,5808"},
  };
  // Trailing zeros are dropped, so raw 30000 prints "3" and raw 125000 prints "12.5".
  for (const auto& c : cases) {
    Currency v = Currency::FromRaw(c.raw);
    EXPECT_EQ(v.ToString(Locale::Point()), c.point);
    EXPECT_EQ(v.ToString(Locale::Comma()), c.comma);
    // What is written reads back the same under the same locale.
    EXPECT_EQ(Currency::Parse(c.point, Locale::Point()), v) << c.point;
    EXPECT_EQ(Currency::Parse(c.comma, Locale::Comma()), v) << c.comma;
  }
}

TEST(Currency, ParseUnderTheLocale) {
  struct Case {
    const char* text;
    bool comma;
    std::optional<int64_t> raw;
  } cases[] = {
      {"12,5", true, 125000},     {"1.234,5", true, 12345000},  // "." groups under a comma locale
      {"12,5", false, 1250000},                                 // and "," under a point locale
      {" 7 ", false, 70000},      {"0.00005", false, 0},        // exact text, ties to even
      {"0.00015", false, 2},      {"-0.00015", false, -2},     {"", false, std::nullopt},
      {" ", false, std::nullopt}, {"abc", true, std::nullopt}, {"12a", true, std::nullopt},
  };
  for (const auto& c : cases) {
    std::optional<Currency> got =
        Currency::Parse(c.text, c.comma ? Locale::Comma() : Locale::Point());
    ASSERT_EQ(got.has_value(), c.raw.has_value()) << c.text;
    if (got) {
      EXPECT_EQ(got->Raw(), *c.raw) << c.text;
    }
  }
  // A value out of range raises overflow, whereas unreadable text only yields an empty optional.
  EXPECT_EQ(ErrorOf([] { Currency::Parse("922337203685478", Locale::Point()); }), kErrOverflow);
  EXPECT_EQ(ErrorOf([] { Currency::Parse("-922337203685477.5809", Locale::Point()); }),
            kErrOverflow);
}
