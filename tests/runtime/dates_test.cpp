/*
 * Checks the date runtime against a pinned clock: ScopedClock fixes Now and Today for its scope,
 * and ScopedLocale fixes the locale that the default-locale text helpers read. One table of
 * accepted and refused texts drives ParseDate, IsDate and CDate under both the point and comma
 * locales. FormatDateGeneral is checked to round-trip through ParseDate, and the SQL helpers are
 * checked to give ISO text whatever the locale.
 */
#include "platform/runtime/dates.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/runtime/clock.h"
#include "platform/runtime/err.h"
#include "support/fechas.h"

using namespace rt;

namespace {

using tf_test::At;

// Fixed "now" for tests that take the year from the clock; its year 2026 is what "25/12" receives.
const QDateTime kFixedNow = At(2026, 12, 12, 14, 3, 9);

}  // namespace

TEST(Clock, ScopedClockPinsNowTodayAndTheFixedTexts) {
  {
    // The 890 milliseconds show that Now drops the sub-second part, so it compares equal to the
    // whole-second At value.
    ScopedClock clock(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890), Qt::UTC));
    EXPECT_EQ(Now(), At(2026, 3, 4, 5, 6, 7));  // whole seconds
    EXPECT_EQ(Today(), At(2026, 3, 4));
    EXPECT_EQ(Now().timeSpec(), Qt::UTC);
    // DateStr and TimeStr read the current locale, so it is pinned; even under the comma locale,
    // whose short date puts the day first, DateStr writes month-day-year with dashes.
    ScopedLocale comma(Locale::Comma());
    EXPECT_EQ(DateStr(), "03-04-2026");
    EXPECT_EQ(TimeStr(), "05:06:07");
  }
  // Back on the system clock: a naive value near the local wall-clock time.
  const QDateTime local = QDateTime::currentDateTime();
  // Once the scope ends Now comes from the system again: still tagged UTC but holding local
  // wall-clock fields, so local's date and time are rebuilt as UTC and two seconds are allowed
  // between the two reads.
  const QDateTime now = Now();
  EXPECT_EQ(now.timeSpec(), Qt::UTC);
  EXPECT_LE(std::abs(QDateTime(local.date(), local.time(), Qt::UTC).secsTo(now)), 2);
}

TEST(Dates, ParseDateUnderBothLocales) {
  // Pinned because a day and month without a year take the year from the clock.
  ScopedClock clock(kFixedNow);
  struct Case {
    QString text;
    std::optional<QDateTime> want;
  } cases[] = {
      {"12/11/2026", At(2026, 11, 12)},
      {" 1/2/2026 ", At(2026, 2, 1)},
      {"01-02-2026", At(2026, 2, 1)},
      {"01.02.2026", At(2026, 2, 1)},
      {"31/12/29", At(2029, 12, 31)},  // two-digit years: 1930..2029
      {"01/01/30", At(1930, 1, 1)},
      {"12/11/2026 14:03", At(2026, 11, 12, 14, 3)},
      {"12/11/2026 14:03:59", At(2026, 11, 12, 14, 3, 59)},
      {"2026-11-12", At(2026, 11, 12)},
      {"2026-11-12 08:00:01", At(2026, 11, 12, 8, 0, 1)},
      {"2026-11-12T08:00", At(2026, 11, 12, 8, 0)},
      {"14:03", At(1899, 12, 30, 14, 3)},  // a time alone lies on the zero date
      {"7:05:09", At(1899, 12, 30, 7, 5, 9)},
      {"25/12", At(2026, 12, 25)},  // this year, from the clock
      {"25-12 10:00", At(2026, 12, 25, 10, 0)},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"abc", std::nullopt},
      {"31/02/2026", std::nullopt},
      {"12/13/2026", std::nullopt},
      {"29/02/2025", std::nullopt},
      {"12/11/2026 24:00", std::nullopt},
      {"12:60", std::nullopt},
      {"12/11-2026", std::nullopt},  // mixed separators
      {"12/11/026", std::nullopt},
      {"12.5", std::nullopt},  // a decimal number is not a day and month
      {"1.5", std::nullopt},
      {"2026-11", std::nullopt},
      {"12/11/2026 x", std::nullopt},
  };
  // Every case runs under both locales, so parsing must not hang on the decimal mark; "12.5" stays
  // refused even where a point could split day and month.
  for (const Locale& l : {Locale::Point(), Locale::Comma()}) {
    for (const auto& c : cases) {
      EXPECT_EQ(ParseDate(c.text, l), c.want) << c.text.toStdString();
      // IsDate must agree with ParseDate on every text: true exactly where a value is expected.
      EXPECT_EQ(IsDate(c.text, l), c.want.has_value()) << c.text.toStdString();
    }
  }
  // A parsed value is tagged UTC, like the naive values At builds, so the equality checks above
  // compare like with like.
  EXPECT_EQ(ParseDate("12/11/2026", Locale::Point())->timeSpec(), Qt::UTC);
  EXPECT_EQ(CDate("12/11/2026", Locale::Point()), At(2026, 11, 12));
  // CDate raises on text that ParseDate refuses, with kErrTypeMismatch.
  try {
    CDate("no", Locale::Point());
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), kErrTypeMismatch);
  }
}

