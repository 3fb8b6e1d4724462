/*
 * Implements Currency's conversions and arithmetic on a raw int64 that holds the amount times
 * kScale. Every operation works in 128-bit integers so that sums, products and scaled quotients
 * cannot wrap. Checked then narrows the result to int64 and raises an overflow when it does not
 * fit. DivHalfEven does the rounding for products, quotients and RoundedUnits. Parse leaves the
 * reading of text to Decimal.
 */
#include "platform/runtime/currency.h"

#include <cmath>
#include <limits>

#include "platform/runtime/decimal.h"
#include "platform/runtime/err.h"

namespace rt {

namespace {

using i128 = __int128;

// n / d rounded half to even (d != 0).
i128 DivHalfEven(i128 n, i128 d) {
  // Integer division truncates toward zero, so r takes the sign of n. The quotient moves one step
  // away from zero when |r| is more than half of |d|, or exactly half with q odd. For example,
  // 25/10 gives q=2, twice=10 equal to ad and q even, so it stays 2; 35/10 gives q=3, odd, so it
  // becomes 4.
  i128 q = n / d, r = n % d;
  i128 twice = (r < 0 ? -r : r) * 2, ad = d < 0 ? -d : d;
  if (twice > ad || (twice == ad && (q & 1) != 0)) q += ((n < 0) != (d < 0)) ? -1 : 1;
  return q;
}

// Raises rather than letting the value wrap when it is cast to int64.
Currency Checked(i128 raw) {
  if (raw > std::numeric_limits<int64_t>::max() || raw < std::numeric_limits<int64_t>::min())
    Raise(kErrOverflow);
  return Currency::FromRaw(int64_t(raw));
}

}  // namespace

Currency Currency::FromLong(int64_t units) {
  return Checked(i128(units) * kScale);
}

Currency Currency::FromDouble(double d) {
  // Scaled, then rounded half to even, as the language converts. The whole part is scaled
  // exactly, so large amounts keep every digit the double holds.
  if (!std::isfinite(d) || std::fabs(d) >= 1e15) Raise(kErrOverflow);
  double whole = std::trunc(d);
  // Only the fraction is scaled in double; f is its floor in ten-thousandths, and diff decides the
  // half-to-even step on that last digit.
  double x = (d - whole) * double(kScale);
  double f = std::floor(x);
  double diff = x - f;
  if (diff > 0.5 || (diff == 0.5 && std::fmod(f, 2.0) != 0)) f += 1;
  return Checked(i128(int64_t(whole)) * kScale + int64_t(f));
}

std::optional<Currency> Currency::Parse(const QString& text, const Locale& l) {
  std::optional<Decimal> d = Decimal::FromText(text, l);
  if (!d) return std::nullopt;
  // ToScaled(4) rounds the decimal half to even to four places. It gives nothing when the result
  // is beyond int64, and that is raised as an overflow.
  std::optional<int64_t> raw = d->ToScaled(4);
  if (!raw) Raise(kErrOverflow);
  return FromRaw(*raw);
}

QString Currency::ToString(const Locale& l) const {
  // The magnitude is taken as uint64 so that the int64 minimum negates without overflow.
  uint64_t mag = raw_ < 0 ? 0 - uint64_t(raw_) : uint64_t(raw_);
  QString out = QString::number(mag / kScale);
  uint64_t frac = mag % kScale;
  if (frac != 0) {
    // For example, raw 125000 gives 12 and frac 5000, so "5000" is chopped to "5" and the text is
    // "12,5" under a comma locale. Raw -1 gives "0", then ",0001", then the sign.
    QString digits = QString::number(frac).rightJustified(4, QLatin1Char('0'));
    while (digits.endsWith(QLatin1Char('0'))) digits.chop(1);
    out += l.decimal + digits;
  }
  if (raw_ < 0) out.prepend(QLatin1Char('-'));
  return out;
}

int64_t Currency::RoundedUnits() const {
  return int64_t(DivHalfEven(raw_, kScale));
}

Currency Currency::operator+(Currency o) const {
  return Checked(i128(raw_) + o.raw_);
}

Currency Currency::operator-(Currency o) const {
  return Checked(i128(raw_) - o.raw_);
}

Currency Currency::operator-() const {
  return Checked(-i128(raw_));
}

Currency Currency::operator*(Currency o) const {
  // The product of two raw values carries the scale twice, 10^8, so one division by kScale brings
  // it back to 10^4.
  return Checked(DivHalfEven(i128(raw_) * o.raw_, kScale));
}

Currency Currency::operator/(Currency o) const {
  if (o.raw_ == 0) Raise(raw_ == 0 ? kErrOverflow : kErrDivisionByZero);  // 0/0 is an overflow
  // The numerator is scaled up first so that the quotient keeps four decimals. For example, raw
  // 10000 / raw 30000 is 10^8/30000, which rounds to 3333, that is 0.3333.
  return Checked(DivHalfEven(i128(raw_) * kScale, o.raw_));
}

}  // namespace rt
