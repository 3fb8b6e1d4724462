#pragma once
// Decimal: a 96-bit integer mantissa with a decimal scale of 0..28 and a sign (28-29 digits).

#include <QString>

#include <cstdint>

namespace rt {

class Decimal {
 public:
  Decimal() = default;
  static Decimal FromLong(int64_t v);
  static Decimal FromDouble(double d);  // up to 15 significant digits, as the language does
  // Parses plain decimal text with "." (no grouping); returns false on bad text or overflow.
  static bool Parse(const QString& text, Decimal* out);
  double ToDouble() const;
  QString ToString(QChar decimalSeparator = QLatin1Char('.')) const;  // no trailing zeros
  bool IsNegative() const { return negative_; }
  int Scale() const { return scale_; }

  Decimal operator+(const Decimal& o) const;  // raise 6 on overflow
  Decimal operator-(const Decimal& o) const;
  Decimal operator*(const Decimal& o) const;
  Decimal operator-() const;
  Decimal Rounded(int decimals) const;  // half to even
  int Compare(const Decimal& o) const;  // -1, 0, 1
  bool operator==(const Decimal& o) const { return Compare(o) == 0; }

 private:
  // Magnitude as three 32-bit words, low first.
  uint32_t lo_ = 0, mid_ = 0, hi_ = 0;
  uint8_t scale_ = 0;
  bool negative_ = false;
};

}  // namespace rt
