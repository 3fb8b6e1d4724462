/*
 * Reads date and time text under a Locale and writes dates in locale, SQL and clock formats.
 * ParseDate trims spaces and first tries a time alone, which it puts on the zero date. Otherwise
 * it matches a date whose parts share one separator. It orders them year-first when the first part
 * has more than two digits, by the locale's short-date pattern when there are three parts, and as
 * day and month in this year when there are two. Every result is built with the Qt::UTC flag.
 * IsDate and CDate only wrap ParseDate.
 */
#include "platform/runtime/dates.h"

#include <QRegularExpression>

#include "platform/runtime/clock.h"
#include "platform/runtime/err.h"

namespace rt {

namespace {

// Only spaces are trimmed; a tab stays and makes the text fail to match.
QString TrimBlanks(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s.at(b) == QLatin1Char(' ')) ++b;
  while (e > b && s.at(e - 1) == QLatin1Char(' ')) --e;
  return s.mid(b, e - b);
}

// Two-digit years fall in 1930..2029, as the language's window puts them.
int FullYear(const QString& digits) {
  // A part longer than two digits is kept as written. "29" becomes 2029, "30" becomes 1930 and "7"
  // becomes 2007.
  const int y = digits.toInt();
  if (digits.size() > 2) return y;
  return y < 30 ? 2000 + y : 1900 + y;
}

std::optional<QTime> ToTime(const QString& h, const QString& m, const QString& s) {
  // A missing seconds part arrives as an empty capture and counts as 0. The regexes admit only
  // digits, so no value is negative.
  const int hh = h.toInt(), mm = m.toInt(), ss = s.isEmpty() ? 0 : s.toInt();
  if (hh > 23 || mm > 59 || ss > 59) return std::nullopt;
  return QTime(hh, mm, ss);
}

// Day, month and year in the order the locale's short-date pattern writes them.
struct Order {
  int day, month, year;  // index 0..2 of each part
};

Order DateOrder(const Locale& l) {
  // Each part's rank counts the letters that appear before it. For "dd/MM/yyyy", d=0, m=3 and y=6
  // give day 0, month 1, year 2. For "M/d/yyyy" they give day 1, month 0, year 2. A pattern
  // lacking a letter falls back to day, month, year.
  const qsizetype d = l.shortDate.indexOf(QLatin1Char('d'));
  const qsizetype m = l.shortDate.indexOf(QLatin1Char('M'));
  const qsizetype y = l.shortDate.indexOf(QLatin1Char('y'));
  if (d < 0 || m < 0 || y < 0) return {0, 1, 2};
  auto rank = [&](qsizetype p) { return int(p > d) + int(p > m) + int(p > y); };
  return {rank(d), rank(m), rank(y)};
}

}  // namespace

QDate ZeroDate() {
  return QDate(1899, 12, 30);
}

QDateTime DateOnly(const QDate& d) {
  return QDateTime(d, QTime(0, 0), Qt::UTC);
}

std::optional<QDateTime> ParseDate(const QString& text, const Locale& l) {
  const QString t = TrimBlanks(text);
  if (t.isEmpty()) return std::nullopt;

  static const QRegularExpression timeOnly(
      QStringLiteral(R"(^(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?$)"));
  if (const auto m = timeOnly.match(t); m.hasMatch()) {
    const auto time = ToTime(m.captured(1), m.captured(2), m.captured(3));
    if (!time) return std::nullopt;
    return QDateTime(ZeroDate(), *time, Qt::UTC);
  }

  // A date: parts joined by one separator used throughout, then an optional time.
  QString seps = QStringLiteral("/.\\-");
  // "/", "." and "-" are always accepted. Another separator is escaped before it goes into the
  // character class.
  if (!QStringLiteral("/.-").contains(l.dateSeparator())) {
    seps += QRegularExpression::escape(QString(l.dateSeparator()));
  }
  // Groups 1, 3 and 4 are the date parts. The back-reference \2 makes the third part use the same
  // separator as the second. Groups 5 to 7 are the time.
  const QRegularExpression dateTime(
      QStringLiteral(R"(^(\d{1,4})([%1])(\d{1,2})(?:\2(\d{1,4}))?)"
                     R"((?:(?: +|T)(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?$)")
          .arg(seps));
  const auto m = dateTime.match(t);
  if (!m.hasMatch()) return std::nullopt;
  const QString sep = m.captured(2);
  const bool hasYear = m.capturedLength(4) > 0;
  QString parts[3] = {m.captured(1), m.captured(3), m.captured(4)};
  int y = 0, mo = 0, d = 0;
  if (parts[0].size() > 2) {
    // Year first: ISO "yyyy-mm-dd" (and the same with another separator).
    if (parts[0].size() != 4 || !hasYear || parts[2].size() > 2) return std::nullopt;
    y = parts[0].toInt();
    mo = parts[1].toInt();
    d = parts[2].toInt();
  } else if (hasYear) {
    const Order o = DateOrder(l);
    if (parts[o.day].size() > 2 || parts[o.month].size() > 2) return std::nullopt;
    // A three-digit year is refused, since FullYear would keep it as written.
    if (parts[o.year].size() == 3) return std::nullopt;
    d = parts[o.day].toInt();
    mo = parts[o.month].toInt();
    y = FullYear(parts[o.year]);
  } else {
    // Day and month alone (never with ".", which would read a decimal number as a date).
    if (sep == QLatin1String(".")) return std::nullopt;
    const Order o = DateOrder(l);
    const bool dayFirst = o.day < o.month;
    d = parts[dayFirst ? 0 : 1].toInt();
    mo = parts[dayFirst ? 1 : 0].toInt();
    y = Now().date().year();
  }
  const QDate date(y, mo, d);
  // QDate rejects days such as 31/02. The year check also refuses ISO text like "0024-01-01".
  if (!date.isValid() || y < 100) return std::nullopt;
  QTime time(0, 0);
  if (m.capturedLength(5) > 0) {
    const auto tm = ToTime(m.captured(5), m.captured(6), m.captured(7));
    if (!tm) return std::nullopt;
    time = *tm;
  }
  return QDateTime(date, time, Qt::UTC);
}

bool IsDate(const QString& text, const Locale& l) {
  return ParseDate(text, l).has_value();
}

QDateTime CDate(const QString& text, const Locale& l) {
  const auto d = ParseDate(text, l);
  if (!d) Raise(kErrTypeMismatch);
  return *d;
}

QString FormatDateGeneral(const QDateTime& d, const Locale& l) {
  const QTime t = d.time();
  // At 00:00:00 the date is written alone, as in DateSqlAuto.
  const bool midnight = t.hour() == 0 && t.minute() == 0 && t.second() == 0;
  // A time alone (on the zero date) is written without a date.
  if (d.date() == ZeroDate()) return t.toString(l.longTime);
  const QString date = d.date().toString(l.shortDate);
  return midnight ? date : date + QLatin1Char(' ') + t.toString(l.longTime);
}

QString DateSql(const QDate& d) {
  return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QString DateSql(const QDateTime& d) {
  return DateSql(d.date());
}

QString DateTimeSql(const QDateTime& d) {
  return DateSql(d.date()) + QLatin1Char(' ') + d.time().toString(QStringLiteral("HH:mm:ss"));
}

QString DateSqlAuto(const QDateTime& d) {
  const QTime t = d.time();
  return t.hour() == 0 && t.minute() == 0 && t.second() == 0 ? DateSql(d) : DateTimeSql(d);
}

QString DateStr() {
  return Today().date().toString(QStringLiteral("MM-dd-yyyy"));
}

QString TimeStr() {
  return Now().time().toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace rt
