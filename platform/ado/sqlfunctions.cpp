// The SQLite side of the SQL Server dialect: the SQLSERVER collation, LIKE, and the helper
// functions the translator emits (ss_add, ss_sub, ss_datetext, ss_todate, ss_asdate) or leaves by
// name (getdate, charindex).

#include "platform/ado/sqlfunctions.h"

#include <sqlite3.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// Multilingual Plane, as the full comparison computes them for a text made of one, in one key:
// the base letter in the high half, the folded character in the low half. kSlow where either is
// not a single character that keeps its place (sharp s, combining marks, Hangul syllables,
// surrogates, a byte order mark) and the full comparison must decide. A text of characters that
// are not slow has, character by character, the base letters and the folded text the full
// comparison builds for the whole text.
constexpr uint32_t kSlow = 0xFFFFFFFFu;  // no character that is not slow has U+FFFF as base

struct KeyBlock {
  uint32_t key[256];
  explicit KeyBlock(int block) {
    for (int i = 0; i < 256; ++i) {
      const char16_t c = char16_t(block * 256 + i);
      const bool special =
          QChar::isSurrogate(c) || c == 0xFEFF || (c >= 0xFDD0 && c <= 0xFDEF) || c >= 0xFFFE;
      const QString f = special ? QString() : QString(QChar(c)).toCaseFolded();
      const QString b = f.size() == 1 ? BaseLetters(f) : QString();
      const bool slow = f.size() != 1 || f[0].isSurrogate() || b.size() != 1 ||
                        b[0].isSurrogate() || b[0].combiningClass() != 0;
      key[i] = slow ? kSlow : uint32_t(b[0].unicode()) << 16 | f[0].unicode();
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

inline uint32_t KeyOf(int c) {
  return BlockOf(c).key[c & 0xFF];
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

inline bool IsContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// A byte with an ASCII capital letter made small.
inline unsigned FoldAscii(unsigned c) {
  return c - 'A' < 26u ? c + 32u : c;
}

#if !defined(__SSE2__)
// Without the vector path the comparison goes eight bytes at a time in ordinary registers.
constexpr uint64_t kHighBits = 0x8080808080808080ull;

inline uint64_t Load8(const unsigned char* p) {
  uint64_t x;
  std::memcpy(&x, p, 8);
  return x;
}

// Eight bytes with their ASCII capital letters made small; bytes of other characters as they
// are (without their high bits no byte carries into the next).
inline uint64_t FoldAscii8(uint64_t x) {
  const uint64_t low = x & ~kHighBits;
  const uint64_t atLeastA = low + 0x3F3F3F3F3F3F3F3Full;  // high bit set where the byte is >= 'A'
  const uint64_t pastZ = low + 0x2525252525252525ull;     // high bit set where the byte is > 'Z'
  return x | ((atLeastA & ~pastZ & ~x & kHighBits) >> 2);
}

// The place of the first byte that differs in two words of eight bytes that differ.
inline int FirstDifference(uint64_t x, uint64_t y) {
  if constexpr (std::endian::native == std::endian::little)
    return __builtin_ctzll(x ^ y) / 8;
  else
    return __builtin_clzll(x ^ y) / 8;
}
#endif

inline bool BlanksFrom(const unsigned char* s, int i, int n) {
  while (i < n && s[i] == ' ') ++i;
  return i == n;
}

// How many bytes two texts of at least `n` bytes share at their start but for the case of ASCII
// letters: sixteen or eight at a time.
inline int SameButForCase(const unsigned char* a, const unsigned char* b, int n) {
  int i = 0;
#if defined(__SSE2__)
  // Bits set for the bytes that differ once capital letters are made small (bytes beyond ASCII
  // compare as negative, never as letters); in vector registers, so that the comparison keeps
  // no constants in the others.
  const auto differ = [](__m128i x, __m128i y) {
    const auto fold = [](__m128i v) {
      const __m128i capital = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('A' - 1)),
                                            _mm_cmplt_epi8(v, _mm_set1_epi8('Z' + 1)));
      return _mm_or_si128(v, _mm_and_si128(capital, _mm_set1_epi8(0x20)));
    };
    return ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(fold(x), fold(y)))) & 0xFFFFu;
  };
  const auto differ16 = [&](int at) {
    return differ(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at)),
                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at)));
  };
  const auto differ8 = [&](int at) {
    return differ(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + at)),
                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + at)));
  };
  if (n >= 16) {
    for (; i + 16 <= n; i += 16)
      if (const unsigned d = differ16(i)) return i + std::countr_zero(d);
    if (i == n) return n;
    i = n - 16;  // the last sixteen bytes, overlapping those already compared
    const unsigned d = differ16(i);
    return d ? i + std::countr_zero(d) : n;
  }
  if (n >= 8) {
    if (const unsigned d = differ8(0)) return std::countr_zero(d);
    i = n - 8;  // the last eight bytes, overlapping those already compared
    const unsigned d = differ8(i);
    return d ? i + std::countr_zero(d) : n;
  }
