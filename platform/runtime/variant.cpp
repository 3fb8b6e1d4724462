#include "platform/runtime/variant.h"

#include <QTimeZone>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/runtime/dates.h"
#include "platform/runtime/err.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/strings.h"

namespace rt {

namespace {

// Index of each alternative of the storage.
enum Kind {
  // The order must match the alternatives of the storage, since every switch compares v_.index()
  // with these values.
  kEmpty,
  kNull,
  kBool,
  kInt16,
  kInt32,
  kDouble,
  kCurrency,
  kDecimal,
  kDate,
  kString,
  kObject
};

const QDate kDayZero(1899, 12, 30);
// One day is 1.0 in a date number, so noon adds 0.5.
constexpr double kMsPerDay = 86400000.0;

QDateTime Wall(const QDate& d, const QTime& t) {
  // Wall times are kept in UTC so that no local offset or daylight change alters the stored clock
  // time.
  return QDateTime(d, t, QTimeZone::utc());
}

int16_t CheckedInteger(int64_t v) {
  // For example, 40000 raises overflow.
  if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max())
    Raise(kErrOverflow);
  return int16_t(v);
}

int32_t CheckedLong(int64_t v) {
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    Raise(kErrOverflow);
  return int32_t(v);
}

// The value of a conversion that may fail, or error `number` when it failed.
template <class T>
T ValueOr(std::optional<T> v, long number) {
  if (!v) Raise(number);
  return *std::move(v);
}

int64_t DecimalUnits(const Decimal& d) {
  // The Decimal at scale 0 as a 64-bit count; when there is no result, overflow is raised.
  return ValueOr(d.ToScaled(0), kErrOverflow);
}

}  // namespace

// ---- Dates ------------------------------------------------------------------------------------

double DateToNumber(const QDateTime& d) {
  double days = double(kDayZero.daysTo(d.date()));
  // For example, 6:00 on the day after kDayZero gives 1.25, while 6:00 on the day before gives -1
  // - 0.25 = -1.25.
  double fraction = d.time().msecsSinceStartOfDay() / kMsPerDay;
  // Before day zero the whole part counts backwards and the fraction forwards.
  return days < 0 ? days - fraction : days + fraction;
}