TEST(Dates, ParseDateFollowsTheLocaleOrder) {
  // Changing only shortDate changes the field order: month first reads "12/11/2026" as 11
  // December, while ISO text keeps year-month-day whatever the locale.
  Locale us = Locale::Point();
  us.shortDate = QStringLiteral("MM/dd/yyyy");
  EXPECT_EQ(ParseDate("12/11/2026", us), At(2026, 12, 11));
  EXPECT_EQ(ParseDate("2026-12-11", us), At(2026, 12, 11));
  Locale dashed = Locale::Comma();
  // The separator is taken from the shortDate pattern and FormatDateGeneral writes with it, so 2
  // January becomes "02-01-2026".
  dashed.shortDate = QStringLiteral("dd-MM-yyyy");
  EXPECT_EQ(dashed.dateSeparator(), QLatin1Char('-'));
  EXPECT_EQ(FormatDateGeneral(At(2026, 1, 2), dashed), "02-01-2026");
}

TEST(Dates, FormatDateGeneralWritesTheTimeOnlyWhenThereIsOne) {
  struct Case {
    QDateTime d;
    QString want;
  } cases[] = {
      {At(2026, 12, 12), "12/12/2026"},
      {At(2026, 1, 2, 14, 3), "02/01/2026 14:03:00"},
      {At(2026, 1, 2, 0, 0, 1), "02/01/2026 00:00:01"},
      {At(1899, 12, 30, 9, 5), "09:05:00"},
  };
  for (const Locale& l : {Locale::Point(), Locale::Comma()}) {
    for (const auto& c : cases) {
      EXPECT_EQ(FormatDateGeneral(c.d, l), c.want);
      // Because each text must parse back to the same value, a time of 00:00:01 is written in full
      // rather than dropped, and a value on 1899-12-30 is written as a time alone.
      EXPECT_EQ(ParseDate(FormatDateGeneral(c.d, l), l), c.d);  // CDate(CStr(d)) = d
    }
  }
}

TEST(Dates, SqlLiteralBodiesAreIso) {
  const QDateTime withTime = At(2026, 12, 12, 14, 3);
  const QDateTime midnight = At(2026, 1, 2);
  // DateSql keeps only the date even when there is a time; DateSqlAuto chooses date or date-time
  // by whether the time is midnight.
  EXPECT_EQ(DateSql(withTime), "2026-12-12");
  EXPECT_EQ(DateSql(QDate(2026, 1, 2)), "2026-01-02");
  EXPECT_EQ(DateTimeSql(withTime), "2026-12-12 14:03:00");
  EXPECT_EQ(DateTimeSql(midnight), "2026-01-02 00:00:00");
  EXPECT_EQ(DateSqlAuto(withTime), "2026-12-12 14:03:00");
  EXPECT_EQ(DateSqlAuto(midnight), "2026-01-02");
  // The same whatever the workstation writes.
  ScopedLocale comma(Locale::Comma());
  EXPECT_EQ(DateTimeSql(withTime), "2026-12-12 14:03:00");
}
