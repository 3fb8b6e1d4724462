#pragma once
// What the benches share to measure side by side.

#include <algorithm>
#include <vector>

namespace bench {

// The median of a run's samples; -1 when there are none (a case that did not run).
inline double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs both, `a` first when `aFirst`, and flips it: each side goes first every other time, so
// neither always meets the caches and the allocator the other left.
template <typename A, typename B>
void InTurns(bool& aFirst, A&& a, B&& b) {
  if (aFirst) {
    a();
    b();
  } else {
    b();
    a();
  }
  aFirst = !aFirst;
}

}  // namespace bench
