#pragma once
// The styles of CONVERT between dates and text, CONVERT(VARCHAR, date, style) and
// CONVERT(DATETIME, text, style): one table for both engines, each style with what each engine
// needs of it.

namespace ado {

// The order of day, month and year in a style's text.
enum class DateOrder { DayFirst, MonthFirst, YearFirst };

struct DateStyle {
  int style;
  // The text of a date-time in this style, as a QDateTime::toString format (the SQL functions
  // of the file database) and as a TO_CHAR pattern (the server). Neither: the month-name style,
  // "mon dd yyyy hh:miAM" with a blank before a one-digit day or hour, which neither can write.
  const char* format;
  const char* pattern;
  // The same when the time has milliseconds, where the style writes them only then.
  const char* formatWithMilliseconds;
  const char* patternWithMilliseconds;
  // The order CONVERT(DATETIME, text, style) reads day, month and year in.
  DateOrder order;
};

// The row of `style`; a style of no row writes as 120 (yyyy-mm-dd hh:mi:ss) and reads day first.
const DateStyle& DateStyleOf(int style);

// The order CONVERT(DATETIME, text, style) reads a style's day, month and year in: that of its
// two-digit-year form (style % 100), whatever the style's own number. Either form reads a year
// of two digits or four.
DateOrder DateOrderOf(int style);

}  // namespace ado
