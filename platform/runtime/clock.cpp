#include "platform/runtime/clock.h"

#include <utility>

namespace rt {

namespace {

ClockFn& Installed() {
  static ClockFn fn;
  return fn;
}

// Any value the clock gives is brought to the convention: naive, UTC time zone flag, whole seconds.
QDateTime Naive(const QDateTime& d) {
  const QTime t = d.time();
  return QDateTime(d.date(), QTime(t.hour(), t.minute(), t.second()), Qt::UTC);
}

}  // namespace

QDateTime Now() {
  const ClockFn& fn = Installed();
  return Naive(fn ? fn() : QDateTime::currentDateTime());
}

QDateTime Today() {
  return QDateTime(Now().date(), QTime(0, 0), Qt::UTC);
}

void SetClock(ClockFn fn) {
  Installed() = std::move(fn);
}

ScopedClock::ScopedClock(const QDateTime& fixed)
    : ScopedClock(ClockFn([fixed] { return fixed; })) {}

ScopedClock::ScopedClock(ClockFn fn) : saved_(Installed()) {
  SetClock(std::move(fn));
}

ScopedClock::~ScopedClock() {
  SetClock(std::move(saved_));
}

}  // namespace rt