#else
  for (; i + 8 <= n; i += 8) {
    const uint64_t x = Load8(a + i), y = Load8(b + i);
    if (x != y) {
      const uint64_t fx = FoldAscii8(x), fy = FoldAscii8(y);
      if (fx != fy) return i + FirstDifference(fx, fy);
    }
  }
  if (i == n) return n;
  if (n >= 8) {  // the last eight bytes, overlapping those already compared
    i = n - 8;
    const uint64_t fx = FoldAscii8(Load8(a + i)), fy = FoldAscii8(Load8(b + i));
    return fx == fy ? n : i + FirstDifference(fx, fy);
  }
#endif
  while (i < n && FoldAscii(a[i]) == FoldAscii(b[i])) ++i;
  return i;
}

// What the comparisons below give when the full comparison must decide (an int, not an optional:
// returned through memory, that made every comparison wait for it).
constexpr int kFull = 2;

// The order when one text has ended (all that is left of it is blanks) and the other goes on
// from `from`: `sign`. The full comparison tells when the other goes on with the rest of a
// character the ended one cut, and when they differed in accents or case and characters that add
// no base letter (combining marks) would leave that difference to decide.
int OneGoesOn(const unsigned char* s, int from, int n, int secundaria, int sign) {
  if (from > 0 && IsContinuation(s[from])) return kFull;
  if (secundaria != 0) {
    for (int x = from; x < n;)
      if (const int c = NextChar(s, n, x); c < 0 || KeyOf(c) == kSlow) return kFull;
  }
  return sign;
}

// The comparison of two UTF-8 texts from byte `i`, where the first difference is, without building
// strings: base letters first, then the folded characters, exactly as CompareSqlServerText orders
// them after trailing blanks are removed. Gives kFull when a character met before the order is
// decided needs the full comparison. Base letters and folding go character by character, so what
// both texts share adds the same to both, and what follows the first difference of base letters
// cannot change the order. Trailing blanks are looked at only where a blank meets another
// character or a text ends, so that a comparison decided early never reads the end of a text.
inline int CompareFrom(const unsigned char* a, int n1, const unsigned char* b, int n2, int i) {
  // Back to the start of that character (a byte past the shorter text is the longer's).
  while (i > 0 && IsContinuation(i < n1 ? a[i] : i < n2 ? b[i] : 0)) --i;
  int j = i;
  int secundaria = 0;
  while (i < n1 && j < n2) {
    const unsigned ca = a[i], cb = b[j];
    if ((ca | cb) < 0x80) {
      // Two ASCII characters: the folded letter is its own base letter.
      const unsigned fa = FoldAscii(ca), fb = FoldAscii(cb);
      ++i;
      ++j;
      if (fa != fb) {
        if (ca == ' ' && BlanksFrom(a, i, n1)) return OneGoesOn(b, j - 1, n2, secundaria, -1);
        if (cb == ' ' && BlanksFrom(b, j, n2)) return OneGoesOn(a, i - 1, n1, secundaria, 1);
        return fa < fb ? -1 : 1;
      }
    } else {
      // A blank that only blanks follow ends its text, whatever meets it.
      if (ca == ' ' && BlanksFrom(a, i + 1, n1)) return OneGoesOn(b, j, n2, secundaria, -1);
      if (cb == ' ' && BlanksFrom(b, j + 1, n2)) return OneGoesOn(a, i, n1, secundaria, 1);
      const int xa = NextChar(a, n1, i);
      const int xb = NextChar(b, n2, j);
      if (xa < 0 || xb < 0) return kFull;
      if (xa != xb) {  // the same character adds the same to both
        const uint32_t ka = KeyOf(xa), kb = KeyOf(xb);
        if (ka == kSlow || kb == kSlow) return kFull;
        if (ka >> 16 != kb >> 16) return ka >> 16 < kb >> 16 ? -1 : 1;
        if (secundaria == 0 && ka != kb) secundaria = (ka & 0xFFFF) < (kb & 0xFFFF) ? -1 : 1;
      }
    }
    // Equal so far: on while the texts are the same but for the case of ASCII letters.
    const int desde = i;  // a character starts here in both texts
    const int k = SameButForCase(a + i, b + j, n1 - i < n2 - j ? n1 - i : n2 - j);
    i += k;
    j += k;
    // Back to the start of a character the words cut (its bytes are the same in both: bytes of
    // characters beyond ASCII are not folded).
    while (i > desde && IsContinuation(i < n1 ? a[i] : j < n2 ? b[j] : 0)) {
      --i;
      --j;
    }
  }
  const bool finA = BlanksFrom(a, i, n1);
  const bool finB = BlanksFrom(b, j, n2);
  if (finA && finB) return secundaria;
  return finA ? OneGoesOn(b, j, n2, secundaria, -1) : OneGoesOn(a, i, n1, secundaria, 1);
}

