/*
 * Writes numbers, dates and texts under a pattern. Each public Format first sorts the pattern:
 * numeric when IsNumericPattern accepts it, date when it holds any date letter. A numeric value is
 * rounded by ToFixed, then padded, grouped and trimmed by FormatNumber; a date is written by
 * FormatDate one letter run at a time. A text value is parsed under the locale first and comes
 * back unchanged when it does not parse, and a pattern that fits no form raises kErrInvalidCall
 * naming the pattern.
 */
#include "platform/runtime/format.h"

#include <QRegularExpression>

#include "platform/runtime/dates.h"
#include "platform/runtime/err.h"
#include "platform/runtime/numbers.h"

namespace rt {

namespace {

bool IsNumericPattern(const QString& p) {
  static const QRegularExpression re(QStringLiteral(R"(^[0#,]*(\.[0#]*)?$)"));
  // The expression alone also accepts "", "," or ".", so at least one digit place is required as
  // well: "#,##0.00" and ".00" pass, "." and ",," do not.
  return re.match(p).hasMatch() && (p.contains(QLatin1Char('0')) || p.contains(QLatin1Char('#')));
}

bool IsDateLetter(QChar c) {
  switch (c.toLower().unicode()) {
    case 'd':
    case 'm':
    case 'y':
    case 'h':
    case 'n':
    case 's':
      return true;
    default:
      return false;
  }
}

bool IsDatePattern(const QString& p) {
  for (QChar c : p) {
    if (IsDateLetter(c)) return true;
  }
  return false;
}

[[noreturn]] void BadPattern(const QString& p) {
  Raise(kErrInvalidCall, ErrorText(kErrInvalidCall) + QStringLiteral(" (format \"%1\")").arg(p));
}

QString FormatNumber(double value, const QString& pattern, const Locale& l) {
  const qsizetype point = pattern.indexOf(QLatin1Char('.'));
  const QString intPattern = point < 0 ? pattern : pattern.left(point);
  const QString fracPattern = point < 0 ? QString() : pattern.mid(point + 1);
  const int minInt = int(intPattern.count(QLatin1Char('0')));
  const bool grouping = intPattern.contains(QLatin1Char(','));
  const int decimals = int(fracPattern.size());
  // "#,##0.00" gives minInt 1, grouping, 2 decimals and 2 required; "0.0#" requires 1 of 2 and
  // "#.##" none, since only places up to the last "0" are required.
  const int requiredDecimals = int(fracPattern.lastIndexOf(QLatin1Char('0')) + 1);

  const FixedDigits f = ToFixed(value, decimals, /*halfEven=*/false);
  // A zero integer part is dropped so that "#" writes nothing, then minInt zeros are put back: 0.5
  // under "#.#" gives ".5", under "0.#" gives "0.5".
  QString integer = f.integer == QLatin1String("0") ? QString() : f.integer;
  if (integer.size() < minInt) integer.prepend(QString(minInt - integer.size(), QLatin1Char('0')));
  if (grouping) {
    // Inserting from the right leaves the positions still to visit unchanged: "1234567" becomes
    // "1234,567", then "1,234,567".
    for (qsizetype at = integer.size() - 3; at > 0; at -= 3) integer.insert(at, l.group);
  }
  QString fraction = f.fraction;
  // Optional decimals lose their trailing zeros: 1.50 under "0.0#" gives "1.5", and 1.00 under
  // "0.##" leaves an empty fraction, so no separator is written and the result is "1".
  while (fraction.size() > requiredDecimals && fraction.endsWith(QLatin1Char('0')))
    fraction.chop(1);

  QString out = f.negative ? QStringLiteral("-") : QString();
  out += integer;
  if (!fraction.isEmpty()) out += l.decimal + fraction;
  return out;
}

QString Padded(int v, int width) {
  return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0'));
}

QString FormatDate(const QDateTime& value, const QString& pattern) {
  // Runs of one letter, in order; literals kept as they stand.
  struct Token {
    QChar letter;  // lower case, or null for a literal
    int count;
    QString literal;
  };
  std::vector<Token> tokens;
  for (qsizetype i = 0; i < pattern.size();) {
    const QChar c = pattern.at(i);
    if (IsDateLetter(c)) {
      const QChar lc = c.toLower();
      qsizetype j = i;
      while (j < pattern.size() && pattern.at(j).toLower() == lc) ++j;
      tokens.push_back({lc, int(j - i), {}});
      i = j;
    } else {
      tokens.push_back({QChar(), 0, QString(c)});
      ++i;
    }
  }
  const QDate d = value.date();
  const QTime t = value.time();
  QString out;
  for (size_t k = 0; k < tokens.size(); ++k) {
    const Token& tk = tokens[k];
    if (tk.letter.isNull()) {
      out += tk.literal;
      continue;
    }
    // Only runs of one or two letters are accepted, plus yyyy: "ddd" or "yyy" raise.
    if (tk.count > 2 && !(tk.letter == QLatin1Char('y') && tk.count == 4)) BadPattern(pattern);
    const int width = tk.count;
    switch (tk.letter.unicode()) {
      case 'd':
        out += Padded(d.day(), width);
        break;
      case 'y':
        if (width == 1) BadPattern(pattern);
        out += width == 2 ? Padded(d.year() % 100, 2) : Padded(d.year(), 4);
        break;
      case 'h':
        out += Padded(t.hour(), width);
        break;
      case 'n':
        out += Padded(t.minute(), width);
        break;
      case 's':
        out += Padded(t.second(), width);
        break;
      case 'm': {
        // Minutes when the previous letter run is an hour or the next one is seconds.
        QChar prev, next;
        for (size_t p = k; p-- > 0;) {
          if (!tokens[p].letter.isNull()) {
            prev = tokens[p].letter;
            break;
          }
        }
        for (size_t n = k + 1; n < tokens.size(); ++n) {
          if (!tokens[n].letter.isNull()) {
            next = tokens[n].letter;
            break;
          }
        }
        // Literals are skipped when looking for the neighbouring runs: "hh:mm" and "mm:ss" give
        // minutes, "dd/mm/yy" gives the month.
        const bool minutes = prev == QLatin1Char('h') || next == QLatin1Char('s');
        out += Padded(minutes ? t.minute() : d.month(), width);
        break;
      }
    }
  }
  return out;
}

}  // namespace

QString Format(double value, const QString& pattern, const Locale& l) {
  if (pattern.isEmpty()) return FormatGeneral(value, l);
  if (!IsNumericPattern(pattern)) BadPattern(pattern);
  return FormatNumber(value, pattern, l);
}

QString Format(const QDateTime& value, const QString& pattern, const Locale& l) {
  if (pattern.isEmpty()) return FormatDateGeneral(value, l);
  // A date pattern needs at least one date letter, so "0.00" or "-" with a date raises.
  if (IsNumericPattern(pattern) || !IsDatePattern(pattern)) BadPattern(pattern);
  return FormatDate(value, pattern);
}

QString Format(const QDate& value, const QString& pattern, const Locale& l) {
  return Format(DateOnly(value), pattern, l);
}

QString Format(const QString& value, const QString& pattern, const Locale& l) {
  if (pattern.isEmpty()) return value;
  // Numbers are tried before dates; a text that does not parse as the pattern's kind comes back as
  // given, so "abc" under "0.00" stays "abc".
  if (IsNumericPattern(pattern)) {
    const auto n = ParseNumber(value, l);
    return n ? FormatNumber(*n, pattern, l) : value;
  }
  if (IsDatePattern(pattern)) {
    const auto d = ParseDate(value, l);
    return d ? FormatDate(*d, pattern) : value;
  }
  BadPattern(pattern);
}

}  // namespace rt
