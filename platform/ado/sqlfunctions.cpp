// The SQLite side of the SQL Server dialect: the SQLSERVER collation, LIKE, and the helper
// functions the translator emits (ss_add, ss_sub, ss_datetext, ss_todate) or leaves by name
// (getdate, charindex).

#include "platform/ado/sqlfunctions.h"

#include <sqlite3.h>

#include <QRegularExpression>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/ado/date_styles.h"
#include "platform/ado/translator.h"
#include "platform/runtime/clock.h"

namespace ado {

namespace {

// ---- Collation ------------------------------------------------------------------------------

QStringView TrimRightBlanks(QStringView s) {
  qsizetype n = s.size();
  while (n > 0 && s[n - 1] == u' ') --n;
  return s.left(n);
}

// The folded text without its accents: the first ordering key.
QString BaseLetters(const QString& folded) {
  const QString d = folded.normalized(QString::NormalizationForm_D);
  QString out;
  out.reserve(d.size());
  for (QChar c : d) {
    const QChar::Category cat = c.category();
    if (cat != QChar::Mark_NonSpacing && cat != QChar::Mark_SpacingCombining &&
        cat != QChar::Mark_Enclosing) {
      out += c;
    }
  }
  return out;
}

int Sign(int c) {
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Case folding and base letter of the characters of a block of 256 code points of the Basic
// Multilingual Plane, as the full comparison computes them for a text made of one; `slow` where
// either is not a single character that keeps its place (sharp s, the micro sign, combining
// marks, Hangul syllables, surrogates, a byte order mark) and the full comparison must decide.
// A text of characters that are not slow has, character by character, the base letters and the
// folded text the full comparison builds for the whole text.
struct KeyBlock {
  char16_t folded[256];
  char16_t base[256];
  bool slow[256];
  explicit KeyBlock(int block) {
    for (int i = 0; i < 256; ++i) {
      const char16_t c = char16_t(block * 256 + i);
      const bool special =
          QChar::isSurrogate(c) || c == 0xFEFF || (c >= 0xFDD0 && c <= 0xFDEF) || c >= 0xFFFE;
      const QString f = special ? QString() : QString(QChar(c)).toCaseFolded();
      const QString b = f.size() == 1 ? BaseLetters(f) : QString();
      slow[i] = f.size() != 1 || f[0].isSurrogate() || b.size() != 1 || b[0].isSurrogate() ||
                b[0].combiningClass() != 0;
      folded[i] = slow[i] ? 0 : f[0].unicode();
      base[i] = slow[i] ? 0 : b[0].unicode();
    }
  }
};

// Latin-1 is built when the program loads, so that a comparison of such texts pays no guard for
// it; other blocks the first time a text holds one of their characters.
const KeyBlock kLatin1Keys(0);
std::atomic<const KeyBlock*> gKeyBlocks[256] = {};

const KeyBlock& BlockOf(int c) {
  const int block = c >> 8;
  if (block == 0) return kLatin1Keys;
  const KeyBlock* keys = gKeyBlocks[block].load(std::memory_order_acquire);
  if (keys) return *keys;
  auto* built = new KeyBlock(block);
  if (gKeyBlocks[block].compare_exchange_strong(keys, built, std::memory_order_acq_rel))
    return *built;  // kept for the life of the program
  delete built;     // another thread built it first
  return *keys;
}

// The next character of UTF-8 text when it is of the Basic Multilingual Plane and well formed
// (as QString::fromUtf8 reads it); -1 for anything else, which the full comparison decides.
inline int NextChar(const unsigned char* s, int n, int& i) {
  const unsigned char c = s[i];
  if (c < 0x80) {
    ++i;
    return c;
  }
  if (c >= 0xC2 && c < 0xE0) {
    if (i + 1 >= n || (s[i + 1] & 0xC0) != 0x80) return -1;
    const int cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
    i += 2;
    return cp;
  }
  if (c >= 0xE0 && c < 0xF0) {
    if (i + 2 >= n || (s[i + 1] & 0xC0) != 0x80 || (s[i + 2] & 0xC0) != 0x80) return -1;
    const int cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
    if (cp < 0x800) return -1;  // overlong
    i += 3;
    return cp;
  }
  return -1;
}

constexpr uint64_t kHighBits = 0x8080808080808080ull;

// Eight ASCII bytes with their capital letters made small.
inline uint64_t FoldAscii8(uint64_t x) {
  const uint64_t atLeastA = x + 0x3F3F3F3F3F3F3F3Full;  // high bit set where the byte is >= 'A'
  const uint64_t pastZ = x + 0x2525252525252525ull;     // high bit set where the byte is > 'Z'
  return x | ((atLeastA & ~pastZ & kHighBits) >> 2);
}

// The comparison of two UTF-8 texts without building strings: base letters first, then the
// folded characters, exactly as CompareSqlServerText orders them. Gives nothing when a
// character met before the order is decided needs the full comparison. What follows the first
// difference of base letters cannot change the order: base letters and folding go character by
// character.
std::optional<int> CompareFast(const unsigned char* a, int n1, const unsigned char* b, int n2) {
  // The bytes both texts share add the same letters to both: start at the first character
  // that differs.
  int i = 0;
  const int comun = n1 < n2 ? n1 : n2;
  while (i + 8 <= comun) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) {
      // The first byte that differs; the bytes one by one on a big-endian machine.
      if constexpr (std::endian::native == std::endian::little) i += __builtin_ctzll(x ^ y) / 8;
      break;
    }
    i += 8;
  }
  while (i < comun && a[i] == b[i]) ++i;
  // Back to the start of that character (a byte past the shorter text is the longer's).
  while (i > 0 && (i < n1 ? a[i] : i < n2 ? b[i] : 0) >> 6 == 2) --i;
  int j = i;
  int secundaria = 0;
  while (i < n1 && j < n2) {
    if ((a[i] | b[j]) < 0x80) {
      // Two ASCII characters: the folded letter is its own base letter.
      const unsigned fa = unsigned(a[i] - 'A') < 26u ? a[i] + 32u : a[i];
      const unsigned fb = unsigned(b[j] - 'A') < 26u ? b[j] + 32u : b[j];
      if (fa != fb) return fa < fb ? -1 : 1;
      ++i;
      ++j;
      // They differ in case only so far: eight ASCII characters of each at once while their
      // folded letters are equal.
      while (i + 8 <= n1 && j + 8 <= n2) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + j, 8);
        if (((x | y) & kHighBits) != 0 || FoldAscii8(x) != FoldAscii8(y)) break;
        i += 8;
        j += 8;
      }
      continue;
    }
    const int ca = NextChar(a, n1, i);
    const int cb = NextChar(b, n2, j);
    if (ca < 0 || cb < 0) return std::nullopt;
    const KeyBlock& ka = BlockOf(ca);
    const KeyBlock& kb = BlockOf(cb);
    const int xa = ca & 0xFF, xb = cb & 0xFF;
    if (ka.slow[xa] || kb.slow[xb]) return std::nullopt;
    if (ka.base[xa] != kb.base[xb]) return ka.base[xa] < kb.base[xb] ? -1 : 1;
    if (secundaria == 0 && ka.folded[xa] != kb.folded[xb])
      secundaria = ka.folded[xa] < kb.folded[xb] ? -1 : 1;
  }
  if (i == n1 && j == n2) return secundaria;
  // One text goes on. When the other is its prefix letter for letter, the longer one follows;
  // when they differed in accents or case, characters that add no base letter (combining
  // marks) would leave that difference to decide: the full comparison tells.
  const unsigned char* resto = i < n1 ? a : b;
  const int n = i < n1 ? n1 : n2;
  if (secundaria != 0) {
    for (int x = i < n1 ? i : j; x < n;)
      if (const int c = NextChar(resto, n, x); c < 0 || BlockOf(c).slow[c & 0xFF])
        return std::nullopt;
  }
  return i < n1 ? 1 : -1;
}

