/*
 * Tests Variant across its types: identity, type names, text under point and comma locales,
 * conversion to each numeric type, to dates and to booleans, comparison and arithmetic. Null
 * raises kErrInvalidNull in conversions but shows as blank text, while Empty converts to zero,
 * blank and False. Tests whose results depend on the decimal mark pin the current locale with
 * ScopedLocale, using LocaleOf's two locales. Raised errors are read as codes through ErrorOf.
 */
#include "platform/runtime/variant.h"

#include <gtest/gtest.h>

#include <QTimeZone>
#include <functional>

#include "platform/runtime/collection.h"
#include "platform/runtime/err.h"
#include "support/fechas.h"
#include "support/raises.h"

using namespace rt;
using testutil::ErrorOf;

namespace {

// Parses a decimal written with a point. A rejected text marks the test failed through EXPECT_TRUE
// without stopping it.
Decimal Dec(const char* text) {
  Decimal d;
  EXPECT_TRUE(Decimal::Parse(QString::fromLatin1(text), &d));
  return d;
}

using tf_test::At;

// Returns the comma or the point locale, each built once on the first call.
const Locale& LocaleOf(bool comma) {
  static const Locale point = Locale::Point(), commaLocale = Locale::Comma();
  return comma ? commaLocale : point;
}

}  // namespace

TEST(Variant, EmptyNullAndBlankTextsAreDistinct) {
  // All five values must differ pairwise under ==, so Empty, Null, "", " " and 0 are never equal
  // to one another.
  Variant values[] = {Variant(), Variant::Null(), Variant(""), Variant(" "), Variant(0)};
  for (size_t i = 0; i < std::size(values); ++i) {
    for (size_t j = 0; j < std::size(values); ++j)
      EXPECT_EQ(values[i] == values[j], i == j) << i << " vs " << j;
  }
  EXPECT_EQ(Variant::Integer(1) == Variant(1), false);  // identity includes the type
  EXPECT_EQ(Variant().Type(), VarType::Empty);
  EXPECT_EQ(Variant(QDateTime()).Type(), VarType::Null);  // a date-time with no date
}

// Variant of an int is a Long, and Variant::Integer makes the Integer type. An object variant
// always has type Object, while TypeName gives Nothing for an empty pointer and Collection for a
// collection.
TEST(Variant, TypeNameAndVarType) {
  struct Case {
    Variant v;
    const char* name;
    VarType type;
  } cases[] = {
      {Variant(), "Empty", VarType::Empty},
      {Variant::Null(), "Null", VarType::Null},
      {Variant(true), "Boolean", VarType::Boolean},
      {Variant::Integer(3), "Integer", VarType::Integer},
      {Variant(3), "Long", VarType::Long},
      {Variant(3.5), "Double", VarType::Double},
      {Variant(Currency::FromRaw(1)), "Currency", VarType::Currency},
      {Variant(Dec("1.5")), "Decimal", VarType::Decimal},
      {Variant(QDate(2026, 12, 12)), "Date", VarType::Date},
      {Variant("x"), "String", VarType::String},
      {Variant(ObjectPtr()), "Nothing", VarType::Object},
      {Variant(ObjectPtr(Collection::New())), "Collection", VarType::Object},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TypeName(c.v), c.name);
    EXPECT_EQ(c.v.Type(), c.type) << c.name;
  }
}

TEST(Variant, TextOfEachTypeUnderBothLocales) {
  // Currency counts ten-thousandths, so raw 125000 prints 12.5. Numbers take the locale's decimal
  // mark, while dates and date-times print the same under both locales. ToString is also checked
  // on a temporary copy, and Text must agree with it.
  struct Case {
    Variant v;
    const char* point;
    const char* comma;
  } cases[] = {
      {Variant(), "", ""},
      {Variant(true), "True", "True"},
      {Variant(false), "False", "False"},
      {Variant::Integer(-7), "-7", "-7"},
      {Variant(1234567), "1234567", "1234567"},
      {Variant(1.5), "1.5", "1,5"},
      {Variant(-0.25), "-0.25", "-0,25"},
      {Variant(1234567.0), "1234567", "1234567"},  // never grouped
      {Variant(Currency::FromRaw(125000)), "12.5", "12,5"},
      {Variant(Dec("-0.125")), "-0.125", "-0,125"},
      {Variant(QDate(2026, 12, 12)), "12/12/2026", "12/12/2026"},
      {Variant(At(2026, 12, 12, 14, 3, 0)), "12/12/2026 14:03:00", "12/12/2026 14:03:00"},
      {Variant("1.5"), "1.5", "1.5"},  // a text stays as it is
  };
  for (bool comma : {false, true}) {
    ScopedLocale pin(LocaleOf(comma));
    for (const auto& c : cases) {
      const char* want = comma ? c.comma : c.point;
      EXPECT_EQ(c.v.ToString(), want) << TypeName(c.v).toStdString();
      EXPECT_EQ(Variant(c.v).ToString(), want) << TypeName(c.v).toStdString();  // a temporary
      EXPECT_EQ(c.v.Text(), want);
    }
  }
}

