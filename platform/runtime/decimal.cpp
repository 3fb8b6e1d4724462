#include "platform/runtime/decimal.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/runtime/err.h"
#include "platform/runtime/numbers.h"

namespace rt {

namespace {

using u128 = unsigned __int128;

// A 256-bit unsigned integer: room for exact sums, products and alignments of two 96-bit
// magnitudes before the result is rounded back into 96 bits.
struct U256 {
  uint64_t w[4] = {0, 0, 0, 0};  // low word first

  static U256 From(u128 v) {
    U256 r;
    r.w[0] = uint64_t(v);
    r.w[1] = uint64_t(v >> 64);
    return r;
  }
  bool IsZero() const { return (w[0] | w[1] | w[2] | w[3]) == 0; }
  bool Fits96() const { return w[3] == 0 && w[2] == 0 && (w[1] >> 32) == 0; }
  u128 Low128() const { return (u128(w[1]) << 64) | w[0]; }

  // *this *= m; returns false when the product does not fit in 256 bits.
  bool MulSmall(uint64_t m) {
    u128 carry = 0;
    for (auto& x : w) {
      u128 p = u128(x) * m + carry;
      x = uint64_t(p);
      carry = p >> 64;
    }
    return carry == 0;
  }
  // *this /= d; returns the remainder.
  uint64_t DivSmall(uint64_t d) {
    u128 rem = 0;
    for (int i = 3; i >= 0; --i) {
      u128 cur = (rem << 64) | w[i];
      w[i] = uint64_t(cur / d);
      rem = cur % d;
    }
    return uint64_t(rem);
  }
  void Add(const U256& o) {
    u128 carry = 0;
    for (int i = 0; i < 4; ++i) {
      u128 s = u128(w[i]) + o.w[i] + carry;
      w[i] = uint64_t(s);
      carry = s >> 64;
    }
  }
  void Sub(const U256& o) {  // requires *this >= o
    uint64_t borrow = 0;
    for (int i = 0; i < 4; ++i) {
      uint64_t a = w[i], b = o.w[i];
      uint64_t d = a - b - borrow;
      borrow = (a < b || (a == b && borrow)) ? 1 : 0;
      w[i] = d;
    }
  }
  int Cmp(const U256& o) const {
    for (int i = 3; i >= 0; --i) {
      if (w[i] != o.w[i]) return w[i] < o.w[i] ? -1 : 1;
    }
    return 0;
  }
  bool MulPow10(int k) {
    for (; k > 0; --k) {
      if (!MulSmall(10)) return false;
    }
    return true;
  }
  // Divides by 10^k rounding half to even.
  void DivPow10Rounded(int k) {
    if (k <= 0) return;
    bool sticky = false;
    uint64_t last = 0;
    for (int i = 0; i < k; ++i) {
      if (last != 0) sticky = true;
      last = DivSmall(10);
    }
    bool odd = w[0] & 1;
    if (last > 5 || (last == 5 && (sticky || odd))) Add(From(1));
  }
};

}  // namespace

// Reaches the private representation from the helpers of this file.
struct DecimalAccess {
  static u128 Mag(const Decimal& d) { return (u128(d.hi_) << 64) | (u128(d.mid_) << 32) | d.lo_; }
  static U256 Wide(const Decimal& d) { return U256::From(Mag(d)); }
  // Rounds an exact value m x 10^-scale into a Decimal: at most 28 decimals and 96 bits,
  // giving up decimals (half to even) as needed. Raises 6 when even the integer does not fit.
  static Decimal Fit(const U256& m, long scale, bool negative) {
    if (scale < 0) {
      U256 up = m;
      if (!up.IsZero() && (scale < -60 || !up.MulPow10(int(-scale)))) Raise(kErrOverflow);
      return Fit(up, 0, negative);
    }
    int k = scale > Decimal::kMaxScale ? int(scale - Decimal::kMaxScale) : 0;
    for (;; ++k) {
      if (k > scale) Raise(kErrOverflow);
      U256 q = m;
      q.DivPow10Rounded(k);
      if (q.Fits96()) return Make(q.Low128(), int(scale - k), negative);
    }
  }
  static Decimal Make(u128 mag, int scale, bool negative) {
    Decimal d;
    d.lo_ = uint32_t(mag);
    d.mid_ = uint32_t(mag >> 32);
    d.hi_ = uint32_t(mag >> 64);
    d.scale_ = uint8_t(scale);
    d.negative_ = negative && mag != 0;
    return d;
  }
  // Both magnitudes at the larger of the two scales.
  static int Align(const Decimal& a, const Decimal& b, U256* ma, U256* mb) {
    *ma = Wide(a);
    *mb = Wide(b);
    int s = std::max(a.scale_, b.scale_);
    ma->MulPow10(s - a.scale_);
    mb->MulPow10(s - b.scale_);
    return s;
  }
  static Decimal AddSigned(const Decimal& a, const Decimal& b, bool negateB) {
    U256 ma, mb;
    int s = Align(a, b, &ma, &mb);
    bool nb = b.negative_ != negateB;
    if (a.negative_ == nb) {
      ma.Add(mb);
      return Fit(ma, s, a.negative_);
    }
    if (ma.Cmp(mb) >= 0) {
      ma.Sub(mb);
      return Fit(ma, s, a.negative_);
    }
    mb.Sub(ma);
    return Fit(mb, s, nb);
  }
};

namespace {

enum class ParseStatus { Ok, Bad, Overflow };

ParseStatus ParsePlain(const QString& text, Decimal* out) {
  int i = 0, n = text.size();
  bool negative = false;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  // Significant digits, leading zeros dropped. Past 76 digits only whether anything non-zero
  // followed matters, which one sticky digit keeps for the final rounding.
  std::string digits;
  bool sticky = false;
  long dropped = 0, fracLen = 0;
  int mantissaDigits = 0;
  bool inFraction = false;
  for (; i < n; ++i) {
    char16_t c = text[i].unicode();
    if (c == u'.' && !inFraction) {
      inFraction = true;
      continue;
    }
    if (c < u'0' || c > u'9') break;
    ++mantissaDigits;
    if (inFraction) ++fracLen;
    if (digits.empty() && c == u'0') continue;
    if (digits.size() < 75) {
      digits.push_back(char(c));
    } else {
      ++dropped;
      if (c != u'0') sticky = true;
    }
  }
  if (mantissaDigits == 0) return ParseStatus::Bad;
  long exponent = 0;
  if (i < n && (text[i] == u'e' || text[i] == u'E')) {
    ++i;
    bool expNegative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) expNegative = text[i++] == u'-';
    int expDigits = 0;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i, ++expDigits) {
      if (exponent < 1000000) exponent = exponent * 10 + (text[i].unicode() - u'0');
    }
    if (expDigits == 0) return ParseStatus::Bad;
    if (expNegative) exponent = -exponent;
  }
  if (i != n) return ParseStatus::Bad;
  if (dropped > 0) {
    digits.push_back(sticky ? '1' : '0');
    --dropped;
  }
  U256 m;
  for (char c : digits) {
    m.MulSmall(10);
    m.Add(U256::From(u128(c - '0')));
  }
  long scale = fracLen - exponent - dropped;
  if (m.IsZero()) scale = 0;
  if (scale < -40) return ParseStatus::Overflow;
  if (scale > 120) {  // far below the smallest decimal
    *out = Decimal();
    return ParseStatus::Ok;
  }
  try {
    *out = DecimalAccess::Fit(m, scale, negative);
  } catch (const Error&) {
    return ParseStatus::Overflow;
  }
  return ParseStatus::Ok;
}

