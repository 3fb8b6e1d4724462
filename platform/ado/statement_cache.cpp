#include "platform/ado/statement_cache.h"

#include <cstdlib>
#include <limits>

#include "platform/ado/sqltokenizer.h"
#include "platform/ado/translator.h"

namespace ado {

QString FirstKeyword(const QString& sql) {
  int i = 0;
  const int n = int(sql.size());
  for (;;) {
    while (i < n && sql[i].isSpace()) ++i;
    if (i + 1 < n && sql[i] == QLatin1Char('-') && sql[i + 1] == QLatin1Char('-')) {
      while (i < n && sql[i] != QLatin1Char('\n')) ++i;
      continue;
    }
    break;
  }
  int j = i;
  while (j < n && sql[j].isLetter()) ++j;
  return sql.mid(i, j - i).toUpper();
}

namespace {

using K = SqlTokenKind;

// Placeholders of the shape: a string literal becomes '<U+E000>k', a number 3141592653k (k the
// literal's 0-based index). The translator treats them as the literals they stand for: it
// rewrites by the kind of a literal, never by its value, outside the places that keep theirs.
constexpr char16_t kStringMark = 0xE000;
const QLatin1StringView kNumberMark("3141592653");

bool WordIs(QStringView word, QLatin1StringView upper) {
  return word.size() == upper.size() && word.compare(upper, Qt::CaseInsensitive) == 0;
}

void AppendIndex(QString& out, int k) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = char('0' + k % 10);
    k /= 10;
  } while (k > 0);
  while (n > 0) out += QLatin1Char(digits[--n]);
}