int CollateSqlServer(void*, int n1, const void* p1, int n2, const void* p2) {
  const auto* a = static_cast<const unsigned char*>(p1);
  const auto* b = static_cast<const unsigned char*>(p2);
  while (n1 > 0 && a[n1 - 1] == ' ') --n1;
  while (n2 > 0 && b[n2 - 1] == ' ') --n2;
  if (const std::optional<int> r = CompareFast(a, n1, b, n2)) return *r;
  return CompareSqlServerText(QString::fromUtf8(reinterpret_cast<const char*>(a), n1),
                              QString::fromUtf8(reinterpret_cast<const char*>(b), n2));
}

// ---- LIKE -----------------------------------------------------------------------------------

struct LikeElem {
  enum Type { Literal, AnyOne, AnyRun, Set } type;
  QChar ch;
  bool negated = false;
  std::vector<std::pair<QChar, QChar>> ranges = {};  // for Set
};

// The pattern, case-folded, as one element per character position.
std::vector<LikeElem> CompileLike(QStringView pattern, QChar escape) {
  const QString p = pattern.toString().toCaseFolded();
  const QChar esc = escape.isNull() ? QChar() : QString(escape).toCaseFolded().at(0);
  std::vector<LikeElem> out;
  for (qsizetype i = 0; i < p.size(); ++i) {
    const QChar c = p[i];
    if (!esc.isNull() && c == esc && i + 1 < p.size()) {
      out.push_back({LikeElem::Literal, p[++i]});
    } else if (c == u'%') {
      if (out.empty() || out.back().type != LikeElem::AnyRun) out.push_back({LikeElem::AnyRun, c});
    } else if (c == u'_') {
      out.push_back({LikeElem::AnyOne, c});
    } else if (c == u'[') {
      const qsizetype close = p.indexOf(u']', i + 2);
      if (close < 0) {
        out.push_back({LikeElem::Literal, c});
        continue;
      }
      LikeElem set{LikeElem::Set, c};
      qsizetype k = i + 1;
      if (p[k] == u'^' && k + 1 < close) {
        set.negated = true;
        ++k;
      }
      for (; k < close; ++k) {
        if (k + 2 < close && p[k + 1] == u'-') {
          set.ranges.push_back({p[k], p[k + 2]});
          k += 2;
        } else {
          set.ranges.push_back({p[k], p[k]});
        }
      }
      out.push_back(std::move(set));
      i = close;
    } else {
      out.push_back({LikeElem::Literal, c});
    }
  }
  return out;
}