// The common short text "[-]digits[<decimal>digits]" (up to 18 digits, no blanks, groups or
// exponent) read directly, as the full conversion would read it; nothing for any other text.
std::optional<Decimal> PlainNumber(const QString& text, const Locale& l) {
  const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  // Only where the locale cannot give these characters another meaning.
  if ((l.decimal != u'.' && l.decimal != u',') || l.group == l.decimal || l.group == u'-' ||
      isDigit(l.group.unicode()))
    return std::nullopt;
  const qsizetype n = text.size();
  const QChar* p = text.constData();
  qsizetype i = 0;
  const bool negative = n > 0 && p[0] == u'-';
  if (negative) ++i;
  int64_t value = 0;
  int digits = 0, scale = 0;
  bool fraction = false;
  for (; i < n; ++i) {
    const char16_t c = p[i].unicode();
    if (isDigit(c)) {
      if (++digits > 18) return std::nullopt;
      value = value * 10 + (c - u'0');
      if (fraction) ++scale;
    } else if (c == l.decimal.unicode() && !fraction) {
      fraction = true;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0) return std::nullopt;
  if (value == 0) scale = 0;  // zero has no decimals and no sign
  return Decimal::FromScaled(negative ? -value : value, scale);
}

}  // namespace

Decimal Decimal::FromLong(int64_t v) {
  u128 mag = v < 0 ? u128(-(v + 1)) + 1 : u128(v);
  return DecimalAccess::Make(mag, 0, v < 0);
}

Decimal Decimal::FromScaled(int64_t value, int scale) {
  if (scale < 0 || scale > kMaxScale) Raise(kErrInvalidCall);
  Decimal d = FromLong(value);
  d.scale_ = uint8_t(scale);
  return d;
}

Decimal Decimal::FromDouble(double d) {
  if (!std::isfinite(d)) Raise(kErrOverflow);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", d);
  Decimal r;
  if (ParsePlain(QString::fromLatin1(buf), &r) != ParseStatus::Ok) Raise(kErrOverflow);
  // Drop the trailing zeros of the 15 digits: CDec(0.5) has one decimal.
  u128 mag = DecimalAccess::Mag(r);
  int scale = r.scale_;
  while (scale > 0 && mag % 10 == 0) {
    mag /= 10;
    --scale;
  }
  return DecimalAccess::Make(mag, scale, r.negative_);
}

bool Decimal::Parse(const QString& text, Decimal* out) {
  Decimal d;
  if (ParsePlain(text, &d) != ParseStatus::Ok) return false;
  *out = d;
  return true;
}