TEST(Variant, NullRaises94InConversionsButShowsAsBlank) {
  // Every conversion, ToString included, raises invalid null, yet Text gives blank. Null is
  // neither numeric nor a date.
  Variant n = Variant::Null();
  std::function<void()> conversions[] = {
      [&] { n.ToBool(); },   [&] { n.ToInteger(); },  [&] { n.ToLong(); },
      [&] { n.ToDouble(); }, [&] { n.ToCurrency(); }, [&] { n.ToDecimal(); },
      [&] { n.ToDate(); },   [&] { n.ToString(); },   [&] { Variant(n).ToString(); },
  };
  for (const auto& f : conversions) EXPECT_EQ(ErrorOf(f), kErrInvalidNull);
  EXPECT_EQ(n.Text(), "");
  EXPECT_FALSE(n.IsNumeric());
  EXPECT_FALSE(n.IsDate());
}

TEST(Variant, EmptyConvertsToZeroBlankAndFalse) {
  // Empty reads as 0, "", False and day zero of the date numbering, 30 December 1899, and counts
  // as numeric.
  Variant e;
  EXPECT_FALSE(e.ToBool());
  EXPECT_EQ(e.ToInteger(), 0);
  EXPECT_EQ(e.ToDouble(), 0.0);
  EXPECT_EQ(e.ToCurrency().Raw(), 0);
  EXPECT_TRUE(e.ToDecimal().IsZero());
  EXPECT_EQ(e.ToString(), "");
  EXPECT_EQ(e.ToDate(), At(1899, 12, 30));
  EXPECT_TRUE(e.IsNumeric());
}

TEST(Variant, NumbersFromTextFollowTheLocale) {
  // Text is read with the pinned locale and then converted per type. Currency keeps
  // ten-thousandths, so 1.5 is raw 15000. Integer and Long round halves to even, so "1,5" gives 2
  // and "3,5" gives 4. Under the comma locale "1.5" reads as 15.
  struct Case {
    const char* text;
    bool comma;
    double number;
    int64_t currencyRaw;
    int16_t integer;
  } cases[] = {
      {"1,5", true, 1.5, 15000, 2},
      {"2,5", true, 2.5, 25000, 2},  // CInt halves to even
      {"3,5", true, 3.5, 35000, 4},
      {"1.5", true, 15, 150000, 15},  // "." groups under a comma locale
      {"1.5", false, 1.5, 15000, 2},
      {"-2.5", false, -2.5, -25000, -2},
      {" 12 ", false, 12, 120000, 12},
      {"1E+03", false, 1000, 10000000, 1000},
  };
  for (const auto& c : cases) {
    ScopedLocale pin(LocaleOf(c.comma));
    Variant v(c.text);
    EXPECT_TRUE(v.IsNumeric()) << c.text;
    EXPECT_DOUBLE_EQ(v.ToDouble(), c.number) << c.text;
    EXPECT_EQ(v.ToCurrency().Raw(), c.currencyRaw) << c.text;
    EXPECT_EQ(v.ToInteger(), c.integer) << c.text;
    EXPECT_EQ(v.ToLong(), c.integer) << c.text;
  }
  ScopedLocale pin(Locale::Comma());
  // ToDecimal reads the comma, yet the Decimal's own ToString writes a point here.
  EXPECT_EQ(Variant("0,1").ToDecimal().ToString(), "0.1");
  // A number's own text reads back to the same number.
  for (double d : {0.1, -1234.5678, 1e-5, 1e15})
    EXPECT_EQ(Variant(Variant(d).ToString()).ToDouble(), d) << d;
}

