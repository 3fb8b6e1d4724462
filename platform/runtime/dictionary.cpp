#include "platform/runtime/dictionary.h"

#include <QHash>
#include <algorithm>
#include <new>

#include "platform/runtime/err.h"

namespace rt {

namespace {

// The identity of a key that is not a text: Empty, a date, or a number by its value (so that
// Integer 1, Long 1 and Double 1 agree; a Boolean counts as its number).
QString NonTextIdentity(const Variant& key) {
  switch (key.Type()) {
    case VarType::Empty:
      return QStringLiteral("e");
    case VarType::Date:
      return QLatin1Char('d') + QString::number(key.ToDouble(), 'g', 17);
    case VarType::Decimal:
      return QLatin1Char('n') + key.As<Decimal>()->ToString();
    default:
      return QLatin1Char('n') + QString::number(key.ToDouble(), 'g', 17);
  }
}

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

// Hashes are seeded per process, as QHash's are, so that no text can be made to crowd a table.
uint32_t FoldedHash(QStringView s) {
  uint64_t h = 0xcbf29ce484222325ULL ^ size_t(QHashSeed::globalSeed());
  for (FoldedReader r(s); !r.AtEnd();) h = (h ^ r.Next()) * 0x100000001b3ULL;
  return Spread(h);
}

}  // namespace

// A dictionary with room for one pair in its own block.
class Dictionary::WithRoom : public Dictionary {
 public:
  WithRoom() : Dictionary(reinterpret_cast<Pair*>(room_)) {}
  ~WithRoom() override { pairs_.clear(); }  // while the room is still there