bool MatchesOne(const LikeElem& e, QChar c) {
  switch (e.type) {
    case LikeElem::Literal:
      return e.ch == c;
    case LikeElem::AnyOne:
      return true;
    case LikeElem::Set: {
      bool in = false;
      for (const auto& [lo, hi] : e.ranges) in = in || (c >= lo && c <= hi);
      return in != e.negated;
    }
    case LikeElem::AnyRun:
      return false;
  }
  return false;
}

// `value` is already case-folded.
bool MatchCompiled(const std::vector<LikeElem>& elems, QStringView value) {
  const qsizetype n = static_cast<qsizetype>(elems.size());
  qsizetype s = 0, e = 0, starE = -1, starS = 0;
  while (s < value.size()) {
    if (e < n && elems[e].type == LikeElem::AnyRun) {
      starE = e++;
      starS = s;
    } else if (e < n && MatchesOne(elems[e], value[s])) {
      ++s;
      ++e;
    } else if (starE >= 0) {
      e = starE + 1;
      s = ++starS;
    } else {
      return false;
    }
  }
  while (e < n && elems[e].type == LikeElem::AnyRun) ++e;
  return e == n;
}

bool MatchWithBlanks(const std::vector<LikeElem>& elems, QStringView value) {
  const QString folded = value.toString().toCaseFolded();
  if (MatchCompiled(elems, folded)) return true;
  const QStringView trimmed = TrimRightBlanks(folded);
  return trimmed.size() != folded.size() && MatchCompiled(elems, trimmed);
}

// ---- SQLite value helpers -------------------------------------------------------------------

QString Text(sqlite3_value* v) {
  return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                           sqlite3_value_bytes(v));
}

void ResultText(sqlite3_context* ctx, const QString& s) {
  const QByteArray u = s.toUtf8();
  sqlite3_result_text(ctx, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
}

void ResultError(sqlite3_context* ctx, const QString& message) {
  const QByteArray u = message.toUtf8();
  sqlite3_result_error(ctx, u.constData(), static_cast<int>(u.size()));
}

bool AnyNull(int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i) {
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
  }
  return false;
}

bool IsTextual(sqlite3_value* v) {
  const int t = sqlite3_value_type(v);
  return t == SQLITE_TEXT || t == SQLITE_BLOB;
}

