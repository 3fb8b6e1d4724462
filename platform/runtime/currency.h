#pragma once
// Currency: a fixed-point number with four decimals, held as int64 x 10^4.

#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

#include "platform/runtime/locale.h"

namespace rt {

class Currency {
 public:
  static constexpr int64_t kScale = 10000;
  constexpr Currency() = default;
  static constexpr Currency FromRaw(int64_t raw) {
    Currency c;
    c.raw_ = raw;
    return c;
  }
  static Currency FromLong(int64_t units);  // raises 6 when out of range
  static Currency FromDouble(double d);     // half to even at the 4th decimal; raises 6
  // CCur of a text under the locale: nothing when the text is not a number (also "" and " ");
  // raises 6 when the number is out of range. Plain decimal text is read exactly.
  static std::optional<Currency> Parse(const QString& text, const Locale& l = Locale::Current());
  int64_t Raw() const { return raw_; }
  double ToDouble() const { return double(raw_) / kScale; }
  // Shortest text with the locale's decimal separator: "12,5", "-0,0001", "3".
  QString ToString(const Locale& l = Locale::Current()) const;
  // Whole units, half to even ("CLng" of a Currency); never overflows int64.
  int64_t RoundedUnits() const;

  Currency operator+(Currency o) const;  // raise 6 on overflow
  Currency operator-(Currency o) const;
  Currency operator-() const;
  Currency operator*(Currency o) const;  // product rounded half to even at the 4th decimal
  Currency operator/(Currency o) const;  // raises 11 on a zero divisor
  Currency& operator+=(Currency o) { return *this = *this + o; }
  Currency& operator-=(Currency o) { return *this = *this - o; }
  auto operator<=>(const Currency&) const = default;

 private:
  int64_t raw_ = 0;
};

}  // namespace rt
