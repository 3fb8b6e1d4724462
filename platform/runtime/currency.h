#pragma once
// Currency: a fixed-point number with four decimals, held as int64 x 10^4.

#include <QString>

#include <compare>
#include <cstdint>

namespace rt {

class Currency {
 public:
  static constexpr int64_t kScale = 10000;
  constexpr Currency() = default;
  static constexpr Currency FromRaw(int64_t raw) { Currency c; c.raw_ = raw; return c; }
  static Currency FromLong(int64_t units);      // raises 6 when out of range
  static Currency FromDouble(double d);         // half to even at the 4th decimal; raises 6
  int64_t Raw() const { return raw_; }
  double ToDouble() const { return double(raw_) / kScale; }

  Currency operator+(Currency o) const;  // raise 6 on overflow
  Currency operator-(Currency o) const;
  Currency operator-() const;
  auto operator<=>(const Currency&) const = default;

 private:
  int64_t raw_ = 0;
};

}  // namespace rt