// The full comparison of the texts without their trailing blanks, as QString reads UTF-8. Kept
// out of the collation, as is all that follows a first difference that is not plain ASCII, so
// that the comparisons decided at once set up nothing for them.
[[gnu::noinline]] int CompareFull(const unsigned char* a, int n1, const unsigned char* b, int n2) {
  while (n1 > 0 && a[n1 - 1] == ' ') --n1;
  while (n2 > 0 && b[n2 - 1] == ' ') --n2;
  return CompareSqlServerText(QString::fromUtf8(reinterpret_cast<const char*>(a), n1),
                              QString::fromUtf8(reinterpret_cast<const char*>(b), n2));
}

// The comparison from byte `i`, by the full comparison where CompareFrom cannot tell.
[[gnu::noinline]] int CompareRest(const unsigned char* a, int n1, const unsigned char* b, int n2,
                                  int i) {
  const int r = CompareFrom(a, n1, b, n2, i);
  return r != kFull ? r : CompareFull(a, n1, b, n2);
}

// Whether two ASCII characters that differ in more than case order by their folded bytes alone,
// without looking at what follows them. A blank orders before any character above it whether
// only blanks follow it (its text ends there) or not, so the trailing blanks tell only against a
// character below the blank, a control character.
inline bool OrderedAtOnce(unsigned ca, unsigned cb) {
  return (ca | cb) < 0x80 && (ca > ' ' || cb > ' ' || (ca != ' ' && cb != ' '));
}

// The comparison, deciding at once the commonest cases. The texts are walked while they are the
// same but for the case of ASCII letters; then two ASCII characters that differ in more than case
// (but for a blank against a control character), or texts that agree to the end of one but for
// blanks, are ordered here.
inline int CompareFast(const unsigned char* a, int n1, const unsigned char* b, int n2) {
  const int comun = n1 < n2 ? n1 : n2;
  const int i = SameButForCase(a, b, comun);
  if (i < comun) {
    const unsigned ca = a[i], cb = b[i];
    if (OrderedAtOnce(ca, cb)) return FoldAscii(ca) < FoldAscii(cb) ? -1 : 1;
  } else if (n1 == n2) {
    return 0;
  } else {
    // One text is the other's start but for case; the rest of the longer decides.
    const unsigned char* resto = n1 > n2 ? a : b;
    const int n = n1 > n2 ? n1 : n2;
    if (!IsContinuation(resto[i])) return BlanksFrom(resto, i, n) ? 0 : (n1 > n2 ? 1 : -1);
  }
  return CompareRest(a, n1, b, n2, i);
}

int CollateSqlServer(void*, int n1, const void* p1, int n2, const void* p2) {
  return CompareFast(static_cast<const unsigned char*>(p1), n1,
                     static_cast<const unsigned char*>(p2), n2);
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

// UPPER and LOWER of every letter, not only ASCII ones.
void UpperFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  ResultText(ctx, Text(argv[0]).toUpper());
}
void LowerFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  ResultText(ctx, Text(argv[0]).toLower());
}

// The characters of `text` from position `start` (1 is the first; it may be 0 or below) through
// start + length - 1, as SUBSTRING takes them; a negative length is an error.
void Substring(sqlite3_context* ctx, const QString& text, sqlite3_int64 start, sqlite3_int64 length,
               const char* function) {
  if (length < 0) {
    ResultError(ctx, QStringLiteral("Invalid length parameter passed to the %1 function.")
                         .arg(QLatin1String(function)));
    return;
  }
  const sqlite3_int64 size = text.size();
  const sqlite3_int64 from = std::max<sqlite3_int64>(start, 1);
  const sqlite3_int64 to = start > size - length ? size : start + length - 1;  // inclusive
  ResultText(ctx, to < from ? QString() : text.mid(from - 1, to - from + 1));
}

void SubstringFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  Substring(ctx, Text(argv[0]), sqlite3_value_int64(argv[1]), sqlite3_value_int64(argv[2]),
            "substring");
}

void LeftFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  Substring(ctx, Text(argv[0]), 1, sqlite3_value_int64(argv[1]), "left");
}

void RightFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  const QString text = Text(argv[0]);
  const sqlite3_int64 n = sqlite3_value_int64(argv[1]);
  Substring(ctx, text, n < 0 ? 1 : std::max<sqlite3_int64>(text.size() - n + 1, 1),
            n < 0 ? n : std::min<sqlite3_int64>(n, text.size()), "right");
}

// CONVERT to an integer type: a number truncated toward zero, text that reads as an integer
// (blanks around it, a sign, leading zeros; a blank text is 0) as that integer; any other text is
// a conversion error, as on the server. Deterministic, so an index may hold it.
void ToIntFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3_value* v = argv[0];
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
      return sqlite3_result_null(ctx);
    case SQLITE_INTEGER:
      return sqlite3_result_int64(ctx, sqlite3_value_int64(v));
    case SQLITE_FLOAT: {
      const double d = std::trunc(sqlite3_value_double(v));
      if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
        return ResultError(ctx, QStringLiteral("Arithmetic overflow error converting expression "
                                               "to data type int."));
      return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
    }
    default:
      break;
  }
  const QString text = Text(v);
  const QString t = text.trimmed();
  if (t.isEmpty()) return sqlite3_result_int64(ctx, 0);
  static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
  if (!integer.match(t).hasMatch()) {
    return ResultError(ctx, QStringLiteral("Conversion failed when converting the varchar value "
                                           "'%1' to data type int.")
                                .arg(text));
  }
  bool ok = false;
  const qlonglong n = t.toLongLong(&ok);
  if (!ok) {
    return ResultError(
        ctx, QStringLiteral("The conversion of the varchar value '%1' overflowed an int column.")
                 .arg(text));
  }
  sqlite3_result_int64(ctx, n);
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

// 'yyyymmdd' and 'yyyymmdd hh:mm[:ss[.fff]]', which SQL Server reads alike in every style and
// language.
std::optional<QDateTime> ParseCompactDateTime(QStringView text) {
  static const QRegularExpression compact(QStringLiteral(
      R"(^\s*(\d{4})(\d{2})(\d{2})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3})\d*)?)?)?\s*$)"));
  const QRegularExpressionMatch m = compact.match(text.toString());
  if (!m.hasMatch()) return {};
  return Combine(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                 TimeOf(m.captured(4), m.captured(5), m.captured(6), m.captured(7)));
}

// A value compared with a date column: text SQL Server reads as a date whatever the language
// (the ISO forms and yyyymmdd[ time]) becomes the text the program stores for that date (date
// only at midnight, as IsoText writes it), so it compares as the date it stands for. Text of
// those forms that names no date ('20260230') is the server's conversion error. Numbers, NULL
// and any other text come back unchanged.
void AsDateFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
    const QString text = Text(argv[0]);
    std::optional<QDateTime> d = ParseIsoDateTime(text);
    if (!d) d = ParseCompactDateTime(text);
    if (d) {
      ResultText(ctx, FormatDateTime(*d, d->time() != QTime(0, 0)));
      return;
    }
    static const QRegularExpression dateForm(
        QStringLiteral(R"(^\s*(\d{8}|\d{4}-\d{2}-\d{2})([ T]\d{1,2}:\d{2}\S*)?\s*$)"));
    if (dateForm.match(text).hasMatch()) {
      ResultError(ctx, QStringLiteral("Conversion failed when converting date and/or time from "
                                      "character string."));
      return;
    }
  }
  sqlite3_result_value(ctx, argv[0]);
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
  if (std::optional<QDateTime> compact = ParseCompactDateTime(text)) return compact;
  static const QRegularExpression parts(QStringLiteral(
      R"(^\s*(\d{1,4})[/.\-](\d{1,2})[/.\-](\d{1,4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3})\d*)?)?)?\s*$)"));
  const QRegularExpressionMatch m = parts.match(text.toString());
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
  Define(db, "ss_asdate", 1, true, AsDateFn);
  Define(db, "upper", 1, true, UpperFn);
  Define(db, "lower", 1, true, LowerFn);
  Define(db, "ss_substring", 3, true, SubstringFn);
  Define(db, "ss_left", 2, true, LeftFn);
  Define(db, "ss_right", 2, true, RightFn);
  Define(db, "ss_toint", 1, true, ToIntFn);
}

}  // namespace ado
