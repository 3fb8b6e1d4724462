#include "platform/ado/sqltokenizer.h"

namespace ado {

namespace {

bool IsSpace(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v';
}

bool IsWordStart(QChar c) {
  return c.isLetter() || c == u'_' || c == u'@' || c == u'#';
}

bool IsWordPart(QChar c) {
  return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$' ||
         c.category() == QChar::Mark_NonSpacing;
}

bool IsDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

}  // namespace

QString UpperWord(const SqlToken& t) {
  return t.text.toUpper();
}

std::vector<SqlToken> TokenizeSql(const QString& s) {
  std::vector<SqlToken> out;
  const qsizetype n = s.size();
  qsizetype i = 0;
  auto at = [&](qsizetype k) { return k < n ? s[k] : QChar(); };
  auto push = [&](SqlTokenKind kind, qsizetype from, qsizetype to, bool national = false,
                  bool closed = true) {
    out.push_back(SqlToken{kind, s.mid(from, to - from), national, closed});
  };
  // A quoted run from `start` whose body begins at `body`; `q` closes it and doubles inside.
  auto quoted = [&](SqlTokenKind kind, qsizetype start, qsizetype body, QChar q, bool national) {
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
      i = quoted(SqlTokenKind::String, i, i + 2, u'\'', true);
    } else if (c == u'[') {
      i = quoted(SqlTokenKind::QuotedName, i, i + 1, u']', false);
    } else if (c == u'"') {
      i = quoted(SqlTokenKind::QuotedName, i, i + 1, u'"', false);
    } else if (IsDigit(c) || (c == u'.' && IsDigit(at(i + 1)))) {
      qsizetype k = i;
      if (c == u'0' && (at(i + 1) == u'x' || at(i + 1) == u'X')) {
        k = i + 2;
        while (k < n && (IsDigit(s[k]) || QStringLiteral("abcdefABCDEF").contains(s[k]))) ++k;
      } else {
        while (k < n && IsDigit(s[k])) ++k;
        if (at(k) == u'.') {
          ++k;
          while (k < n && IsDigit(s[k])) ++k;
        }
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
    } else if (QStringLiteral("+-*/%=<>!|&^~:").contains(c)) {
      static const char* const kTwo[] = {"<=", ">=", "<>", "!=", "!<", "!>", "||", "::"};
      qsizetype len = 1;
      const QString two = s.mid(i, 2);
      for (const char* t : kTwo) {
        if (two == QLatin1String(t)) len = 2;
      }
      push(SqlTokenKind::Operator, i, i + len);
      i += len;
    } else {
      push(SqlTokenKind::Other, i, i + 1);
      ++i;
    }
  }
  return out;
}

}  // namespace ado
