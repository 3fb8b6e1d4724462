#include "platform/ado/statement_cache.h"

#include <algorithm>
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

Verb VerbOf(const QString& keyword) {
  Verb v;
  v.select = keyword == QLatin1String("SELECT");
  v.changesRows = keyword == QLatin1String("INSERT") || keyword == QLatin1String("UPDATE") ||
                  keyword == QLatin1String("DELETE") || keyword == QLatin1String("REPLACE");
  v.transaction = keyword == QLatin1String("BEGIN") || keyword == QLatin1String("COMMIT") ||
                  keyword == QLatin1String("END") || keyword == QLatin1String("ROLLBACK");
  return v;
}

namespace {

using K = SqlTokenKind;

// Placeholders of the shape: a string literal becomes '<U+E000>k', a number 3141592653k (k the
// literal's 0-based index). The translator treats them as the literals they stand for: it
// rewrites by the kind of a literal, never by its value, outside the places that keep theirs.
constexpr char16_t kStringMark = 0xE000;
const QLatin1StringView kNumberMark("3141592653");

// `word` is `upper` ignoring ASCII case (`upper` is ASCII upper-case letters).
template <size_t N>
bool WordIs(QStringView word, const char (&upper)[N]) {
  if (word.size() != qsizetype(N - 1)) return false;
  for (size_t i = 0; i + 1 < N; ++i) {
    const char16_t c = word[qsizetype(i)].unicode();
    if (c != char16_t(upper[i]) && c != char16_t(upper[i] + ('a' - 'A'))) return false;
  }
  return true;
}

// `word` is the upper-case ASCII `upper` ignoring case.
bool WordIsUpper(QStringView word, const QString& upper) {
  if (word.size() != upper.size()) return false;
  for (qsizetype i = 0; i < word.size(); ++i) {
    char16_t c = word[i].unicode();
    if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
    if (c != upper[i].unicode()) return false;
  }
  return true;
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
    } else if (QChar::isSurrogate(c)) {
      // Half of a pair alone: as the statement's text is encoded when it is sent as written.
      out += QStringView(body.mid(i, 1)).toUtf8().toStdString();
      continue;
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
// exponent a double, which BatchPlan::Bind has SQLite read from the literal's text (its reading
// is not always the nearest double). False for what a parameter cannot stand for as it is
// (hexadecimal, an integer beyond 64 bits).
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
    lit.kind = Literal::Double;
    char* end = nullptr;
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
int Shape(QStringView src, qsizetype offset, const SqlSpan* b, const SqlSpan* e, QString& key,
          std::vector<Literal>& out) {
  key.resize(0);
  const size_t first = out.size();
  qsizetype copied = b == e ? 0 : b->pos;  // the source up to here is in the key
  QStringView firstWord;
  for (const SqlSpan* p = b; p != e && firstWord.isEmpty(); ++p) {
    if (p->kind == K::Word) firstWord = src.mid(p->pos, p->len);
    if (p->kind != K::Space && p->kind != K::Comment && p->kind != K::Word) break;
  }
  const bool select = WordIs(firstWord, "SELECT");
  const bool values = select || WordIs(firstWord, "INSERT") || WordIs(firstWord, "UPDATE") ||
                      WordIs(firstWord, "DELETE");
  int depth = 0;
  bool resultColumns = false;  // the result columns of the SELECT, at its top level
  bool afterTop = false, afterAs = false, call = false;
  bool like = false;  // after a LIKE: a literal ending in a blank keeps its text for the translator
  QStringView prevWord;
  std::vector<int> kept;  // depths from which literals keep their text (CONVERT, ORDER BY...)
  bool clash = false;     // a kept literal looks like a placeholder
  for (const SqlSpan* p = b; p != e; ++p) {
    const QStringView text = src.mid(p->pos, p->len);
    const bool sig = p->kind != K::Space && p->kind != K::Comment;
    if (p->kind == K::String || p->kind == K::Number) {
      Literal lit;
      bool keep = !values || resultColumns || afterTop || !kept.empty();
      if (p->kind == K::String) {
        keep = keep || afterAs || !p->closed || text.contains(QChar(0)) ||
               (like && text.chopped(1).endsWith(u' '));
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
      } else {
        const int k = int(out.size() - first);
        key += src.mid(copied, p->pos - copied);
        copied = p->pos + p->len;
        if (p->kind == K::String) {
          key += p->national ? QLatin1StringView("N'") : QLatin1StringView("'");
          key += QChar(kStringMark);
          AppendIndex(key, k);
          key += QLatin1Char('\'');
        } else {
          key += kNumberMark;
          AppendIndex(key, k);
        }
        lit.pos = offset + p->pos;
        lit.len = p->len;
        lit.national = p->national;
        out.push_back(std::move(lit));
      }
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
          if (WordIs(text, "SELECT")) resultColumns = true;
          if (WordIs(text, "FROM")) resultColumns = false;
        }
        top = WordIs(text, "TOP");
        as = WordIs(text, "AS");
        like = like || WordIs(text, "LIKE");
        opensCall = WordIs(text, "CONVERT") || WordIs(text, "CAST");
        if (WordIs(text, "BY") && (WordIs(prevWord, "ORDER") || WordIs(prevWord, "GROUP")))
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
  const qsizetype end = b == e ? 0 : (e - 1)->pos + (e - 1)->len;
  if (clash) {  // the statement as written is its own shape
    out.resize(first);
    key.resize(0);
    copied = b == e ? 0 : b->pos;
  }
  key += src.mid(copied, end - copied);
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
void Parameterize(const QString& translated, int literals, StatementShape& shape,
                  SqlTarget target) {
  const bool server = target == SqlTarget::Postgres;
  std::vector<bool> seen(size_t(literals), false);
  std::vector<StatementShape::Mark> found;  // placeholders in `translated`
  bool foreignParameter = false;            // text SQLite would number among the shape's parameters
  for (const SqlSpan& t : ScanSql(translated)) {
    const QStringView text = QStringView(translated).mid(t.pos, t.len);
    if (t.kind != K::String && t.kind != K::QuotedName && t.kind != K::Comment &&
        (server ? text.startsWith(u'$') : text.contains(u'?')))
      foreignParameter = true;
    const int k =
        (t.kind == K::String || t.kind == K::Number) ? PlaceholderIndex(text, t.kind) : -1;
    if (k < 0 || k >= literals) continue;
    seen[size_t(k)] = true;
    found.push_back({t.pos, t.len, k});
  }
  // Literals still in order, once each, take plain "?": SQLite numbers them in turn, where
  // "?NNN" costs it a search of the numbers seen so far, each time.
  bool inOrder = found.size() == size_t(literals);
  for (size_t i = 0; inOrder && i < found.size(); ++i) inOrder = found[i].literal == int(i);
  QString sql;
  sql.reserve(translated.size());
  qsizetype from = 0;
  for (const StatementShape::Mark& f : found) {
    sql += QStringView(translated).mid(from, f.pos - from);
    const qsizetype at = sql.size();
    sql += QLatin1Char(server ? '$' : '?');
    if (server || !inOrder) AppendIndex(sql, f.literal + 1);
    shape.marks.push_back({at, sql.size() - at, f.literal});
    from = f.pos + f.len;
  }
  sql += QStringView(translated).mid(from);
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
  const QString keyword = FirstKeyword(shape.sql);
  shape.verb = VerbOf(keyword);
  shape.reusable =
      !foreignParameter && (shape.verb.select || (shape.verb.changesRows && keyword != u"REPLACE"));
}

// SQLite numbers the parameters of the prepared text exactly as the shape placed them: no word
// of the statement itself (@x, :x, $x, ?) reads as one.
bool ParametersMatch(sqlite3_stmt* st, const StatementShape& shape) {
  if (sqlite3_bind_parameter_count(st) != shape.parameters) return false;
  const bool numbered = std::any_of(shape.marks.begin(), shape.marks.end(),
                                    [](const StatementShape::Mark& m) { return m.len > 1; });
  for (int i = 1; i <= shape.parameters; ++i) {
    const char* name = sqlite3_bind_parameter_name(st, i);
    if (!numbered ? name != nullptr : (!name || QByteArray(name) != "?" + QByteArray::number(i)))
      return false;
  }
  return true;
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
  Parameterize(TranslateStatement(key, target_), literals, *shape, target_);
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

namespace {

bool IsDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

// An ASCII character of a word, as the tokenizer reads words; other characters are not taken.
bool IsAsciiWordPart(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
         u == u'_' || u == u'@' || u == u'#' || u == u'$';
}

// The end of the number the tokenizer reads at `i` (digits, a point, an exponent; hexadecimal
// numbers are not read: they stay in a shape), or -1.
qsizetype NumberEnd(QStringView s, qsizetype i) {
  const qsizetype n = s.size();
  auto at = [&](qsizetype k) { return k < n ? s[k] : QChar(); };
  if (!(IsDigit(at(i)) || (at(i) == u'.' && IsDigit(at(i + 1))))) return -1;
  if (at(i) == u'0' && (at(i + 1) == u'x' || at(i + 1) == u'X')) return -1;
  qsizetype k = i;
  while (k < n && IsDigit(s[k])) ++k;
  if (at(k) == u'.') {
    ++k;
    while (k < n && IsDigit(s[k])) ++k;
  }
  if ((at(k) == u'e' || at(k) == u'E') &&
      (IsDigit(at(k + 1)) || ((at(k + 1) == u'+' || at(k + 1) == u'-') && IsDigit(at(k + 2))))) {
    k += 2;
    while (k < n && IsDigit(s[k])) ++k;
  }
  return k;
}

// The end of the closed string literal the tokenizer reads at `i` ('..' with '' inside), or -1.
qsizetype StringEnd(QStringView s, qsizetype i) {
  if (i >= s.size() || s[i] != u'\'') return -1;
  for (qsizetype k = i + 1; k < s.size(); ++k) {
    if (s[k] != u'\'') continue;
    if (k + 1 < s.size() && s[k + 1] == u'\'') {
      ++k;
      continue;
    }
    return k + 1;
  }
  return -1;
}

// Reads a statement of `shape` at `pos` by its pattern: its literals into `out`, and where the
// next statement starts into `next`. False, with `out` as it was, when the text there is not one.
bool MatchPattern(const StatementShape& shape, QStringView text, qsizetype pos,
                  std::vector<Literal>& out, qsizetype& next) {
  const StatementShape::Pattern& p = shape.pattern;
  if (p.end == StatementShape::Pattern::None) return false;
  const size_t first = out.size();
  auto fail = [&] {
    out.resize(first);
    return false;
  };
  qsizetype at = pos;
  for (size_t i = 0; i < p.fixed.size(); ++i) {
    const QString& fixed = p.fixed[i];
    if (text.size() - at < fixed.size() || text.mid(at, fixed.size()) != QStringView(fixed))
      return fail();
    at += fixed.size();
    if (i == p.literals.size()) break;
    Literal lit;
    lit.pos = at;
    qsizetype end = -1;
    if (p.literals[i] == StatementShape::Pattern::Number) {
      end = NumberEnd(text, at);
      if (end < 0 || !NumberValue(text.mid(at, end - at), lit)) return fail();
    } else {
      lit.national = p.literals[i] == StatementShape::Pattern::NationalString;
      if (lit.national && (at >= text.size() || (text[at] != u'N' && text[at] != u'n')))
        return fail();
      end = StringEnd(text, at + (lit.national ? 1 : 0));
      if (end < 0 || text.mid(at, end - at).contains(QChar(0))) return fail();
      lit.kind = Literal::Text;
      StringValue(text.mid(at, end - at), lit.text);
    }
    lit.len = end - at;
    out.push_back(std::move(lit));
    at = end;
  }
  switch (p.end) {
    case StatementShape::Pattern::EndOfText:
      if (at != text.size()) return fail();
      break;
    case StatementShape::Pattern::Semicolon:
      if (at >= text.size() || text[at] != u';') return fail();
      ++at;  // the next statement starts after it, as the split starts it
      break;
    default: {  // the same keyword starts the next statement: the split is the same
      qsizetype k = at;
      while (k < text.size() && IsAsciiWordPart(text[k])) ++k;
      if (k < text.size() && text[k].unicode() >= 128) return fail();
      if (!WordIsUpper(text.mid(at, k - at), p.keyword)) return fail();
      break;
    }
  }
  next = at;
  return true;
}

// The pattern of the statement spans [b, e) of `window` (at `offset` in the batch), whose
// literals are `literals`; `end` is the span that ended it, or e == spans end.
void TakePattern(StatementShape& shape, QStringView batch, QStringView window, qsizetype offset,
                 const std::vector<SqlSpan>& spans, size_t b, size_t e, const Literal* literals) {
  StatementShape::Pattern p;
  if (e < spans.size()) {
    const SqlSpan& t = spans[e];
    const QStringView word = window.mid(t.pos, t.len);
    if (t.kind == K::Semicolon) {
      p.end = StatementShape::Pattern::Semicolon;
    } else if (t.kind == K::Word && word.size() <= 15 &&
               std::all_of(word.begin(), word.end(), IsAsciiWordPart)) {
      p.end = StatementShape::Pattern::Keyword;
      p.keyword = word.toString().toUpper();
    } else {
      return;
    }
  } else if (offset + window.size() == batch.size()) {
    p.end = StatementShape::Pattern::EndOfText;
  } else {
    return;
  }
  qsizetype from = offset + spans[b].pos;
  for (int k = 0; k < shape.parameters; ++k) {
    const Literal& lit = literals[k];
    p.fixed.push_back(batch.mid(from, lit.pos - from).toString());
    p.literals.push_back(lit.kind != Literal::Text ? StatementShape::Pattern::Number
                         : lit.national            ? StatementShape::Pattern::NationalString
                                                   : StatementShape::Pattern::String);
    from = lit.pos + lit.len;
  }
  const SqlSpan& last = spans[e - 1];
  p.fixed.push_back(batch.mid(from, offset + last.pos + last.len - from).toString());
  shape.pattern = std::move(p);
}

}  // namespace

BatchPlan StatementCache::Plan(const QString& sqlServerText) {
  BatchPlan plan;
  plan.source = sqlServerText;
  const QStringView text(sqlServerText);
  QString key;
  std::shared_ptr<StatementShape> last;  // of the statement before
  qsizetype pos = 0;
  qsizetype window = 1024;
  while (pos < text.size()) {
    // Runs of statements of one shape (the rows of a save) are read by the shape's pattern, and
    // so is a statement of the shape that followed the last one before.
    qsizetype next = 0;
    if (last) {
      std::shared_ptr<StatementShape> follower = last->next.lock();
      if (follower == last) follower.reset();
      bool matched = false;
      for (const std::shared_ptr<StatementShape>& guess : {last, follower}) {
        if (!guess || guess->byValue) continue;
        const size_t first = plan.literals.size();
        if (MatchPattern(*guess, text, pos, plan.literals, next)) {
          guess->lastUse = ++uses_;
          plan.statements.push_back({guess, first, size_t(guess->parameters), {}});
          last = guess;
          pos = next;
          matched = true;
          break;
        }
      }
      if (matched) continue;
    }
    // Otherwise the next statement as TranslateBatch splits the batch. The statements of a
    // window of the text are those of the whole text as long as the first one ends before the
    // window's last token, which the window may have cut.
    const QStringView rest = text.mid(pos);
    std::vector<SqlSpan> spans;
    std::vector<std::pair<size_t, size_t>> ranges;
    for (;;) {
      const QStringView view = rest.left(window);
      spans = ScanSql(view);
      ranges = SplitBatch(view, spans);
      if (view.size() == rest.size() || (!ranges.empty() && ranges[0].second + 1 < spans.size()))
        break;
      window *= 2;
    }
    if (ranges.empty()) break;  // blanks and separators only
    const QStringView view = rest.left(window);
    const auto [b, e] = ranges[0];
    window = std::max<qsizetype>(1024, 4 * (spans[e - 1].pos + spans[e - 1].len));
    next = e == spans.size()               ? text.size()
           : spans[e].kind == K::Semicolon ? pos + spans[e].pos + 1
                                           : pos + spans[e].pos;

    const size_t first = plan.literals.size();
    const int n = Shape(view, pos, spans.data() + b, spans.data() + e, key, plan.literals);
    std::shared_ptr<StatementShape> shape = Find(key);
    if (!shape) shape = Add(key, n);
    BatchPlan::Statement s{shape, first, size_t(n), {}};
    if (shape->byValue) {
      const SqlSpan& end = spans[e - 1];
      s.translated = TranslateStatement(
          view.mid(spans[b].pos, end.pos + end.len - spans[b].pos).toString(), target_);
    } else if (shape->pattern.end == StatementShape::Pattern::None) {
      TakePattern(*shape, text, view, pos, spans, b, e, plan.literals.data() + first);
    }
    if (last) last->next = shape;
    last = shape;
    pos = next;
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
  if (!ParametersMatch(st.get(), shape)) {
    shape.reusable = false;  // its statements run as written from now on
    return nullptr;
  }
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

double BatchPlan::RealAsSqliteReadsIt(sqlite3* db, const Literal& lit) const {
  if (!realReader_ && Prepare(db, "SELECT CAST(?1 AS REAL)", -1, realReader_) != SQLITE_OK)
    return lit.real;
  sqlite3_stmt* st = realReader_.get();
  const QByteArray text = QStringView(source).mid(lit.pos, lit.len).toLatin1();
  sqlite3_bind_text(st, 1, text.constData(), int(text.size()), SQLITE_STATIC);
  const double value = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_double(st, 0) : lit.real;
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  return value;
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
        sqlite3_bind_double(st, index, RealAsSqliteReadsIt(sqlite3_db_handle(st), lit));
        break;
      case Literal::Text:
        // The plan outlives the statement's run; the bindings are cleared after it.
        sqlite3_bind_text(st, index, lit.text.data(), int(lit.text.size()), SQLITE_STATIC);
        break;
    }
  }
}

}  // namespace ado
