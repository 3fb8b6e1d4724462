#pragma once
// A moment as the tests write it: a date and a time of day in UTC.

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

namespace tf_test {

inline QDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

}  // namespace tf_test
