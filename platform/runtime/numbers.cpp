#include "platform/runtime/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "platform/runtime/err.h"

namespace rt {

namespace {

enum class Parsed { Ok, NotANumber, Overflow };

bool IsDigit(QChar c) {
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Converts plain ASCII "[-]digits[.digits][e[-]digits]" with the C++ library's locale-free
// conversion. A value too small for a Double is 0; too large is an overflow.
Parsed ToDouble(const std::string& ascii, double* out) {
  double v = 0;
  const char* first = ascii.data();
  const char* last = first + ascii.size();
  const auto r = std::from_chars(first, last, v);
  if (r.ptr != last) return Parsed::NotANumber;
  // from_chars reports underflow and overflow alike as out of range, so the decimal magnitude
  // decides: "1e400" has 1 integer digit plus 400 and overflows, while "1e-400" and "0.001e-320"
  // give 0.
  if (r.ec == std::errc::result_out_of_range) {
    // Decide between underflow and overflow from the size of the number.
    const auto e = ascii.find_first_of("eE");
    long exp = 0;
    if (e != std::string::npos)
      std::from_chars(ascii.data() + e + 1 + (ascii[e + 1] == '+'), last, exp);
    long intDigits = 0;
    bool leading = true;
    // Counts integer digits from the first nonzero one, stopping at the point or the exponent:
    // "00123.4e400" counts 3.
    for (size_t i = 0; i < ascii.size() && i != e; ++i) {
      const char c = ascii[i];
      if (c == '.') break;
      if (c >= '1' && c <= '9') leading = false;
      if (c >= '0' && c <= '9' && !leading) ++intDigits;
    }
    if (intDigits + exp > 0) return Parsed::Overflow;
    *out = 0;
    return Parsed::Ok;
  }
  if (r.ec != std::errc()) return Parsed::NotANumber;
  *out = v;
  return Parsed::Ok;
}

bool IsSurroundingBlank(QChar c) {
  return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

Parsed ParseLocale(const QString& text, const Locale& l, double* out) {
  qsizetype i = 0, end = text.size();
  while (i < end && IsSurroundingBlank(text.at(i))) ++i;
  while (end > i && IsSurroundingBlank(text.at(end - 1))) --end;
  std::string ascii;
  // Only spaces and tabs around the text were trimmed; a '+' is accepted and dropped.
  if (i < end && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
    if (text.at(i) == QLatin1Char('-')) ascii += '-';
    ++i;
  }
  int digits = 0;
  // Integer part: group separators are accepted anywhere after the first digit.
  for (; i < end; ++i) {
    const QChar c = text.at(i);
    if (IsDigit(c)) {
      ascii += char(c.unicode());
      ++digits;
    } else if (c == l.group && digits > 0) {
      continue;
    } else {
      break;
    }
  }
  if (i < end && text.at(i) == l.decimal) {
    ascii += '.';
    for (++i; i < end && IsDigit(text.at(i)); ++i) {
      ascii += char(text.at(i).unicode());
      ++digits;
    }
  }
  if (digits == 0) return Parsed::NotANumber;
  if (i < end && (text.at(i) == QLatin1Char('E') || text.at(i) == QLatin1Char('e'))) {
    ascii += 'e';
    ++i;
    if (i < end && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
      if (text.at(i) == QLatin1Char('-')) ascii += '-';
      ++i;
    }
    int expDigits = 0;
    for (; i < end && IsDigit(text.at(i)); ++i, ++expDigits) ascii += char(text.at(i).unicode());
    // An exponent mark needs digits: "1e" or "1e-" is not a number here, unlike in Val.
    if (expDigits == 0) return Parsed::NotANumber;
  }
  if (i != end) return Parsed::NotANumber;
  return ToDouble(ascii, out);
}

// The value of "&H"/"&O" digits as the language types it: 16-bit when it fits in 16 bits,
// else 32-bit (so "&HFFFF" is -1 and "&H10000" is 65536); wider raises 6.
double RadixValue(const QString& s, qsizetype i, int radix) {
  uint64_t v = 0;
  for (; i < s.size(); ++i) {
    const char16_t u = s.at(i).toUpper().unicode();
    int digit = -1;
    if (u >= '0' && u <= '9') digit = u - '0';
    if (radix == 16 && u >= 'A' && u <= 'F') digit = u - 'A' + 10;
    // Reading stops at the first character that is not a digit of the radix: "&H1G" is 1 and
    // "&O78" is 7.
    if (digit < 0 || digit >= radix) break;
    v = v * radix + digit;
    if (v > 0xFFFFFFFFull) Raise(kErrOverflow);
  }
  // "&H8000" gives -32768 and "&HFFFFFFFF" gives -1; "&H" with no digits gives 0.
  if (v <= 0xFFFF) return double(int16_t(uint16_t(v)));
  return double(int32_t(uint32_t(v)));
}

// Digits of |d| with 15 significant digits: value = 0.digits x 10^point.
struct Significant {
  std::string digits;
  int point = 0;
};

Significant SignificantDigits(double d) {
  char buf[64];
  const auto r =
      std::to_chars(buf, buf + sizeof buf, std::fabs(d), std::chars_format::scientific, 14);
  // Precision 14 in scientific form gives 15 significant digits: 1234.5 is "1.23450000000000e+03",
  // so digits "123450000000000" and point 4, that is 0.12345 x 10^4.
  const std::string s(buf, r.ptr);  // "d.dddddddddddddde+XX"
  const auto e = s.find('e');
  Significant out;
  out.digits = s.substr(0, 1) + s.substr(2, e - 2);
  int exp = 0;
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+'), s.data() + s.size(), exp);
  out.point = exp + 1;
  return out;
}

}  // namespace

std::optional<double> ParseNumber(const QString& text, const Locale& l) {
  double v = 0;
  if (ParseLocale(text, l, &v) != Parsed::Ok) return std::nullopt;
  return v;
}

bool IsNumeric(const QString& text, const Locale& l) {
  return ParseNumber(text, l).has_value();
}

double CDbl(const QString& text, const Locale& l) {
  double v = 0;
  switch (ParseLocale(text, l, &v)) {
    case Parsed::Ok:
      return v;
    case Parsed::Overflow:
      Raise(kErrOverflow);
    case Parsed::NotANumber:
      break;
  }
  Raise(kErrTypeMismatch);
}

QString FormatGeneral(double d, const Locale& l) {
  if (d == 0) return QStringLiteral("0");  // also -0
  if (std::isnan(d)) return QStringLiteral("NaN");
  if (std::isinf(d)) return d > 0 ? QStringLiteral("Inf") : QStringLiteral("-Inf");
  char buf[64];
  // The general form with 15 significant digits drops trailing zeros and uses an exponent for very
  // large or small magnitudes: 0.1 + 0.2 gives "0.3", 1e20 gives "1E+20" after the replacements.
  const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 15);
  QString s = QString::fromLatin1(buf, r.ptr - buf);
  s.replace(QLatin1Char('e'), QLatin1Char('E'));
  s.replace(QLatin1Char('.'), l.decimal);
  return s;
}

double Val(const QString& text) {
  QString s;
  s.reserve(text.size());
  // Spaces, tabs and LF are removed everywhere before reading, so "1 2 3" is 123.
  for (QChar c : text) {
    if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n')) s += c;
  }
  if (s.size() >= 2 && s.at(0) == QLatin1Char('&')) {
    const QChar r = s.at(1).toUpper();
    if (r == QLatin1Char('H')) return RadixValue(s, 2, 16);
    if (r == QLatin1Char('O')) return RadixValue(s, 2, 8);
    return 0;
  }
  std::string ascii;
  qsizetype i = 0;
  if (i < s.size() && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+'))) {
    if (s.at(i) == QLatin1Char('-')) ascii += '-';
    ++i;
  }
  int digits = 0;
  for (; i < s.size() && IsDigit(s.at(i)); ++i, ++digits) ascii += char(s.at(i).unicode());
  if (i < s.size() && s.at(i) == QLatin1Char('.')) {
    ascii += '.';
    for (++i; i < s.size() && IsDigit(s.at(i)); ++i, ++digits) ascii += char(s.at(i).unicode());
  }
  // Reading stops at the first other character: "12abc" is 12, and a text with no digits ("",
  // "abc", ".") is 0.
  if (digits == 0) return 0;
  if (i < s.size()) {
    const char16_t e = s.at(i).toUpper().unicode();
    if (e == 'E' || e == 'D') {
      std::string exp = "e";
      qsizetype j = i + 1;
      if (j < s.size() && (s.at(j) == QLatin1Char('-') || s.at(j) == QLatin1Char('+'))) {
        if (s.at(j) == QLatin1Char('-')) exp += '-';
        ++j;
      }
      int expDigits = 0;
      for (; j < s.size() && IsDigit(s.at(j)); ++j, ++expDigits) exp += char(s.at(j).unicode());
      if (expDigits > 0) ascii += exp;  // "1E" alone is just 1
    }
  }
  double v = 0;
  if (ToDouble(ascii, &v) == Parsed::Overflow) Raise(kErrOverflow);
  return v;
}

namespace {

double HalfEven(double d) {
  const double fl = std::floor(d);
  const double diff = d - fl;
  if (diff > 0.5) return fl + 1;
  if (diff < 0.5) return fl;
  // A tie goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2 because its
  // floor -3 is odd. NaN fails every comparison and comes back NaN.
  return std::fmod(fl, 2.0) == 0 ? fl : fl + 1;
}

}  // namespace

int16_t CInt(double d) {
  const double r = HalfEven(d);
  // The range is checked after rounding: 32767.5 rounds to 32768 and raises, while -32768.5 rounds
  // to the even -32768 and fits.
  if (!(r >= -32768 && r <= 32767)) Raise(kErrOverflow);  // NaN fails too
  return int16_t(r);
}

int32_t CLng(double d) {
  const double r = HalfEven(d);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) Raise(kErrOverflow);
  return int32_t(r);
}

FixedDigits ToFixed(double d, int decimals, bool halfEven) {
  FixedDigits out;
  if (decimals < 0) Raise(kErrInvalidCall);
  if (!std::isfinite(d)) Raise(kErrOverflow);
  if (d == 0) {
    out.integer = QStringLiteral("0");
    out.fraction = QString(decimals, QLatin1Char('0'));
    return out;
  }
  Significant sig = SignificantDigits(d);
  // Digits kept: everything before the point plus `decimals` after it.
  const long keep = long(sig.point) + decimals;
  std::string kept;
  bool up = false;
  // 2.675 with 2 decimals has digits "267500000000000" and point 1, so keep is 3, kept "267" and
  // the rest an exact half; both modes round up (7 is odd) to "268", giving "2" and "68".
  // Half-even keeps 2.665 as "266".
  if (keep >= long(sig.digits.size())) {
    kept = sig.digits + std::string(size_t(keep) - sig.digits.size(), '0');
  } else if (keep >= 0) {
    kept = sig.digits.substr(0, size_t(keep));
    const std::string rest = sig.digits.substr(size_t(keep));
    const int first = rest[0] - '0';
    const bool restBeyondHalf = rest.find_first_not_of('0', 1) != std::string::npos;
    if (first > 5 || (first == 5 && restBeyondHalf)) {
      up = true;
    } else if (first == 5) {
      const int last = kept.empty() ? 0 : kept.back() - '0';
      up = !halfEven || (last % 2 == 1);
    }
  }  // keep < 0: below half of the last unit kept, so zero
  // keep 0 still rounds: 0.006 with 2 decimals has point -2 and an empty kept, which rounding up
  // turns into "1", padded below to "001" and split as "0" and "01".
  if (up) {
    int i = int(kept.size()) - 1;
    for (; i >= 0 && kept[size_t(i)] == '9'; --i) kept[size_t(i)] = '0';
    if (i >= 0) {
      ++kept[size_t(i)];
    } else {
      kept.insert(kept.begin(), '1');
    }
  }
  // `kept` holds the value x 10^decimals; split it at the point.
  if (kept.size() < size_t(decimals) + 1) kept.insert(0, size_t(decimals) + 1 - kept.size(), '0');
  const size_t intLen = kept.size() - size_t(decimals);
  std::string integer = kept.substr(0, intLen);
  const auto nz = integer.find_first_not_of('0');
  integer = nz == std::string::npos ? "0" : integer.substr(nz);
  out.integer = QString::fromLatin1(integer.data(), qsizetype(integer.size()));
  out.fraction = QString::fromLatin1(kept.data() + intLen, decimals);
  // A value that rounds to zero loses its sign: -0.001 with 2 decimals gives "0" and "00", not
  // negative.
  out.negative = d < 0 && kept.find_first_not_of('0') != std::string::npos;
  return out;
}

namespace {

double FromFixed(const FixedDigits& f) {
  std::string ascii = f.negative ? "-" : "";
  // The closing "0" leaves a digit after the point when there are no decimals: 12 with 0 decimals
  // reads "12.0".
  ascii += f.integer.toStdString() + "." + f.fraction.toStdString() + "0";
  double v = 0;
  if (ToDouble(ascii, &v) != Parsed::Ok) Raise(kErrOverflow);
  return v;
}

double RoundTo(double d, int digits, bool halfEven) {
  if (digits < 0) Raise(kErrInvalidCall);
  // Zero, infinities and NaN come back unchanged instead of reaching ToFixed, which raises on
  // non-finite values.
  if (!std::isfinite(d) || d == 0) return d;
  return FromFixed(ToFixed(d, digits, halfEven));
}

}  // namespace

double Round(double d, int digits) {
  // Ties go to even here: Round(2.5, 0) is 2, while RoundHalfAway(2.5, 0) is 3.
  return RoundTo(d, digits, true);
}
double RoundHalfAway(double d, int digits) {
  return RoundTo(d, digits, false);
}

QString Str(double d) {
  QString s = FormatGeneral(d, Locale::Point());
  if (s.startsWith(QLatin1String("0."))) {
    s.remove(0, 1);
  } else if (s.startsWith(QLatin1String("-0."))) {
    s.remove(1, 1);
  }
  // Always with the point; a leading zero is dropped and non-negative values get a leading blank:
  // 0.5 gives " .5", -0.5 gives "-.5", -0 gives " 0".
  return d < 0 ? s : QLatin1Char(' ') + s;
}

int16_t AddInteger(int16_t a, int16_t b) {
  // Summed in int so that 32767 + 1 is seen to leave the 16-bit range and raises.
  const int sum = int(a) + int(b);
  if (sum < -32768 || sum > 32767) Raise(kErrOverflow);
  return int16_t(sum);
}

}  // namespace rt