// The value of a string literal's text ('..' or N'..') as UTF-8, '' read as '.
void StringValue(QStringView token, std::string& out) {
  const qsizetype open = token.indexOf(u'\'');
  const QStringView body = token.mid(open + 1, token.size() - open - 2);
  out.clear();
  out.reserve(size_t(body.size()));
  for (qsizetype i = 0; i < body.size(); ++i) {
    char32_t c = body[i].unicode();
    if (c == u'\'') ++i;  // '' stands for one '
    if (QChar::isHighSurrogate(c) && i + 1 < body.size() && body[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(char16_t(c), body[i + 1].unicode());
      ++i;
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
}

// The value of a number literal as SQLite reads it: digits alone are an integer, with "." or an
// exponent a double. False for what a parameter cannot stand for as it is (hexadecimal, an
// integer beyond 64 bits).
bool NumberValue(QStringView token, Literal& lit) {
  char text[64];
  if (token.size() >= qsizetype(sizeof text)) return false;
  bool real = false;
  for (qsizetype i = 0; i < token.size(); ++i) {
    const char16_t c = token[i].unicode();
    if (c == u'.' || c == u'e' || c == u'E') {
      real = true;
    } else if (!(c >= u'0' && c <= u'9') && c != u'+' && c != u'-') {
      return false;  // 0x1F and anything unexpected
    }
    text[i] = char(c);
  }
  text[token.size()] = 0;
  if (real) {
    char* end = nullptr;
    lit.kind = Literal::Double;
    lit.real = std::strtod(text, &end);
    return end && *end == 0;
  }
  uint64_t v = 0;
  for (qsizetype i = 0; i < token.size(); ++i) {
    const uint64_t d = uint64_t(text[i] - '0');
    if (d > 9 || v > (uint64_t(std::numeric_limits<int64_t>::max()) - d) / 10) return false;
    v = v * 10 + d;
  }
  lit.kind = Literal::Integer;
  lit.integer = int64_t(v);
  return true;
}

// Writes the shape of the statement spans [b, e) of `src` into `key` and its parameterized
// literals into `out`; returns how many.
int Shape(const QString& src, const SqlSpan* b, const SqlSpan* e, QString& key,
          std::vector<Literal>& out) {
  key.resize(0);
  const size_t first = out.size();
  QStringView firstWord;
  for (const SqlSpan* p = b; p != e && firstWord.isEmpty(); ++p) {
    if (p->kind == K::Word) firstWord = QStringView(src).mid(p->pos, p->len);
    if (p->kind != K::Space && p->kind != K::Comment && p->kind != K::Word) break;
  }
  const bool select = WordIs(firstWord, QLatin1StringView("SELECT"));
  const bool values = select || WordIs(firstWord, QLatin1StringView("INSERT")) ||
                      WordIs(firstWord, QLatin1StringView("UPDATE")) ||
                      WordIs(firstWord, QLatin1StringView("DELETE"));
  int depth = 0;
  bool resultColumns = false;  // the result columns of the SELECT, at its top level
  bool afterTop = false, afterAs = false, call = false;
  QStringView prevWord;
  std::vector<int> kept;  // depths from which literals keep their text (CONVERT, ORDER BY...)
  bool clash = false;     // a kept literal looks like a placeholder
  for (const SqlSpan* p = b; p != e; ++p) {
    const QStringView text = QStringView(src).mid(p->pos, p->len);
    const bool sig = p->kind != K::Space && p->kind != K::Comment;
    if (p->kind == K::String || p->kind == K::Number) {
      Literal lit;
      bool keep = !values || resultColumns || afterTop || !kept.empty();
      if (p->kind == K::String) {
        keep = keep || afterAs || !p->closed || text.contains(QChar(0));
        if (!keep) {
          lit.kind = Literal::Text;
          StringValue(text, lit.text);
        }
      } else {
        keep = keep || !NumberValue(text, lit);
      }
      if (keep) {
        clash = clash || (p->kind == K::String ? text.contains(QChar(kStringMark))
                                               : text.startsWith(kNumberMark));
        key += text;
      } else {
        const int k = int(out.size() - first);
        if (p->kind == K::String) {
          key += p->national ? QLatin1StringView("N'") : QLatin1StringView("'");
          key += QChar(kStringMark);
          AppendIndex(key, k);
          key += QLatin1Char('\'');
        } else {
          key += kNumberMark;
          AppendIndex(key, k);
        }
        lit.pos = p->pos;
        lit.len = p->len;
        lit.national = p->national;
        out.push_back(std::move(lit));
      }
    } else {
      key += text;
    }
    if (!sig) continue;
    bool top = false, as = false, opensCall = false;
    switch (p->kind) {
      case K::Open:
        ++depth;
        if (call || afterTop) kept.push_back(depth);
        break;
      case K::Close:
        if (depth > 0) --depth;
        while (!kept.empty() && depth < kept.back()) kept.pop_back();
        break;
      case K::Word:
        if (select && depth == 0) {
          if (WordIs(text, QLatin1StringView("SELECT"))) resultColumns = true;
          if (WordIs(text, QLatin1StringView("FROM"))) resultColumns = false;
        }
        top = WordIs(text, QLatin1StringView("TOP"));
        as = WordIs(text, QLatin1StringView("AS"));
        opensCall =
            WordIs(text, QLatin1StringView("CONVERT")) || WordIs(text, QLatin1StringView("CAST"));
        if (WordIs(text, QLatin1StringView("BY")) &&
            (WordIs(prevWord, QLatin1StringView("ORDER")) ||
             WordIs(prevWord, QLatin1StringView("GROUP"))))
          kept.push_back(depth);
        prevWord = text;
        break;
      default:
        break;
    }
    if (p->kind != K::Word) prevWord = {};
    afterTop = top;
    afterAs = as;
    call = opensCall;
  }
  if (clash) {  // the statement as written is its own shape
    out.resize(first);
    key.resize(0);
    for (const SqlSpan* p = b; p != e; ++p) key += QStringView(src).mid(p->pos, p->len);
  }
  return int(out.size() - first);
}

// The placeholder index of a token of the translated text, or -1.
int PlaceholderIndex(QStringView token, K kind) {
  QStringView digits;
  if (kind == K::String && token.size() > 3 && token[0] == u'\'' && token[1] == kStringMark &&
      token.back() == u'\'')
    digits = token.mid(2, token.size() - 3);
  else if (kind == K::Number && token.startsWith(kNumberMark))
    digits = token.mid(kNumberMark.size());
  if (digits.isEmpty() || digits.size() > 9) return -1;
  int k = 0;
  for (QChar c : digits) {
    if (!c.isDigit()) return -1;
    k = k * 10 + (c.unicode() - u'0');
  }
  return k;
}

// Fills `shape` from the translation of a shape's text with `literals` placeholders.
void Parameterize(const QString& translated, int literals, StatementShape& shape) {
  std::vector<bool> seen(size_t(literals), false);
  QString sql;
  sql.reserve(translated.size());
  for (const SqlSpan& t : ScanSql(translated)) {
    const QStringView text = QStringView(translated).mid(t.pos, t.len);
    const int k =
        (t.kind == K::String || t.kind == K::Number) ? PlaceholderIndex(text, t.kind) : -1;
    if (k < 0 || k >= literals) {
      sql += text;
      continue;
    }
    seen[size_t(k)] = true;
    const qsizetype at = sql.size();
    sql += QLatin1Char('?');
    AppendIndex(sql, k + 1);
    shape.marks.push_back({at, sql.size() - at, k});
  }
  bool whole = !sql.contains(QChar(kStringMark)) && !sql.contains(kNumberMark);
  for (bool s : seen) whole = whole && s;
  if (!whole) {  // the translator rewrote a literal itself: translate statement by statement
    shape.byValue = true;
    shape.marks.clear();
    return;
  }
  shape.parameters = literals;
  shape.sql = std::move(sql);
  shape.utf8 = shape.sql.toUtf8();
  shape.keyword = FirstKeyword(shape.sql);
  shape.reusable =
      shape.keyword == QLatin1String("SELECT") || shape.keyword == QLatin1String("INSERT") ||
      shape.keyword == QLatin1String("UPDATE") || shape.keyword == QLatin1String("DELETE");
}

}  // namespace

// ---- The cache ------------------------------------------------------------------------------

std::shared_ptr<StatementShape> StatementCache::Find(const QString& key) {
  auto it = shapes_.find(key);
  if (it == shapes_.end()) return nullptr;
  it.value()->lastUse = ++uses_;
  return it.value();
}

std::shared_ptr<StatementShape> StatementCache::Add(const QString& key, int literals) {
  auto shape = std::make_shared<StatementShape>();
  Parameterize(TranslateStatement(key), literals, *shape);
  shape->lastUse = ++uses_;
  if (size_t(shapes_.size()) >= capacity_) {
    auto oldest = shapes_.begin();
    for (auto it = shapes_.begin(); it != shapes_.end(); ++it)
      if (it.value()->lastUse < oldest.value()->lastUse) oldest = it;
    shapes_.erase(oldest);  // a plan that holds it keeps it until it is done
  }
  shapes_.insert(key, shape);
  return shape;
}

BatchPlan StatementCache::Plan(const QString& sqlServerText) {
  BatchPlan plan;
  plan.source = sqlServerText;
  const std::vector<SqlSpan> spans = ScanSql(sqlServerText);
  const auto ranges = SplitBatch(sqlServerText, spans);
  plan.statements.reserve(ranges.size());
  QString key;
  for (const auto& [b, e] : ranges) {
    const size_t first = plan.literals.size();
    const int n = Shape(sqlServerText, spans.data() + b, spans.data() + e, key, plan.literals);
    std::shared_ptr<StatementShape> shape = Find(key);
    if (!shape) shape = Add(key, n);
    BatchPlan::Statement s{shape, first, size_t(n), {}};
    if (shape->byValue) {
      const SqlSpan& last = spans[e - 1];
      s.translated =
          TranslateStatement(sqlServerText.mid(spans[b].pos, last.pos + last.len - spans[b].pos));
    }
    if (shape->byValue ? s.translated.isEmpty() : shape->sql.isEmpty()) {
      plan.literals.resize(first);  // nothing to run: dropped, as TranslateBatch drops it
      continue;
    }
    plan.statements.push_back(std::move(s));
  }
  return plan;
}

sqlite3_stmt* StatementCache::Prepared(sqlite3* db, StatementShape& shape) {
  if (shape.prepared) return shape.prepared.get();
  const char* tail = nullptr;
  StatementHandle st;
  if (Prepare(db, shape.utf8.constData(), int(shape.utf8.size()), st, &tail) != SQLITE_OK || !st)
    return nullptr;
  for (const char* end = shape.utf8.constData() + shape.utf8.size(); tail && tail < end; ++tail)
    if (*tail != ' ' && *tail != ';' && *tail != '\t' && *tail != '\r' && *tail != '\n')
      return nullptr;  // several statements: run as written
  shape.prepared = std::move(st);
  return shape.prepared.get();
}

// ---- A plan's statements --------------------------------------------------------------------

QString BatchPlan::Text(size_t i) const {
  const Statement& s = statements[i];
  if (s.shape->byValue) return s.translated;
  const StatementShape& shape = *s.shape;
  if (shape.marks.empty()) return shape.sql;
  QString out;
  out.reserve(shape.sql.size() + 64);
  qsizetype from = 0;
  for (const StatementShape::Mark& m : shape.marks) {
    out += QStringView(shape.sql).mid(from, m.pos - from);
    const Literal& lit = literals[s.firstLiteral + size_t(m.literal)];
    // As the translator writes it: N'..' loses its N.
    out +=
        QStringView(source).mid(lit.pos + (lit.national ? 1 : 0), lit.len - (lit.national ? 1 : 0));
    from = m.pos + m.len;
  }
  out += QStringView(shape.sql).mid(from);
  return out;
}

void BatchPlan::Bind(size_t i, sqlite3_stmt* st) const {
  const Statement& s = statements[i];
  for (size_t k = 0; k < s.literals; ++k) {
    const Literal& lit = literals[s.firstLiteral + k];
    const int index = int(k + 1);
    switch (lit.kind) {
      case Literal::Integer:
        sqlite3_bind_int64(st, index, lit.integer);
        break;
      case Literal::Double:
        sqlite3_bind_double(st, index, lit.real);
        break;
      case Literal::Text:
        // The plan outlives the statement's run; the bindings are cleared after it.
        sqlite3_bind_text(st, index, lit.text.data(), int(lit.text.size()), SQLITE_STATIC);
        break;
    }
  }
}

}  // namespace ado