QDateTime NumberToDate(double n) {
  // NaN, infinities and numbers outside [-657434, 2958466) raise overflow.
  if (!std::isfinite(n) || n < -657434.0 || n >= 2958466.0) Raise(kErrOverflow);
  double whole = std::trunc(n);
  // The fraction is taken as a magnitude, the reverse of DateToNumber: -1.25 gives whole -1 and
  // 6:00.
  double fraction = std::fabs(n - whole);
  qint64 ms = qint64(std::llround(fraction * kMsPerDay));
  QDate day = kDayZero.addDays(qint64(whole));
  if (ms >= qint64(kMsPerDay)) {  // rounds up to the next midnight
    // A fraction within half a millisecond of 1 rounds to 86400000 ms, which QTime cannot hold.
    // The day therefore moves one further from day zero, and the time becomes midnight.
    day = day.addDays(n < 0 ? -1 : 1);
    ms = 0;
  }
  return Wall(day, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

// ---- Construction and type --------------------------------------------------------------------

Variant::Variant(const QDateTime& d) {
  // An invalid date gives Null, and an invalid time keeps the date at midnight. The date and time
  // fields are reinterpreted as UTC, so the source's zone offset is dropped.
  if (d.date().isValid())
    v_ = DateValue{Wall(d.date(), d.time().isValid() ? d.time() : QTime(0, 0))};
  else
    v_ = NullTag{};
}

Variant::Variant(const QDate& d) : Variant(QDateTime(d, QTime(0, 0), QTimeZone::utc())) {}

VarType Variant::Type() const {
  // Every index past kString, that is kObject, maps to Object.
  switch (v_.index()) {
    case kEmpty:
      return VarType::Empty;
    case kNull:
      return VarType::Null;
    case kBool:
      return VarType::Boolean;
    case kInt16:
      return VarType::Integer;
    case kInt32:
      return VarType::Long;
    case kDouble:
      return VarType::Double;
    case kCurrency:
      return VarType::Currency;
    case kDecimal:
      return VarType::Decimal;
    case kDate:
      return VarType::Date;
    case kString:
      return VarType::String;
    default:
      return VarType::Object;
  }
}

QString TypeName(const Variant& v) {
  switch (v.Type()) {
    case VarType::Empty:
      return QStringLiteral("Empty");
    case VarType::Null:
      return QStringLiteral("Null");
    case VarType::Boolean:
      return QStringLiteral("Boolean");
    case VarType::Integer:
      return QStringLiteral("Integer");
    case VarType::Long:
      return QStringLiteral("Long");
    case VarType::Double:
      return QStringLiteral("Double");
    case VarType::Currency:
      return QStringLiteral("Currency");
    case VarType::Decimal:
      return QStringLiteral("Decimal");
    case VarType::Date:
      return QStringLiteral("Date");
    case VarType::String:
      return QStringLiteral("String");
    default: {
      const ObjectPtr* o = v.As<ObjectPtr>();
      // An object reports its own type name; a null object pointer gives "Nothing".
      return *o ? (*o)->TypeName() : QStringLiteral("Nothing");
    }
  }
}

bool Variant::IsNumeric() const {
  // Empty, Booleans and every numeric kind count as numeric. A text counts only when ParseNumber
  // accepts it, and Null, dates and objects never do.
  switch (v_.index()) {
    case kNull:
    case kDate:
    case kObject:
      return false;
    case kString:
      return rt::IsNumeric(std::get<QString>(v_));
    default:
      return true;
  }
}

bool Variant::IsDate() const {
  if (v_.index() == kDate) return true;
  if (v_.index() == kString) return ParseDate(std::get<QString>(v_)).has_value();
  return false;
}

// ---- Conversions ------------------------------------------------------------------------------

bool Variant::ToBool() const {
  switch (v_.index()) {
    case kEmpty:
      return false;
    case kNull:
      Raise(kErrInvalidNull);
    case kBool:
      return std::get<bool>(v_);
    case kInt16:
      return std::get<int16_t>(v_) != 0;
    case kInt32:
      return std::get<int32_t>(v_) != 0;
    case kDouble:
      return std::get<double>(v_) != 0;
    case kCurrency:
      return std::get<Currency>(v_).Raw() != 0;
    case kDecimal:
      return !std::get<Decimal>(v_).IsZero();
    case kDate:
      return DateToNumber(std::get<DateValue>(v_).value) != 0;
    case kString: {
      const QString& s = std::get<QString>(v_);
      QString t = Trim(s);
      // "True" and "False" in any case, with blanks trimmed, are read as words. Any other text
      // must be a number, where nonzero means True, and CDbl raises 13 otherwise.
      if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
      if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
      return CDbl(s) != 0;
    }
    default:
      Raise(kErrTypeMismatch);
  }
}

int16_t Variant::ToInteger() const {
  // Goes through ToLong and then the 16-bit check, so the Double 40000 raises overflow.
  return CheckedInteger(ToLong());
}

int32_t Variant::ToLong() const {
  switch (v_.index()) {
    case kEmpty:
      return 0;
    case kNull:
      Raise(kErrInvalidNull);
    case kBool:
      // True is -1, as in the language.
      return std::get<bool>(v_) ? -1 : 0;
    case kInt16:
      return std::get<int16_t>(v_);
    case kInt32:
      return std::get<int32_t>(v_);
    case kCurrency:
      // Currency is rounded to whole units first, then checked against the 32-bit range.
      return CheckedLong(std::get<Currency>(v_).RoundedUnits());
    case kDecimal:
      return CheckedLong(DecimalUnits(std::get<Decimal>(v_)));
    case kObject:
      Raise(kErrTypeMismatch);
    default:
      // Doubles, dates and texts go through CLng, which rounds halves to even: 2.5 gives 2 and 3.5
      // gives 4.
      return CLng(ToDouble());
  }
}

double Variant::ToDouble() const {
  switch (v_.index()) {
    case kEmpty:
      return 0;
    case kNull:
      Raise(kErrInvalidNull);
    case kBool:
      return std::get<bool>(v_) ? -1 : 0;
    case kInt16:
      return std::get<int16_t>(v_);
    case kInt32:
      return std::get<int32_t>(v_);
    case kDouble:
      return std::get<double>(v_);
    case kCurrency:
      return std::get<Currency>(v_).ToDouble();
    case kDecimal:
      return std::get<Decimal>(v_).ToDouble();
    case kDate:
      return DateToNumber(std::get<DateValue>(v_).value);
    case kString:
      return CDbl(std::get<QString>(v_));
    default:
      Raise(kErrTypeMismatch);
  }
}

Currency Variant::ToCurrency() const {
  switch (v_.index()) {
    // Booleans and integers go through ToLong, so True gives -1. A Decimal is rescaled to 4
    // decimals, and overflow is raised if it does not fit.
    case kEmpty:
      return Currency();
    case kNull:
      Raise(kErrInvalidNull);
    case kBool:
    case kInt16:
    case kInt32:
      return Currency::FromLong(ToLong());
    case kCurrency:
      return std::get<Currency>(v_);
    case kDecimal:
      return Currency::FromRaw(ValueOr(std::get<Decimal>(v_).ToScaled(4), kErrOverflow));
    case kString:
      // A text uses Currency's own parser, and a failure is a type mismatch rather than an
      // overflow.
      return ValueOr(Currency::Parse(std::get<QString>(v_)), kErrTypeMismatch);
    case kObject:
      Raise(kErrTypeMismatch);
    default:
      return Currency::FromDouble(ToDouble());
  }
}

Decimal Variant::ToDecimal() const {
  switch (v_.index()) {
    case kEmpty:
      return Decimal();
    case kNull:
      Raise(kErrInvalidNull);
    case kBool:
    case kInt16:
    case kInt32:
      return Decimal::FromLong(ToLong());
    case kCurrency:
      // The raw Currency is already scaled by 4, so raw 12345 becomes exactly 1.2345.
      return Decimal::FromScaled(std::get<Currency>(v_).Raw(), 4);
    case kDecimal:
      return std::get<Decimal>(v_);
    case kString:
      return ValueOr(Decimal::FromText(std::get<QString>(v_)), kErrTypeMismatch);
    case kObject:
      Raise(kErrTypeMismatch);
    default:
      return Decimal::FromDouble(ToDouble());
  }
}

QDateTime Variant::ToDate() const {
  switch (v_.index()) {
    case kNull:
      Raise(kErrInvalidNull);
    case kDate:
      return std::get<DateValue>(v_).value;
    case kString: {
      const QDateTime d = ValueOr(ParseDate(std::get<QString>(v_)), kErrTypeMismatch);
      // A parsed text date is rebuilt as UTC wall time, as the constructor does.
      return Wall(d.date(), d.time());
    }
    case kObject:
      Raise(kErrTypeMismatch);
    default:
      return NumberToDate(ToDouble());
  }
}

QString Variant::ToString() && {
  // A text is moved out of the temporary; every other kind uses the const overload.
  if (QString* s = std::get_if<QString>(&v_)) return std::move(*s);
  return std::as_const(*this).ToString();
}

QString Variant::ToString() const& {
  const Locale& l = Locale::Current();
  switch (v_.index()) {
    case kEmpty:
      return QString();
    case kNull:
      Raise(kErrInvalidNull);
    case kBool:
      return std::get<bool>(v_) ? QStringLiteral("True") : QStringLiteral("False");
    case kInt16:
      return QString::number(std::get<int16_t>(v_));
    case kInt32:
      return QString::number(std::get<int32_t>(v_));
    case kDouble:
      return FormatGeneral(std::get<double>(v_), l);
    case kCurrency:
      return std::get<Currency>(v_).ToString(l);
    case kDecimal:
      return std::get<Decimal>(v_).ToString(l.decimal);
    case kDate:
      return FormatDateGeneral(std::get<DateValue>(v_).value, l);
    case kString:
      return std::get<QString>(v_);
    default:
      Raise(kErrTypeMismatch);
  }
}

ObjectPtr Variant::ToObject() const {
  if (!IsObject()) Raise(kErrTypeMismatch);
  return std::get<ObjectPtr>(v_);
}

QString Variant::Text() const {
  // Null and Empty both give "", so callers can read the text without raising invalid null.
  if (IsNull() || IsEmpty()) return QString();
  return ToString();
}

// ---- Comparison -------------------------------------------------------------------------------

std::optional<int> CompareValues(const Variant& a, const Variant& b, Compare c) {
  // Null on either side gives no result, meaning the comparison itself is Null.
  if (a.IsNull() || b.IsNull()) return std::nullopt;
  if (a.IsObject() || b.IsObject()) Raise(kErrTypeMismatch);
  auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
  // Texts, and Empty against a text.
  if ((a.IsString() || a.IsEmpty()) && (b.IsString() || b.IsEmpty()))
    return StrComp(a.Text(), b.Text(), c);
  if (a.IsString() != b.IsString()) {
    // One side is a number or a date, the other a text.
    const Variant& text = a.IsString() ? a : b;
    const Variant& other = a.IsString() ? b : a;
    // sign is computed with other first, so flipping gives the result from a's side.
    int flip = a.IsString() ? -1 : 1;  // result as seen from `other` first
    const QString& s = *text.As<QString>();
    if (other.Type() == VarType::Date) {
      // A text that parses as a date compares with a date by day number. Otherwise it falls
      // through to the numeric rules.
      if (std::optional<QDateTime> d = ParseDate(s))
        return flip * sign(DateToNumber(other.ToDate()), DateToNumber(*d));
    }
    // A non-numeric text is greater than any number: 5 against "x" gives -1, and "x" against 5
    // gives 1.
    if (!rt::IsNumeric(s)) return flip * -1;
    return flip * sign(other.ToDouble(), CDbl(s));
  }
  // Both are numbers, Booleans, dates or Empty.
  auto isType = [&](VarType t) { return a.Type() == t || b.Type() == t; };
  // The widest type decides. Double or Date compare as doubles, then Decimal, then Currency;
  // otherwise both compare as Longs, with Empty as 0 and True as -1.
  if (isType(VarType::Double) || isType(VarType::Date)) return sign(a.ToDouble(), b.ToDouble());
  if (isType(VarType::Decimal)) return a.ToDecimal().Compare(b.ToDecimal());
  if (isType(VarType::Currency)) return sign(a.ToCurrency(), b.ToCurrency());
  return sign(a.ToLong(), b.ToLong());
}

std::optional<bool> Equals(const Variant& a, const Variant& b, Compare c) {
  std::optional<int> r = CompareValues(a, b, c);
  if (!r) return std::nullopt;
  return *r == 0;
}

std::optional<bool> Less(const Variant& a, const Variant& b, Compare c) {
  std::optional<int> r = CompareValues(a, b, c);
  if (!r) return std::nullopt;
  return *r < 0;
}

// ---- Arithmetic -------------------------------------------------------------------------------

namespace {

// The order matters: the higher rank of the two operands is the type the operation runs in.
enum Rank { kRankInteger, kRankLong, kRankDouble, kRankCurrency, kRankDecimal };

Rank RankOf(const Variant& v) {
  switch (v.Type()) {
    case VarType::Empty:
    case VarType::Boolean:
    case VarType::Integer:
      return kRankInteger;
    case VarType::Long:
      return kRankLong;
    case VarType::Currency:
      return kRankCurrency;
    case VarType::Decimal:
      return kRankDecimal;
    default:
      return kRankDouble;  // Double, Date, a numeric text
  }
}

Variant Arithmetic(const Variant& a, const Variant& b, char op) {
  // Null on either side makes the result Null, before any type check.
  if (a.IsNull() || b.IsNull()) return Variant::Null();
  if (a.IsObject() || b.IsObject()) Raise(kErrTypeMismatch);
  // Two texts, or a text and Empty, concatenate with +. Two Empties fall through and add as
  // Integers to 0. A text beside a number adds numerically, so "1" + 2 gives the Double 3.
  if (op == '+' && (a.IsString() || a.IsEmpty()) && (b.IsString() || b.IsEmpty()) &&
      !(a.IsEmpty() && b.IsEmpty()))
    return Variant(a.Text() + b.Text());
  bool dateA = a.Type() == VarType::Date, dateB = b.Type() == VarType::Date;
  // A date plus or minus anything yields a Date through NumberToDate. Only a date minus a date
  // gives the Double day count.
  if ((dateA || dateB) && (op == '+' || op == '-')) {
    double r = op == '+' ? a.ToDouble() + b.ToDouble() : a.ToDouble() - b.ToDouble();
    if (op == '-' && dateA && dateB) return Variant(r);
    return Variant(NumberToDate(r));
  }
  Rank rank = std::max(RankOf(a), RankOf(b));
  // Division always runs in Double unless a Decimal is involved, so 7 / 2 gives 3.5 even for two
  // Integers.
  if (op == '/' && rank != kRankDecimal) rank = kRankDouble;
  if (op == '/') {
    // Any zero divisor: 0/0 is an overflow, anything else a division by zero.
    bool zeroB = rank == kRankDecimal ? b.ToDecimal().IsZero() : b.ToDouble() == 0;
    if (zeroB) {
      bool zeroA = rank == kRankDecimal ? a.ToDecimal().IsZero() : a.ToDouble() == 0;
      Raise(zeroA ? kErrOverflow : kErrDivisionByZero);
    }
  }
  switch (rank) {
    case kRankInteger:
    case kRankLong: {
      int64_t x = a.ToLong(), y = b.ToLong();
      // The result is computed in 64 bits so that overflow is seen. 30000 + 30000 = 60000 widens
      // to a Long, and a product beyond 32 bits becomes a Double rather than raising.
      int64_t r = op == '+' ? x + y : op == '-' ? x - y : x * y;
      if (rank == kRankInteger && r >= INT16_MIN && r <= INT16_MAX)
        return Variant::Integer(int16_t(r));
      if (r >= INT32_MIN && r <= INT32_MAX) return Variant(int32_t(r));
      return Variant(double(r));
    }
    case kRankDouble: {
      double x = a.ToDouble(), y = b.ToDouble();
      double r = op == '+' ? x + y : op == '-' ? x - y : op == '*' ? x * y : x / y;
      // Infinite or NaN results raise overflow; zero divisors were already handled above.
      if (!std::isfinite(r)) Raise(kErrOverflow);
      return Variant(r);
    }
    case kRankCurrency: {
      Currency x = a.ToCurrency(), y = b.ToCurrency();
      return Variant(op == '+' ? x + y : op == '-' ? x - y : x * y);
    }
    case kRankDecimal: {
      Decimal x = a.ToDecimal(), y = b.ToDecimal();
      // Decimal division goes through doubles, so the quotient has at most a double's precision.
      if (op == '/') return Variant(Decimal::FromDouble(x.ToDouble() / y.ToDouble()));
      return Variant(op == '+' ? x + y : op == '-' ? x - y : x * y);
    }
  }
  return Variant();
}

}  // namespace

Variant operator+(const Variant& a, const Variant& b) {
  // All four operators share Arithmetic, and the character selects the operation in each rank's
  // branch.
  return Arithmetic(a, b, '+');
}
Variant operator-(const Variant& a, const Variant& b) {
  return Arithmetic(a, b, '-');
}
Variant operator*(const Variant& a, const Variant& b) {
  return Arithmetic(a, b, '*');
}
Variant operator/(const Variant& a, const Variant& b) {
  return Arithmetic(a, b, '/');
}

}  // namespace rt
