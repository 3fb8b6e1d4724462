/*
 * Implements the language's text functions on QString. Each function turns 1-based arguments into
 * Qt's 0-based indexes and back, and Text compare becomes a case-insensitive Qt call. Chr and Asc
 * translate through a table of the Windows-1252 codes 128..159. Argument checks raise 5 before any
 * work is done, so an invalid call never returns partial text.
 */
#include "platform/runtime/strings.h"

#include "platform/runtime/err.h"

namespace rt {

namespace {

constexpr QChar kBlank = QLatin1Char(' ');

Qt::CaseSensitivity Sensitivity(Compare c) {
  return c == Compare::Text ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

// Windows-1252 codes 128..159; the five codes the code page leaves undefined map to the C1
// control of the same number, as the system's conversion does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Simple (one to one) case mapping per code point, so "ß" stays one character.
QString MapCase(const QString& s, bool upper) {
  QString out = s;
  for (qsizetype i = 0; i < out.size(); ++i) {
    const QChar c = out.at(i);
    // A surrogate pair is mapped as one code point. The mapped value replaces both units only when
    // it also needs a pair; otherwise the pair is left as it was, so the length never changes.
    if (c.isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate()) {
      const char32_t cp = QChar::surrogateToUcs4(c, out.at(i + 1));
      const char32_t m = upper ? QChar::toUpper(cp) : QChar::toLower(cp);
      if (QChar::requiresSurrogates(m)) {
        out[i] = QChar(QChar::highSurrogate(m));
        out[i + 1] = QChar(QChar::lowSurrogate(m));
      }
      ++i;
      continue;
    }
    // QChar's mapping returns exactly one unit, so "ß" upper-cases to itself rather than to "SS".
    out[i] = upper ? c.toUpper() : c.toLower();
  }
  return out;
}

bool IsWordBreak(QChar c) {
  switch (c.unicode()) {
    case 0x00:
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
      return true;
    default:
      return false;
  }
}

}  // namespace

QString LTrim(const QString& s) {
  qsizetype i = 0;
  while (i < s.size() && s.at(i) == kBlank) ++i;
  return s.mid(i);
}

QString RTrim(const QString& s) {
  qsizetype n = s.size();
  while (n > 0 && s.at(n - 1) == kBlank) --n;
  return s.left(n);
}

QString Trim(const QString& s) {
  return LTrim(RTrim(s));
}

int Len(const QString& s) {
  return int(s.size());
}

QString Left(const QString& s, long n) {
  if (n < 0) Raise(kErrInvalidCall);
  // Qt's left returns the whole string when n exceeds its length, so "ab" with n 5 gives "ab".
  return s.left(n);
}

QString Right(const QString& s, long n) {
  if (n < 0) Raise(kErrInvalidCall);
  return n >= s.size() ? s : s.right(n);
}

QString Mid(const QString& s, long start) {
  if (start < 1) Raise(kErrInvalidCall);
  // The 1-based start becomes Qt's 0-based index: Mid("abc", 2) gives s.mid(1) = "bc".
  return start > s.size() ? QString() : s.mid(start - 1);
}

QString Mid(const QString& s, long start, long length) {
  if (start < 1 || length < 0) Raise(kErrInvalidCall);
  return start > s.size() ? QString() : s.mid(start - 1, length);
}

int InStr(const QString& s, const QString& find, Compare c) {
  return InStr(1, s, find, c);
}

int InStr(long start, const QString& s, const QString& find, Compare c) {
  if (start < 1) Raise(kErrInvalidCall);
  if (s.isEmpty() || start > s.size()) return 0;
  if (find.isEmpty()) return int(start);
  // indexOf returns -1 when the text is absent, so adding 1 gives the language's 0. A hit at Qt
  // index 2 gives 3.
  return int(s.indexOf(find, start - 1, Sensitivity(c)) + 1);
}

int InStrRev(const QString& s, const QString& find, long start, Compare c) {
  if (start == 0 || start < -1) Raise(kErrInvalidCall);
  if (s.isEmpty()) return 0;
  if (start == -1) start = s.size();
  if (start > s.size()) return 0;
  if (find.isEmpty()) return int(start);
  const qsizetype lastFrom = start - find.size();  // 0-based: the match must end by `start`
  // For example, "abcabc" with find "bc" and start 5 gives lastFrom 3. The search then finds index
  // 1 and returns 2, because the match at index 4 ends past position 5. A negative lastFrom means
  // find is longer than the prefix.
  if (lastFrom < 0) return 0;
  return int(s.lastIndexOf(find, lastFrom, Sensitivity(c)) + 1);
}

QString Replace(const QString& s, const QString& find, const QString& with, Compare c) {
  if (find.isEmpty()) return s;
  QString out;
  out.reserve(s.size());
  qsizetype from = 0;
  for (;;) {
    const qsizetype at = s.indexOf(find, from, Sensitivity(c));
    if (at < 0) break;
    out += QStringView(s).mid(from, at - from);
    out += with;
    // Scanning resumes in s, after the matched text, never in out. Replace("aa", "a", "aa")
    // therefore gives "aaaa" and stops.
    from = at + find.size();
  }
  out += QStringView(s).mid(from);
  return out;
}

int StrComp(const QString& a, const QString& b, Compare c) {
  const int r = QString::compare(a, b, Sensitivity(c));
  // Qt returns any signed difference, so it is folded to -1, 0 or 1.
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool TextEquals(const QString& a, const QString& b) {
  return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

QString UCase(const QString& s) {
  return MapCase(s, true);
}
QString LCase(const QString& s) {
  return MapCase(s, false);
}

QString ProperCase(const QString& s) {
  QString out = LCase(s);
  bool atWordStart = true;
  for (qsizetype i = 0; i < out.size(); ++i) {
    const QChar c = out.at(i);
    // The word-start flag comes from the previous character of the lower-cased text. A surrogate
    // half at a word start is left lower-cased, and it clears the flag like any other non-break
    // character.
    if (atWordStart && !c.isSurrogate()) out[i] = c.toUpper();
    atWordStart = IsWordBreak(c);
  }
  return out;
}

QString Space(long n) {
  if (n < 0) Raise(kErrInvalidCall);
  return QString(n, kBlank);
}

QString String(long n, const QString& ch) {
  if (n < 0 || ch.isEmpty()) Raise(kErrInvalidCall);
  // Only the first UTF-16 unit of ch is repeated.
  return QString(n, ch.at(0));
}

QString String(long n, int code) {
  return String(n, Chr(code));
}

QString Chr(int code) {
  if (code < 0 || code > 255) Raise(kErrInvalidCall);
  // Codes 0..127 and 160..255 are the same number in Unicode. Only 128..159 need the table.
  if (code >= 0x80 && code < 0xA0) return QString(QChar(kCp1252High[code - 0x80]));
  return QString(QChar(char16_t(code)));
}

int Asc(const QString& s) {
  if (s.isEmpty()) Raise(kErrInvalidCall);
  const char16_t u = s.at(0).unicode();
  // Other characters are searched in the 32-entry table. Its C1 entries make, for example, U+0081
  // give 129.
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
  for (int i = 0; i < 32; ++i) {
    if (kCp1252High[i] == u) return 0x80 + i;
  }
  return '?';
}

QStringList Split(const QString& s, const QString& delimiter, Compare c) {
  // Qt would split "" into one empty element, so the empty list is returned explicitly.
  if (s.isEmpty()) return {};
  if (delimiter.isEmpty()) return {s};
  return s.split(delimiter, Qt::KeepEmptyParts, Sensitivity(c));
}

QString Join(const QStringList& parts, const QString& delimiter) {
  return parts.join(delimiter);
}

int WordCount(const QString& s) {
  int words = 0;
  bool inWord = false;
  for (QChar c : s) {
    const bool sep =
        c == kBlank || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
    // A word is counted at its first non-separator character, so "  a  b " gives 2. VT and FF
    // count as word characters here, unlike in ProperCase.
    if (!sep && !inWord) ++words;
    inWord = !sep;
  }
  return words;
}

}  // namespace rt