TEST(Variant, TextThatIsNotANumberRaises13) {
  // Blank text, a number followed by letters, and a second separator all fail to parse. They raise
  // type mismatch from every numeric conversion and from ToBool.
  for (const char* text : {"", " ", "abc", "12abc", "1,5,x"}) {
    Variant v(text);
    EXPECT_FALSE(v.IsNumeric()) << text;
    EXPECT_EQ(ErrorOf([&] { v.ToDouble(); }), kErrTypeMismatch) << text;
    EXPECT_EQ(ErrorOf([&] { v.ToLong(); }), kErrTypeMismatch) << text;
    EXPECT_EQ(ErrorOf([&] { v.ToInteger(); }), kErrTypeMismatch) << text;
    EXPECT_EQ(ErrorOf([&] { v.ToCurrency(); }), kErrTypeMismatch) << text;
    EXPECT_EQ(ErrorOf([&] { v.ToDecimal(); }), kErrTypeMismatch) << text;
    EXPECT_EQ(ErrorOf([&] { v.ToBool(); }), kErrTypeMismatch) << text;
  }
  Variant object{ObjectPtr(Collection::New())};
  EXPECT_EQ(ErrorOf([&] { object.ToDouble(); }), kErrTypeMismatch);
  EXPECT_EQ(ErrorOf([&] { object.ToString(); }), kErrTypeMismatch);
  EXPECT_EQ(ErrorOf([&] { Variant(1).ToObject(); }), kErrTypeMismatch);
  EXPECT_EQ(object.ToObject(), *object.As<ObjectPtr>());
}

TEST(Variant, IntegerConversionsRoundHalfToEvenAndRaiseOnOverflow) {
  // ErrorOf runs each expectation and returns the error raised, 0 if none. A raising row therefore
  // checks only the code, and its integer is never compared. Currency raw 327680000 is 32768, one
  // past the Integer range, and True converts to -1.
  struct Case {
    Variant v;
    long integer;  // 0 with error set: raises
    long error;
  } cases[] = {
      {Variant(2.5), 2, 0},
      {Variant(-3.5), -4, 0},
      {Variant(32767.4), 32767, 0},
      {Variant(32767.5), 0, kErrOverflow},
      {Variant(-32768.5), -32768, 0},  // to even
      {Variant(40000), 0, kErrOverflow},
      {Variant(true), -1, 0},
      {Variant(Currency::FromRaw(25000)), 2, 0},
      {Variant(Currency::FromRaw(327680000)), 0, kErrOverflow},
      {Variant(Dec("-2.5")), -2, 0},
      {Variant(Dec("1e20")), 0, kErrOverflow},
  };
  for (const auto& c : cases) {
    long error =
        ErrorOf([&] { EXPECT_EQ(c.v.ToInteger(), c.integer) << c.v.Text().toStdString(); });
    EXPECT_EQ(error, c.error) << c.v.Text().toStdString();
  }
  EXPECT_EQ(ErrorOf([] { Variant(2147483647.5).ToLong(); }), kErrOverflow);
  // -2147483648.0 is exactly the 32-bit minimum and converts, while half past the maximum raises.
  EXPECT_EQ(Variant(-2147483648.0).ToLong(), INT32_MIN);
}

