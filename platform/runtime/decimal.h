#pragma once
// Decimal: a 96-bit integer mantissa with a decimal scale of 0..28 and a sign (28-29 digits).

#include <QString>
#include <cstdint>
#include <optional>

#include "platform/runtime/locale.h"

namespace rt {

class Decimal {
 public:
  static constexpr int kMaxScale = 28;

  Decimal() = default;
  static Decimal FromLong(int64_t v);
  // value x 10^-scale, exactly (scale 0..28); a Currency is FromScaled(raw, 4).
  static Decimal FromScaled(int64_t value, int scale);
  static Decimal FromDouble(double d);  // up to 15 significant digits, as the language does
  // Parses plain decimal text with "." (no grouping), an optional sign and an optional exponent
  // ("1.5E-3"); digits past the 28th decimal are rounded half to even. Returns false on bad
  // text or overflow.
  static bool Parse(const QString& text, Decimal* out);
  // CDec of a text under the locale: nothing when the text is not a number (also "" and " ");
  // raises 6 when the number is out of range.
  static std::optional<Decimal> FromText(const QString& text, const Locale& l = Locale::Current());

  double ToDouble() const;
  QString ToString(QChar decimalSeparator = QLatin1Char('.')) const;  // no trailing zeros
  // The value rounded half to even to `scale` decimals, as an integer x 10^scale; nothing when
  // it does not fit in int64 (CLng, CCur).
  std::optional<int64_t> ToScaled(int scale) const;
  bool IsNegative() const { return negative_; }
  bool IsZero() const { return lo_ == 0 && mid_ == 0 && hi_ == 0; }
  int Scale() const { return scale_; }

  Decimal operator+(const Decimal& o) const;  // raise 6 on overflow
  Decimal operator-(const Decimal& o) const;
  Decimal operator*(const Decimal& o) const;
  Decimal operator-() const;
  Decimal Rounded(int decimals) const;  // half to even; raises 5 on negative decimals
  int Compare(const Decimal& o) const;  // -1, 0, 1
  bool operator==(const Decimal& o) const { return Compare(o) == 0; }
  bool operator<(const Decimal& o) const { return Compare(o) < 0; }

  // The value in 14 bytes and back, for containers that keep values compactly.
  static constexpr size_t kPackedSize = 14;
  void Pack(unsigned char* out) const;
  static Decimal Unpack(const unsigned char* in);

 private:
  friend struct DecimalAccess;
  // Magnitude as three 32-bit words, low first.
  uint32_t lo_ = 0, mid_ = 0, hi_ = 0;
  uint8_t scale_ = 0;
  bool negative_ = false;
};

}  // namespace rt
