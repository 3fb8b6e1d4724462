/*
 * Splits SQL Server text into spans, each a kind plus position and length, that together cover
 * every character in order: spaces, comments, strings, quoted names, numbers, words, punctuation,
 * operators and other. ScanSql makes one pass and picks the span's kind from the current
 * character, looking ahead where a kind needs a second character. TokenizeSql turns those spans
 * into tokens carrying their text. Unterminated strings, quoted names and block comments run to
 * the end of the text, with `closed` false.
 */
#include "platform/ado/sqltokenizer.h"

namespace ado {

namespace {

bool IsSpace(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v';
}

bool IsAsciiAlnum(char16_t u) {
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

// A word starts with a letter, `_`, `@` or `#`, never a digit, so `@var` and `#temp` each scan as
// one word. Non-ASCII characters defer to QChar's letter test.
bool IsWordStart(QChar c) {
  if (c.unicode() < 128) {
    const char16_t u = c.unicode();
    return (IsAsciiAlnum(u) && !(u >= u'0' && u <= u'9')) || u == u'_' || u == u'@' || u == u'#';
  }
  return c.isLetter() || c == u'_' || c == u'@' || c == u'#';
}

// After the first character, digits, `$` and non-spacing marks also continue a word, so `a$1` is
// one word.
bool IsWordPart(QChar c) {
  if (c.unicode() < 128) {
    const char16_t u = c.unicode();
    return IsAsciiAlnum(u) || u == u'_' || u == u'@' || u == u'#' || u == u'$';
  }
  return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$' ||
         c.category() == QChar::Mark_NonSpacing;
}

bool IsOperatorChar(QChar c) {
  switch (c.unicode()) {
    case u'+':
    case u'-':
    case u'*':
    case u'/':
    case u'%':
    case u'=':
    case u'<':
    case u'>':
    case u'!':
    case u'|':
    case u'&':
    case u'^':
    case u'~':
    case u':':
      return true;
    default:
      return false;
  }
}

bool IsDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

}  // namespace

// Uppercases the whole token text, including any brackets or quotes of a quoted name.
QString UpperWord(const SqlToken& t) {
  return t.text.toUpper();
}

std::vector<SqlToken> TokenizeSql(const QString& text) {
  std::vector<SqlToken> out;
  const std::vector<SqlSpan> spans = ScanSql(text);
  out.reserve(spans.size());
  for (const SqlSpan& t : spans) {
    // Each token's text is the slice of `text` at the span's position and length.
    out.push_back(SqlToken{t.kind, text.mid(t.pos, t.len), t.national, t.closed});
  }
  return out;
}

std::vector<SqlSpan> ScanSql(QStringView s) {
  std::vector<SqlSpan> out;
  // The initial capacity is only a guess at the token count; the vector still grows past it.
  out.reserve(size_t(s.size() / 4 + 4));
  const qsizetype n = s.size();
  qsizetype i = 0;
  // Past the end, `at` yields a null QChar, so lookaheads such as `at(i + 1)` compare false there
  // without a bounds check.
  auto at = [&](qsizetype k) { return k < n ? s[k] : QChar(); };
  auto push = [&](SqlTokenKind kind, qsizetype from, qsizetype to, bool national = false,
                  bool closed = true) {
    out.push_back(SqlSpan{kind, from, to - from, national, closed});
  };
  // A quoted run from `start` whose body begins at `body`; `q` closes it and doubles inside.
  auto quoted = [&](SqlTokenKind kind, qsizetype start, qsizetype body, QChar q, bool national) {
    // A doubled closer stays inside the body, so `'it''s'` is one string of 7 characters. With no
    // closer, the span runs to the end of the text and is marked unclosed.
    qsizetype k = body;
    while (k < n) {
      if (s[k] == q) {
        if (at(k + 1) == q) {
          k += 2;
          continue;
        }
        push(kind, start, k + 1, national);
        return k + 1;
      }
      ++k;
    }
    push(kind, start, n, national, false);
    return n;
  };

  while (i < n) {
    const QChar c = s[i];
    if (IsSpace(c)) {
      qsizetype k = i + 1;
      while (k < n && IsSpace(s[k])) ++k;
      push(SqlTokenKind::Space, i, k);
      i = k;
    } else if (c == u'-' && at(i + 1) == u'-') {
      qsizetype k = i + 2;
      while (k < n && s[k] != u'\r' && s[k] != u'\n') ++k;
      push(SqlTokenKind::Comment, i, k);
      i = k;
    } else if (c == u'/' && at(i + 1) == u'*') {
      int depth = 1;
      qsizetype k = i + 2;
      while (k < n && depth > 0) {
        if (s[k] == u'/' && at(k + 1) == u'*') {
          ++depth;
          k += 2;
        } else if (s[k] == u'*' && at(k + 1) == u'/') {
          --depth;
          k += 2;
        } else {
          ++k;
        }
      }
      push(SqlTokenKind::Comment, i, k, false, depth == 0);
      i = k;
    } else if (c == u'\'') {
      i = quoted(SqlTokenKind::String, i, i + 1, u'\'', false);
    } else if ((c == u'N' || c == u'n') && at(i + 1) == u'\'') {
      // For `N'...'`, the span starts at the N while the body starts after the quote, and the
      // string is flagged national.
      i = quoted(SqlTokenKind::String, i, i + 2, u'\'', true);
    } else if (c == u'[') {
      i = quoted(SqlTokenKind::QuotedName, i, i + 1, u']', false);
    } else if (c == u'"') {
      i = quoted(SqlTokenKind::QuotedName, i, i + 1, u'"', false);
    } else if (IsDigit(c) || (c == u'.' && IsDigit(at(i + 1)))) {
      qsizetype k = i;
      // A bare `0x` with no hex digits after it still becomes a 2-character number.
      if (c == u'0' && (at(i + 1) == u'x' || at(i + 1) == u'X')) {
        k = i + 2;
        while (k < n &&
               (IsDigit(s[k]) || (s[k] >= u'a' && s[k] <= u'f') || (s[k] >= u'A' && s[k] <= u'F')))
          ++k;
      } else {
        while (k < n && IsDigit(s[k])) ++k;
        if (at(k) == u'.') {
          ++k;
          while (k < n && IsDigit(s[k])) ++k;
        }
        // An exponent is taken only when a digit follows the `e`, or follows a sign after it. So
        // `1e` scans as Number `1` then Word `e`, while `1e+5` is one number.
        if ((at(k) == u'e' || at(k) == u'E') &&
            (IsDigit(at(k + 1)) ||
             ((at(k + 1) == u'+' || at(k + 1) == u'-') && IsDigit(at(k + 2))))) {
          k += 2;
          while (k < n && IsDigit(s[k])) ++k;
        }
      }
      push(SqlTokenKind::Number, i, k);
      i = k;
    } else if (IsWordStart(c)) {
      qsizetype k = i + 1;
      while (k < n && IsWordPart(s[k])) ++k;
      push(SqlTokenKind::Word, i, k);
      i = k;
    } else if (c == u'(') {
      push(SqlTokenKind::Open, i, i + 1);
      ++i;
    } else if (c == u')') {
      push(SqlTokenKind::Close, i, i + 1);
      ++i;
    } else if (c == u',') {
      push(SqlTokenKind::Comma, i, i + 1);
      ++i;
    } else if (c == u';') {
      push(SqlTokenKind::Semicolon, i, i + 1);
      ++i;
    } else if (c == u'.') {
      push(SqlTokenKind::Dot, i, i + 1);
      ++i;
    } else if (IsOperatorChar(c)) {
      // Only these pairs join into one operator; any other run splits, so `<<` becomes two
      // 1-character operators.
      static const char16_t* const kTwo[] = {u"<=", u">=", u"<>", u"!=",
                                             u"!<", u"!>", u"||", u"::"};
      qsizetype len = 1;
      const QChar next = at(i + 1);
      for (const char16_t* t : kTwo) {
        if (c == QChar(t[0]) && next == QChar(t[1])) len = 2;
      }
      push(SqlTokenKind::Operator, i, i + len);
      i += len;
    } else {
      // Characters no other branch takes, such as `?` or a leading `$`, become 1-character Other
      // spans.
      push(SqlTokenKind::Other, i, i + 1);
      ++i;
    }
  }
  return out;
}

}  // namespace ado