QString FormatDateTime(const QDateTime& d, bool withTime) {
  if (!withTime) return d.date().toString(QStringLiteral("yyyy-MM-dd"));
  const int ms = d.time().msec();
  return d.toString(ms ? QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")
                       : QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// ---- Functions ------------------------------------------------------------------------------

void LikeFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) {
    sqlite3_result_null(ctx);
    return;
  }
  QChar escape;
  if (argc == 3) {
    const QString e = Text(argv[2]);
    if (e.size() != 1) {
      ResultError(ctx, QStringLiteral("ESCAPE expression must be a single character"));
      return;
    }
    escape = e[0];
  }
  // The compiled pattern is kept while the statement runs with the same pattern.
  auto* elems = static_cast<std::vector<LikeElem>*>(sqlite3_get_auxdata(ctx, 0));
  if (!elems) {
    elems = new std::vector<LikeElem>(CompileLike(Text(argv[0]), escape));
    sqlite3_set_auxdata(ctx, 0, elems,
                        [](void* p) { delete static_cast<std::vector<LikeElem>*>(p); });
    elems = static_cast<std::vector<LikeElem>*>(sqlite3_get_auxdata(ctx, 0));
    if (!elems) {  // SQLite could not keep it: match with a fresh copy
      sqlite3_result_int(ctx, LikeSqlServer(Text(argv[1]), Text(argv[0]), escape) ? 1 : 0);
      return;
    }
  }
  sqlite3_result_int(ctx, MatchWithBlanks(*elems, Text(argv[1])) ? 1 : 0);
}

void GetDateFn(sqlite3_context* ctx, int, sqlite3_value**) {
  ResultText(ctx, FormatDateTime(rt::Now(), true));
}

void CharIndexFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) {
    sqlite3_result_null(ctx);
    return;
  }
  const QString needle = Text(argv[0]);
  const QString haystack = Text(argv[1]);
  qsizetype from = argc == 3 ? sqlite3_value_int64(argv[2]) - 1 : 0;
  if (from < 0) from = 0;
  if (needle.isEmpty()) {
    sqlite3_result_int(ctx, 0);
    return;
  }
  const qsizetype at = haystack.indexOf(needle, from, Qt::CaseInsensitive);
  sqlite3_result_int64(ctx, at < 0 ? 0 : at + 1);
}

// The value as a number for arithmetic, as SQL Server converts text: false when it is not one.
bool ToNumber(sqlite3_value* v) {
  if (!IsTextual(v)) return true;
  if (Text(v).trimmed().isEmpty()) return true;  // '' converts to 0
  const int t = sqlite3_value_numeric_type(v);
  return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

void Arithmetic(sqlite3_context* ctx, sqlite3_value* a, sqlite3_value* b, bool add) {
  for (sqlite3_value* v : {a, b}) {
    if (!ToNumber(v)) {
      ResultError(ctx, QStringLiteral("Conversion failed when converting the varchar value '%1' "
                                      "to a number.")
                           .arg(Text(v)));
      return;
    }
  }
  if (sqlite3_value_type(a) != SQLITE_FLOAT && sqlite3_value_type(b) != SQLITE_FLOAT) {
    const sqlite3_int64 x = sqlite3_value_int64(a);
    const sqlite3_int64 y = sqlite3_value_int64(b);
    sqlite3_int64 r = 0;
    if (add ? __builtin_add_overflow(x, y, &r) : __builtin_sub_overflow(x, y, &r)) {
      ResultError(ctx, QStringLiteral("Arithmetic overflow error."));
      return;
    }
    sqlite3_result_int64(ctx, r);
    return;
  }
  const double x = sqlite3_value_double(a);
  const double y = sqlite3_value_double(b);
  sqlite3_result_double(ctx, add ? x + y : x - y);
}

// A date text moved by a number of days (fractions are hours, minutes...).
bool ShiftDate(sqlite3_context* ctx, sqlite3_value* date, sqlite3_value* days, int sign) {
  if (!IsTextual(date) || IsTextual(days)) return false;
  bool hasTime = false;
  const std::optional<QDateTime> d = ParseIsoDateTime(Text(date), &hasTime);
  if (!d) return false;
  const double n = sqlite3_value_double(days) * sign;
  const QDateTime r = d->addMSecs(std::llround(n * 86400000.0));
  ResultText(ctx, FormatDateTime(r, hasTime || r.time() != QTime(0, 0)));
  return true;
}

// `a + b` as SQL Server decides it from the values: text and text concatenate, a date and a
// number give a date, numbers (or text that reads as one) add.
void AddFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) {
    sqlite3_result_null(ctx);
    return;
  }
  if (IsTextual(argv[0]) && IsTextual(argv[1])) {
    ResultText(ctx, Text(argv[0]) + Text(argv[1]));
    return;
  }
  if (ShiftDate(ctx, argv[0], argv[1], 1) || ShiftDate(ctx, argv[1], argv[0], 1)) return;
  Arithmetic(ctx, argv[0], argv[1], true);
}

