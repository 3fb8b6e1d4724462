#pragma once
// The local clock, injectable so that tests see a fixed time. Values are naive wall-clock
// date-times held with the Qt::UTC time zone flag (see DateValue in variant.h).

#include <QDateTime>
#include <functional>

namespace rt {

using ClockFn = std::function<QDateTime()>;

// Now: the local date and time to the whole second.
QDateTime Now();
// Date: today at 00:00:00.
QDateTime Today();

// Replaces the clock; an empty function restores the system clock.
void SetClock(ClockFn fn);

// Pins the clock for the life of the object (tests).
class ScopedClock {
 public:
  explicit ScopedClock(const QDateTime& fixed);
  explicit ScopedClock(ClockFn fn);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  ClockFn saved_;
};

}  // namespace rt
