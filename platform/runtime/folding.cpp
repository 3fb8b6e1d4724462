#include "platform/runtime/folding.h"

#include <QHashSeed>
#include <QString>

namespace rt {

namespace {

// Text compare folds each code point as QString::toCaseFolded does (Ñ = ñ, accents stay
// distinct).
char32_t Folded(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
  return QChar::toCaseFolded(c);
}

// The code points of a text folded as QString::toCaseFolded gives them, one by one, with its
// handling of a surrogate without its pair: such a surrogate is kept before the first code point
// that folding changes and becomes U+FFFD after it, but the high surrogates that end the text
// are kept whatever comes before them. Every code point keeps its length in UTF-16, so texts of
// different lengths never match.
class FoldedReader {
 public:
  explicit FoldedReader(QStringView s) : s_(s), end_(s.size()) {
    while (end_ > 0 && s_[end_ - 1].isHighSurrogate()) --end_;
  }
  bool AtEnd() const { return i_ >= s_.size(); }
  char32_t Next() {
    const char16_t c = s_[i_++].unicode();
    if (i_ > end_) return c;
    if (QChar::isHighSurrogate(c) && i_ < end_ && s_[i_].isLowSurrogate())
      return Fold(QChar::surrogateToUcs4(c, s_[i_++].unicode()));
    if (QChar::isSurrogate(c)) return changed_ ? char32_t(0xFFFD) : char32_t(c);
    return Fold(c);
  }

 private:
  char32_t Fold(char32_t c) {
    const char32_t f = Folded(c);
    changed_ = changed_ || f != c;
    return f;
  }

  QStringView s_;
  qsizetype end_;  // where the high surrogates that end the text begin
  qsizetype i_ = 0;
  bool changed_ = false;
};

}  // namespace

bool FoldedEqual(QStringView a, QStringView b) {
  if (a.size() != b.size()) return false;
  FoldedReader x(a), y(b);
  while (!x.AtEnd()) {
    if (x.Next() != y.Next()) return false;
  }
  return true;
}

uint32_t Spread(uint64_t h) {
  h ^= h >> 32;
  h *= 0xd6e8feb86659fd93ULL;
  h ^= h >> 32;
  return uint32_t(h);
}

uint32_t FoldedHash(QStringView s) {
  uint64_t h = 0xcbf29ce484222325ULL ^ size_t(QHashSeed::globalSeed());
  for (FoldedReader r(s); !r.AtEnd();) h = (h ^ r.Next()) * 0x100000001b3ULL;
  return Spread(h);
}

}  // namespace rt
