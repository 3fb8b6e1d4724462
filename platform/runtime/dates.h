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

}  // namespace rt