 private:
  alignas(Pair) unsigned char room_[sizeof(Pair)];
};

std::shared_ptr<Dictionary> Dictionary::New(Compare mode, int count) {
  if (count != 1) {
    auto d = New(mode);
    d->Reserve(count);
    return d;
  }
  std::shared_ptr<Dictionary> d = std::make_shared<WithRoom>();
  d->mode_ = mode;
  return d;
}

uint32_t Dictionary::Hash(const Variant& key) const {
  if (const QString* s = key.As<QString>())
    return mode_ == Compare::Text ? FoldedHash(*s)
                                  : Spread(qHash(QStringView(*s), QHashSeed::globalSeed()));
  return Spread(qHash(NonTextIdentity(key), QHashSeed::globalSeed()));
}

bool Dictionary::SameKey(const Variant& stored, const Variant& asked) const {
  const QString* a = stored.As<QString>();
  const QString* b = asked.As<QString>();
  if (a && b) return mode_ == Compare::Text ? FoldedEqual(*a, *b) : *a == *b;
  if (a || b) return false;
  if (stored.IsEmpty() || asked.IsEmpty()) return stored.IsEmpty() && asked.IsEmpty();
  return NonTextIdentity(stored) == NonTextIdentity(asked);
}

ptrdiff_t Dictionary::Find(const Variant& key, uint32_t* hash, uint32_t* slot) const {
  if (key.IsNull()) Raise(kErrInvalidCall);
  if (key.IsObject()) Raise(kErrTypeMismatch);
  if (!table_) {
    const QString* text = key.As<QString>();
    if (text && mode_ == Compare::Binary) {  // the usual case, kept tight
      for (size_t i = 0; i < pairs_.size(); ++i) {
        const QString* k = pairs_[i].key.As<QString>();
        if (k && *k == *text) return ptrdiff_t(i);
      }
      return -1;
    }
    for (size_t i = 0; i < pairs_.size(); ++i) {
      if (SameKey(pairs_[i].key, key)) return ptrdiff_t(i);
    }
    return -1;
  }
  const uint32_t h = Hash(key);
  if (hash) *hash = h;
  const uint32_t mask = table_->mask;
  for (uint32_t i = h & mask;; i = (i + 1) & mask) {
    const Slot& s = table_->places[i];
    if (s.pos == 0) return -1;
    if (s.hash == h && SameKey(pairs_[s.pos - 1].key, key)) {
      if (slot) *slot = i;
      return ptrdiff_t(s.pos - 1);
    }
  }
}

void Dictionary::Enter(uint32_t hash, size_t pos) {
  const uint32_t mask = table_->mask;
  Slot* places = table_->places.get();
  uint32_t i = hash & mask;
  while (places[i].pos != 0) i = (i + 1) & mask;
  places[i] = Slot{hash, uint32_t(pos + 1)};
}

void Dictionary::Rehash(uint32_t capacity) {
  std::unique_ptr<Slot[]> old = std::make_unique<Slot[]>(capacity);  // zeroed: every place free
  if (table_) {
    std::swap(old, table_->places);
    const uint32_t oldLength = table_->mask + 1;
    table_->mask = capacity - 1;
    for (uint32_t i = 0; i < oldLength; ++i) {
      if (old[i].pos != 0) Enter(old[i].hash, old[i].pos - 1);
    }
    return;
  }
  auto table = std::make_unique<Table>();
  table->mask = capacity - 1;
  table->places = std::move(old);
  table_ = std::move(table);
  try {
    for (size_t i = 0; i < pairs_.size(); ++i) Enter(Hash(pairs_[i].key), i);  // no holes yet
  } catch (...) {
    table_.reset();  // back to finding keys by a scan
    throw;
  }
}

void Dictionary::Append(Variant&& key, Variant&& item, uint32_t hash) {
  // Whatever may fail comes first, so that a failure leaves the dictionary as it was.
  const size_t n = size_t(Count()) + 1;
  const size_t end = pairs_.size() + 1;
  if (pairs_.capacity() < end) pairs_.reserve(std::max(end, 2 * pairs_.size()));
  if (!table_ && n > kScanned) {
    Rehash(32);  // enters the keys so far
    hash = Hash(key);
  } else if (table_ && n * 4 > (size_t(table_->mask) + 1) * 3) {
    Rehash((table_->mask + 1) * 2);  // at most three quarters full
  }
  pairs_.push_back(Pair{std::move(key), std::move(item)});
  if (table_) Enter(hash, end - 1);
}

void Dictionary::Compact() const {
  if (Holes() == 0) return;
  // The new 1-based position of each pair, made before anything moves so that a failure to
  // allocate it leaves the holes where they are.
  std::vector<uint32_t> moved(pairs_.size());
  size_t n = 0;
  for (size_t i = 0; i < pairs_.size(); ++i) {
    if (pairs_[i].key.IsNull()) continue;
    if (n != i) pairs_[n] = std::move(pairs_[i]);
    moved[i] = uint32_t(++n);
  }
  pairs_.resize(n);
  Slot* places = table_->places.get();
  for (uint32_t i = 0; i <= table_->mask; ++i) {
    if (places[i].pos != 0) places[i].pos = moved[places[i].pos - 1];
  }
  table_->holes = 0;
}

void Dictionary::SetCompareMode(Compare mode) {
  if (Count() != 0) Raise(kErrInvalidCall);
  mode_ = mode;
}

void Dictionary::Add(const Variant& key, const Variant& item) {
  Add(Variant(key), Variant(item));
}

void Dictionary::Add(Variant&& key, Variant&& item) {
  uint32_t hash = 0;
  if (Find(key, &hash) >= 0) Raise(kErrKeyExists);
  Append(std::move(key), std::move(item), hash);
}

bool Dictionary::Exists(const Variant& key) const {
  return Find(key) >= 0;
}

Variant Dictionary::Item(const Variant& key) const {
  const ptrdiff_t pos = Find(key);
  return pos < 0 ? Variant() : pairs_[size_t(pos)].item;
}

void Dictionary::SetItem(const Variant& key, const Variant& item) {
  uint32_t hash = 0;
  const ptrdiff_t pos = Find(key, &hash);
  if (pos < 0)
    Append(Variant(key), Variant(item), hash);
  else
    pairs_[size_t(pos)].item = item;
}

void Dictionary::Remove(const Variant& key) {
  uint32_t hole = 0;
  const ptrdiff_t pos = Find(key, nullptr, &hole);
  if (pos < 0) Raise(kErrInvalidCall);
  if (!table_) {
    pairs_.erase(pairs_.begin() + pos);
    return;
  }
  // Frees the place, pulling back the keys after it that would no longer be reached from their
  // home place.
  Table& t = *table_;
  Slot* places = t.places.get();
  for (uint32_t j = hole;;) {
    j = (j + 1) & t.mask;
    if (places[j].pos == 0) break;
    const uint32_t home = places[j].hash & t.mask;
    if (((j - home) & t.mask) >= ((j - hole) & t.mask)) {
      places[hole] = places[j];
      hole = j;
    }
  }
  places[hole] = Slot{0, 0};
  if (size_t(pos) + 1 == pairs_.size()) {  // the last pair: nothing comes after it
    pairs_.pop_back();
  } else {
    pairs_[size_t(pos)] = Pair{Variant::Null(), Variant()};
    ++t.holes;
  }
  if (t.holes == pairs_.size()) {  // only holes left
    pairs_.clear();
    t.holes = 0;
  } else if (t.holes > pairs_.size() - t.holes) {
    try {
      Compact();
    } catch (const std::bad_alloc&) {
      // The pair is removed all the same; its hole is closed later.
    }
  }
}

void Dictionary::RemoveAll() {
  pairs_.clear();
  table_.reset();
}

void Dictionary::Reserve(int count) {
  if (count <= 0) return;
  pairs_.reserve(size_t(count) + Holes());
}

void Dictionary::Squeeze() {
  Compact();
  pairs_.shrink_to_fit();
}

DictionaryPtr AsDictionary(const Variant& v) {
  const ObjectPtr* o = v.As<ObjectPtr>();
  return o ? std::dynamic_pointer_cast<Dictionary>(*o) : nullptr;
}

}  // namespace rt