// `a - b`: a date less a number of days; a date less a date is the days between; else numbers.
void SubFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) {
    sqlite3_result_null(ctx);
    return;
  }
  if (IsTextual(argv[0]) && IsTextual(argv[1])) {
    const std::optional<QDateTime> a = ParseIsoDateTime(Text(argv[0]));
    const std::optional<QDateTime> b = ParseIsoDateTime(Text(argv[1]));
    if (a && b) {
      sqlite3_result_double(ctx, b->msecsTo(*a) / 86400000.0);
      return;
    }
  }
  if (ShiftDate(ctx, argv[0], argv[1], -1)) return;
  Arithmetic(ctx, argv[0], argv[1], false);
}

int StyleArg(sqlite3_value* v) {
  return sqlite3_value_type(v) == SQLITE_NULL ? 0 : sqlite3_value_int(v);
}

// CONVERT(VARCHAR, x, style): dates by the style; any other value as its text.
void DateTextFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const QString text = Text(argv[0]);
  if (IsTextual(argv[0])) {
    if (const std::optional<QDateTime> d = ParseIsoDateTime(text)) {
      ResultText(ctx, FormatDateForStyle(*d, StyleArg(argv[1])));
      return;
    }
  }
  ResultText(ctx, text);
}

// CONVERT(DATETIME | DATE, x, style) as ISO text; a number is days since 1900-01-01.
void ToDateFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const int type = sqlite3_value_type(argv[0]);
  if (type == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const bool withTime = sqlite3_value_int(argv[2]) != 0;
  std::optional<QDateTime> d;
  if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
    const QDateTime base(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC);
    d = base.addMSecs(std::llround(sqlite3_value_double(argv[0]) * 86400000.0));
  } else {
    d = ParseDateForStyle(Text(argv[0]), StyleArg(argv[1]));
  }
  if (!d) {
    ResultError(ctx,
                QStringLiteral("Conversion failed when converting date and/or time from character "
                               "string."));
    return;
  }
  ResultText(ctx, FormatDateTime(*d, withTime));
}

void Define(sqlite3* db, const char* name, int args, bool pure,
            void (*fn)(sqlite3_context*, int, sqlite3_value**)) {
  const int flags = SQLITE_UTF8 | (pure ? SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS : 0);
  sqlite3_create_function_v2(db, name, args, flags, nullptr, fn, nullptr, nullptr, nullptr);
}

int TwoDigitYear(int y) {
  return y < 50 ? 2000 + y : 1900 + y;
}

std::optional<QTime> TimeOf(const QString& h, const QString& m, const QString& s,
                            const QString& f) {
  if (h.isEmpty()) return QTime(0, 0);
  const QTime t(h.toInt(), m.toInt(), s.isEmpty() ? 0 : s.toInt(),
                f.isEmpty() ? 0 : f.leftJustified(3, u'0').toInt());
  if (!t.isValid()) return {};
  return t;
}

std::optional<QDateTime> Combine(int y, int mo, int d, const std::optional<QTime>& t) {
  const QDate date(y, mo, d);
  if (!date.isValid() || !t) return {};
  return QDateTime(date, *t, Qt::UTC);
}

}  // namespace

// ---- Public ---------------------------------------------------------------------------------

int CompareSqlServerText(QStringView a, QStringView b) {
  const QString fa = TrimRightBlanks(a).toString().toCaseFolded();
  const QString fb = TrimRightBlanks(b).toString().toCaseFolded();
  if (fa == fb) return 0;
  const int base = BaseLetters(fa).compare(BaseLetters(fb));
  return base != 0 ? Sign(base) : Sign(fa.compare(fb));
}

