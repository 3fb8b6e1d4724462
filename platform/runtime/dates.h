#pragma once
// Dates as the system's code reads and writes them, under the workstation Locale.

#include <QDateTime>
#include <QString>
#include <optional>

#include "platform/runtime/locale.h"

namespace rt {

// CDate / IsDate of a text: the locale's short date, with or without a time; a time alone;
// day and month without the year (this year). Returns nothing when the text is not a date.
std::optional<QDateTime> ParseDate(const QString& text, const Locale& l = Locale::Current());

// CStr of a date: the locale's short date, plus the long time unless the time is 00:00:00.
QString FormatDateGeneral(const QDateTime& d, const Locale& l = Locale::Current());

// More of the same family. Every QDateTime made here is naive wall-clock time with the
// Qt::UTC time zone flag; a time alone lies on the zero date, 30/12/1899.
//
// ParseDate accepts, after trimming blanks: the short date in the locale's day/month/year
// order with "/", "-" or "." between the parts (a two-digit year is 1930..2029), the same
// without the year (the clock's year), ISO "yyyy-mm-dd", each optionally followed by a time;
// or a time alone. A time is "hh:mm" or "hh:mm:ss" (an ISO date may also be followed by "T").
bool IsDate(const QString& text, const Locale& l = Locale::Current());
// Raises 13 when the text is not a date.
QDateTime CDate(const QString& text, const Locale& l = Locale::Current());

// The zero date of the language's dates: a time alone lies on it.
QDate ZeroDate();
// A date at 00:00:00, naive (Qt::UTC time zone flag).
QDateTime DateOnly(const QDate& d);

// The body of an ISO 8601 SQL literal, the only way dates go into SQL: "2026-12-12" and
// "2026-12-12 14:03:00". DateSqlAuto writes the date only when the time is 00:00:00.
QString DateSql(const QDateTime& d);
QString DateSql(const QDate& d);
QString DateTimeSql(const QDateTime& d);
QString DateSqlAuto(const QDateTime& d);

// Date$ ("mm-dd-yyyy") and Time$ ("hh:mm:ss") of the clock: fixed, whatever the locale.
QString DateStr();
QString TimeStr();

}  // namespace rt
