#include "platform/runtime/dictionary.h"

#include <QHash>
#include <algorithm>
#include <new>

#include "platform/runtime/err.h"
#include "platform/runtime/folding.h"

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

ptrdiff_t Dictionary::Find(const Variant& key, uint32_t* hash, uint32_t* place) const {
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
  return table_->places.Find(
      h, [&](size_t pos) { return SameKey(pairs_[pos].key, key); }, place);
}

void Dictionary::Rehash(uint32_t length) {
  if (table_) {
    table_->places.Resize(length);
    return;
  }
  table_ = std::make_unique<Table>(length);
  try {
    for (size_t i = 0; i < pairs_.size(); ++i)
      table_->places.Enter(Hash(pairs_[i].key), i);  // no holes yet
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
  } else if (table_ && n * 4 > size_t(table_->places.Length()) * 3) {
    Rehash(table_->places.Length() * 2);  // at most three quarters full
  }
  pairs_.push_back(Pair{std::move(key), std::move(item)});
  if (table_) table_->places.Enter(hash, end - 1);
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
  table_->places.Renumber(moved);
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
  Table& t = *table_;
  t.places.Free(hole);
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