int CompareSqlServerUtf8(const char* a, int na, const char* b, int nb) {
  return CollateSqlServer(nullptr, na, a, nb, b);
}

bool LikeSqlServer(QStringView value, QStringView pattern, QChar escape) {
  return MatchWithBlanks(CompileLike(pattern, escape), value);
}

std::optional<QDateTime> ParseIsoDateTime(QStringView text, bool* hasTime) {
  static const QRegularExpression re(QStringLiteral(
      R"(^\s*(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3})\d*)?)?)?\s*$)"));
  const QRegularExpressionMatch m = re.match(text.toString());
  if (!m.hasMatch()) return {};
  if (hasTime) *hasTime = m.capturedLength(4) > 0;
  return Combine(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                 TimeOf(m.captured(4), m.captured(5), m.captured(6), m.captured(7)));
}

std::optional<QDateTime> ParseDateForStyle(QStringView text, int style) {
  if (std::optional<QDateTime> iso = ParseIsoDateTime(text)) return iso;
  static const QRegularExpression compact(QStringLiteral(
      R"(^\s*(\d{4})(\d{2})(\d{2})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3})\d*)?)?)?\s*$)"));
  QRegularExpressionMatch m = compact.match(text.toString());
  if (m.hasMatch()) {
    return Combine(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                   TimeOf(m.captured(4), m.captured(5), m.captured(6), m.captured(7)));
  }
  static const QRegularExpression parts(QStringLiteral(
      R"(^\s*(\d{1,4})[/.\-](\d{1,2})[/.\-](\d{1,4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3})\d*)?)?)?\s*$)"));
  m = parts.match(text.toString());
  if (!m.hasMatch()) return {};
  const QString p1 = m.captured(1), p3 = m.captured(3);
  int y = 0, mo = 0, d = 0;
  const DateOrder order = DateOrderOf(style);
  if (p1.size() == 4 || order == DateOrder::YearFirst) {
    y = p1.toInt();
    mo = m.captured(2).toInt();
    d = p3.toInt();
    if (p1.size() <= 2) y = TwoDigitYear(y);
  } else {
    if (order == DateOrder::MonthFirst) {
      mo = p1.toInt();
      d = m.captured(2).toInt();
    } else {
      d = p1.toInt();
      mo = m.captured(2).toInt();
    }
    y = p3.toInt();
    if (p3.size() <= 2)
      y = TwoDigitYear(y);
    else if (p3.size() == 3)
      return {};
  }
  return Combine(y, mo, d, TimeOf(m.captured(4), m.captured(5), m.captured(6), m.captured(7)));
}

QString FormatDateForStyle(const QDateTime& value, int style) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const DateStyle& s = DateStyleOf(style);
  const QDate d = value.date();
  const QTime t = value.time();
  if (!s.format) {
    const int h12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return QStringLiteral("%1 %2 %3 %4:%5%6")
        .arg(QLatin1String(kMonths[d.month() - 1]))
        .arg(d.day(), 2)
        .arg(d.year())
        .arg(h12, 2)
        .arg(t.minute(), 2, 10, QChar(u'0'))
        .arg(t.hour() < 12 ? QLatin1String("AM") : QLatin1String("PM"));
  }
  const char* format = t.msec() && s.formatWithMilliseconds ? s.formatWithMilliseconds : s.format;
  return value.toString(QLatin1String(format));
}

void RegisterSqlServerFunctions(sqlite3* db) {
  sqlite3_create_collation_v2(db, "SQLSERVER", SQLITE_UTF8, nullptr, CollateSqlServer, nullptr);
  Define(db, "like", 2, true, LikeFn);
  Define(db, "like", 3, true, LikeFn);
  Define(db, "getdate", 0, false, GetDateFn);
  Define(db, "charindex", 2, true, CharIndexFn);
  Define(db, "charindex", 3, true, CharIndexFn);
  Define(db, "ss_add", 2, true, AddFn);
  Define(db, "ss_sub", 2, true, SubFn);
  Define(db, "ss_datetext", 2, true, DateTextFn);
  Define(db, "ss_todate", 3, true, ToDateFn);
}

}  // namespace ado