std::optional<Decimal> Decimal::FromText(const QString& text, const Locale& l) {
  if (std::optional<Decimal> d = PlainNumber(text, l)) return d;
  std::optional<double> number = ParseNumber(text, l);
  if (!number) {
    // A number beyond a Double is beyond a Decimal too: out of range, not "not a number".
    try {
      CDbl(text, l);
    } catch (const Error& e) {
      if (e.Number() == kErrOverflow) throw;
    }
    return std::nullopt;
  }
  // The locale's parser decided that this is a number; read the same text exactly.
  QString plain;
  plain.reserve(text.size());
  for (QChar c : text) {
    if (c == l.group && l.group != l.decimal) continue;
    if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) continue;
    plain.append(c == l.decimal ? QLatin1Char('.') : c);
  }
  Decimal d;
  switch (ParsePlain(plain, &d)) {
    case ParseStatus::Ok:
      return d;
    case ParseStatus::Overflow:
      Raise(kErrOverflow);
    case ParseStatus::Bad:
      break;
  }
  return FromDouble(*number);  // a form only the locale's parser knows
}

double Decimal::ToDouble() const {
  std::string s = ToString().toStdString();
  double d = 0;
  std::from_chars(s.data(), s.data() + s.size(), d);
  return d;
}

QString Decimal::ToString(QChar decimalSeparator) const {
  u128 mag = DecimalAccess::Mag(*this);
  std::string digits;
  do {
    digits.insert(digits.begin(), char('0' + int(mag % 10)));
    mag /= 10;
  } while (mag != 0);
  int scale = scale_;
  if (int(digits.size()) <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
  std::string intPart = digits.substr(0, digits.size() - scale);
  std::string frac = digits.substr(digits.size() - scale);
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  QString out = QString::fromLatin1(intPart.c_str());
  if (!frac.empty()) out += decimalSeparator + QString::fromLatin1(frac.c_str());
  if (negative_ && !IsZero()) out.prepend(QLatin1Char('-'));
  return out;
}

std::optional<int64_t> Decimal::ToScaled(int scale) const {
  U256 m = DecimalAccess::Wide(*this);
  if (scale_ > scale) {
    m.DivPow10Rounded(scale_ - scale);
  } else if (!m.MulPow10(scale - scale_)) {
    return std::nullopt;
  }
  if (m.w[3] | m.w[2] | m.w[1]) return std::nullopt;
  uint64_t mag = m.w[0];
  if (negative_) {
    if (mag > (uint64_t(1) << 63)) return std::nullopt;
    return int64_t(0 - mag);
  }
  if (mag >= (uint64_t(1) << 63)) return std::nullopt;
  return int64_t(mag);
}

Decimal Decimal::operator+(const Decimal& o) const {
  return DecimalAccess::AddSigned(*this, o, false);
}

Decimal Decimal::operator-(const Decimal& o) const {
  return DecimalAccess::AddSigned(*this, o, true);
}

Decimal Decimal::operator*(const Decimal& o) const {
  U256 a = DecimalAccess::Wide(*this);
  u128 b = DecimalAccess::Mag(o);
  U256 low = a, high = a;
  low.MulSmall(uint64_t(b));
  high.MulSmall(uint64_t(b >> 64));
  // high << 64
  high.w[3] = high.w[2];
  high.w[2] = high.w[1];
  high.w[1] = high.w[0];
  high.w[0] = 0;
  low.Add(high);
  return DecimalAccess::Fit(low, long(scale_) + o.scale_, negative_ != o.negative_);
}

Decimal Decimal::operator-() const {
  Decimal d = *this;
  d.negative_ = !negative_ && !IsZero();
  return d;
}

Decimal Decimal::Rounded(int decimals) const {
  if (decimals < 0) Raise(kErrInvalidCall);
  if (decimals >= scale_) return *this;
  U256 m = DecimalAccess::Wide(*this);
  m.DivPow10Rounded(scale_ - decimals);
  return DecimalAccess::Make(m.Low128(), decimals, negative_);
}

int Decimal::Compare(const Decimal& o) const {
  bool za = IsZero(), zb = o.IsZero();
  if (za && zb) return 0;
  bool na = negative_ && !za, nb = o.negative_ && !zb;
  if (na != nb) return na ? -1 : 1;
  U256 ma, mb;
  DecimalAccess::Align(*this, o, &ma, &mb);
  int c = ma.Cmp(mb);
  return na ? -c : c;
}

void Decimal::Pack(unsigned char* out) const {
  std::memcpy(out, &lo_, 4);
  std::memcpy(out + 4, &mid_, 4);
  std::memcpy(out + 8, &hi_, 4);
  out[12] = scale_;
  out[13] = negative_ ? 1 : 0;
}

Decimal Decimal::Unpack(const unsigned char* in) {
  Decimal d;
  std::memcpy(&d.lo_, in, 4);
  std::memcpy(&d.mid_, in + 4, 4);
  std::memcpy(&d.hi_, in + 8, 4);
  d.scale_ = in[12];
  d.negative_ = in[13] != 0;
  return d;
}

}  // namespace rt