TEST(Variant, BooleanFromValues) {
  // "True" and "False" are matched ignoring case and surrounding blanks. Numeric text, numbers and
  // Currency are False only when zero.
  struct Case {
    Variant v;
    bool b;
  } cases[] = {
      {Variant("True"), true}, {Variant("false"), false},    {Variant(" TRUE "), true},
      {Variant("0"), false},   {Variant("-1"), true},        {Variant(0.0), false},
      {Variant(0.5), true},    {Variant(Currency()), false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.v.ToBool(), c.b) << c.v.Text().toStdString();
}

TEST(Variant, DatesAndTheirNumbers) {
  // Day zero is 30 December 1899 and the fraction is the time of day, so 18:00 on 12 December 2026
  // is 46368.75. Before day zero the whole part gives the day and the fraction is added to its
  // magnitude, so 06:00 on 29 December 1899 is -1.25 rather than -0.75. Numbers too far from day
  // zero raise overflow.
  struct Case {
    QDateTime d;
    double n;
  } cases[] = {
      {At(1899, 12, 30), 0},          {At(1900, 1, 1), 2}, {At(2026, 12, 12, 18), 46368.75},
      {At(1899, 12, 29, 6), -1.25},  // before day zero the fraction still counts forward
      {At(1800, 1, 1, 12), -36522.5},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(DateToNumber(c.d), c.n) << c.d.toString().toStdString();
    EXPECT_EQ(NumberToDate(c.n), c.d) << c.n;
    EXPECT_EQ(Variant(c.n).ToDate(), c.d) << c.n;
    EXPECT_DOUBLE_EQ(Variant(c.d).ToDouble(), c.n);
  }
  EXPECT_EQ(ErrorOf([] { NumberToDate(3e6); }), kErrOverflow);
  EXPECT_EQ(ErrorOf([] { Variant(-1e6).ToDate(); }), kErrOverflow);

  // A local date-time keeps its wall-clock reading.
  QDateTime local(QDate(2026, 3, 29), QTime(2, 30), QTimeZone("Europe/Madrid"));
  // ToDate gives back the clock time the QDateTime was built with, not one shifted by its time
  // zone.
  EXPECT_EQ(Variant(local).ToDate().time(), local.time());

  // Text dates parse the same under both locales. An impossible day is not a date, and other text
  // raises type mismatch. A number is not a date and a date is not numeric, though each converts
  // to the other.
  for (bool comma : {false, true}) {
    ScopedLocale pin(LocaleOf(comma));
    Variant text("12/12/2026 14:03");
    EXPECT_TRUE(text.IsDate());
    EXPECT_EQ(text.ToDate(), At(2026, 12, 12, 14, 3));
    EXPECT_FALSE(Variant("31/02/2026").IsDate());
    EXPECT_EQ(ErrorOf([] { Variant("no date").ToDate(); }), kErrTypeMismatch);
    EXPECT_FALSE(Variant(5).IsDate());
    EXPECT_FALSE(Variant(QDate(2026, 1, 1)).IsNumeric());
  }
}

TEST(Variant, ComparisonPropagatesNullAndComparesByKind) {
  // CompareValues gives nullopt when either side is Null, otherwise -1, 0 or 1. Each case is also
  // checked with the sides swapped and through Equals and Less. True counts as -1, while Currency,
  // Decimal and numbers compare by value. A date equals its day number, so 1 January 1900 equals
  // 2, and a date also equals its own text. Text mode ignores case but not accents.
  const Compare B = Compare::Binary, T = Compare::Text;
  struct Case {
    Variant a, b;
    Compare mode;
    std::optional<int> cmp;
  } cases[] = {
      {Variant::Null(), Variant(1), B, std::nullopt},
      {Variant("x"), Variant::Null(), T, std::nullopt},
      {Variant::Null(), Variant::Null(), B, std::nullopt},
      {Variant(), Variant(), B, 0},
      {Variant(), Variant(0), B, 0},   // Empty is 0 against a number
      {Variant(), Variant(""), B, 0},  // and "" against a text
      {Variant(), Variant(" "), B, -1},
      {Variant::Integer(2), Variant(10), B, -1},
      {Variant(1), Variant(1.0), B, 0},
      {Variant(true), Variant(-1), B, 0},
      {Variant(Currency::FromRaw(15000)), Variant(1.5), B, 0},
      {Variant(Dec("0.1")), Variant(Currency::FromRaw(1000)), B, 0},
      {Variant(Dec("12345678901234567890.1")), Variant(Dec("12345678901234567890.2")), B, -1},
      {Variant("10"), Variant("9"), B, -1},  // texts compare as texts
      {Variant(10), Variant("9"), B, 1},     // a number against a numeric text as numbers
      {Variant("abc"), Variant(5), B, 1},    // a number is below any other text
      {Variant("a"), Variant("A"), B, 1},
      {Variant("a"), Variant("A"), T, 0},
      {Variant("Ñandú"), Variant("ñANDÚ"), T, 0},
      {Variant("área"), Variant("area"), T, 1},
      {Variant(QDate(2026, 1, 2)), Variant(QDate(2026, 1, 1)), B, 1},
      {Variant(QDate(2026, 1, 1)), Variant("01/01/2026"), B, 0},
      {Variant(QDate(1900, 1, 1)), Variant(2), B, 0},
  };
  for (const auto& c : cases) {
    std::string what = TypeName(c.a).toStdString() + " " + TypeName(c.b).toStdString();
    EXPECT_EQ(CompareValues(c.a, c.b, c.mode), c.cmp) << what;
    std::optional<int> reversed;
    if (c.cmp) reversed = -*c.cmp;
    EXPECT_EQ(CompareValues(c.b, c.a, c.mode), reversed) << what;
    std::optional<bool> eq, less;
    if (c.cmp) {
      eq = *c.cmp == 0;
      less = *c.cmp < 0;
    }
    EXPECT_EQ(Equals(c.a, c.b, c.mode), eq) << what;
    EXPECT_EQ(Less(c.a, c.b, c.mode), less) << what;
  }
  {
    ScopedLocale pin(Locale::Comma());
    EXPECT_EQ(Equals(Variant(1.5), Variant("1,5")), true);
  }
  // Comparing a Nothing object with a number raises type mismatch instead of giving nullopt.
  EXPECT_EQ(ErrorOf([] { Equals(Variant(ObjectPtr()), Variant(1)); }), kErrTypeMismatch);
}

TEST(Variant, ArithmeticPromotesAndWidens) {
  // Integer results widen to Long, and Long results widen to Double, only when they leave their
  // range: Integer -2 * 3 stays Integer. Mixing with Double gives Double, but Currency or Decimal
  // win over Double, and dividing two Longs gives Double. Numeric text joins arithmetic as a
  // number, two texts concatenate, and Empty acts as 0 or "". Adding a number to a date gives a
  // date, subtracting two dates gives days, and a Null operand makes the result Null.
  struct Case {
    Variant result;
    VarType type;
    const char* text;
  } cases[] = {
      {Variant::Integer(32767) + Variant::Integer(1), VarType::Long, "32768"},
      {Variant::Integer(-2) * Variant::Integer(3), VarType::Integer, "-6"},
      {Variant(INT32_MAX) + Variant(1), VarType::Double, "2147483648"},
      {Variant(1) + Variant(0.5), VarType::Double, "1.5"},
      {Variant(1.5) * Variant(Currency::FromRaw(20000)), VarType::Currency, "3"},
      {Variant(Currency::FromRaw(1)) + Variant(Currency::FromRaw(2)), VarType::Currency, "0.0003"},
      {Variant(Dec("0.1")) + Variant(0.2), VarType::Decimal, "0.3"},
      {Variant(1) / Variant(2), VarType::Double, "0.5"},
      {Variant(Dec("1")) / Variant(4), VarType::Decimal, "0.25"},
      {Variant("2") * Variant(3), VarType::Double, "6"},
      {Variant("ab") + Variant("cd"), VarType::String, "abcd"},
      {Variant("ab") + Variant(), VarType::String, "ab"},
      {Variant() + Variant(), VarType::Integer, "0"},
      {Variant(true) + Variant(true), VarType::Integer, "-2"},
      {Variant(QDate(2026, 12, 31)) + Variant(1), VarType::Date, "01/01/2027"},
      {Variant(QDate(2026, 12, 12)) - Variant(QDate(2026, 12, 1)), VarType::Double, "11"},
      {Variant::Null() + Variant(1), VarType::Null, ""},
      {Variant("x") + Variant::Null(), VarType::Null, ""},
  };
  // Pinned so that the expected texts use a point. The results themselves were computed when the
  // table was built.
  ScopedLocale pin(Locale::Point());
  for (const auto& c : cases) {
    EXPECT_EQ(c.result.Type(), c.type) << c.text;
    EXPECT_EQ(c.result.Text(), c.text);
  }
  // Long division by zero raises division by zero, but 0.0 divided by Empty raises overflow.
  // Non-numeric text and an object operand raise type mismatch, and a result past double range
  // raises overflow.
  EXPECT_EQ(ErrorOf([] { Variant(1) / Variant(0); }), kErrDivisionByZero);
  EXPECT_EQ(ErrorOf([] { Variant(0.0) / Variant(); }), kErrOverflow);
  EXPECT_EQ(ErrorOf([] { Variant("x") * Variant(2); }), kErrTypeMismatch);
  EXPECT_EQ(ErrorOf([] { Variant(1e308) * Variant(10); }), kErrOverflow);
  EXPECT_EQ(ErrorOf([] { Variant(ObjectPtr()) + Variant(1); }), kErrTypeMismatch);
}
