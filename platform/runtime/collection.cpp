#include "platform/runtime/collection.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

#include "platform/runtime/err.h"
#include "platform/runtime/folding.h"
#include "platform/runtime/position_table.h"

namespace rt {

namespace {

// Items are moved from block to block as they are.
static_assert(std::is_nothrow_move_constructible_v<Variant>);

// The collection's own room: one Variant or two cells.
constexpr size_t kRoomBytes = sizeof(Variant);

}  // namespace

// An item in 16 bytes: its kind in the last byte, its value in the bytes before.
struct alignas(8) Collection::Cell {
  enum Kind : uint8_t { kEmpty, kNull, kBoolean, kInteger, kLong, kDouble, kCurrency, kDecimal };
  unsigned char value[15];
  Kind kind;

  // The cell of `v`; false (and nothing written) when its kind takes no cell.
  static bool Make(const Variant& v, Cell* out) {
    static_assert(sizeof(Cell) == 16 && std::is_trivially_copyable_v<Cell>);
    static_assert(Decimal::kPackedSize <= sizeof value);
    auto put = [&](Kind k, const auto& x) {
      std::memcpy(out->value, &x, sizeof x);
      out->kind = k;
    };
    if (v.IsEmpty()) {
      out->kind = kEmpty;
    } else if (v.IsNull()) {
      out->kind = kNull;
    } else if (const Decimal* m = v.As<Decimal>()) {
      m->Pack(out->value);
      out->kind = kDecimal;
    } else if (const double* d = v.As<double>()) {
      put(kDouble, *d);
    } else if (const int32_t* l = v.As<int32_t>()) {
      put(kLong, *l);
    } else if (const bool* b = v.As<bool>()) {
      put(kBoolean, *b);
    } else if (const int16_t* i = v.As<int16_t>()) {
      put(kInteger, *i);
    } else if (const Currency* c = v.As<Currency>()) {
      put(kCurrency, c->Raw());
    } else {
      return false;
    }
    return true;
  }

  Variant Value() const {
    auto get = [&](auto x) {
      std::memcpy(&x, value, sizeof x);
      return x;
    };
    switch (kind) {
      case kEmpty:
        return Variant();
      case kNull:
        return Variant::Null();
      case kBoolean:
        return Variant(get(false));
      case kInteger:
        return Variant::Integer(get(int16_t()));
      case kLong:
        return Variant(get(int32_t()));
      case kDouble:
        return Variant(get(0.0));
      case kCurrency:
        return Variant(Currency::FromRaw(get(int64_t())));
      case kDecimal:
        return Variant(Decimal::Unpack(value));
    }
    return Variant();
  }
};

// A collection with room for one item (two cells) in its own block.
class Collection::WithRoom : public Collection {
 public:
  WithRoom() : Collection(true) {}
  ~WithRoom() override {
    if (items_ != Place()) return;  // the heap's block (if any) is the collection's to free
    if (!packed_) std::destroy_n(Variants(), size_);  // while the room is still there
    items_ = nullptr;
    size_ = capacity_ = 0;
  }
  void* Place() { return room_; }

 private:
  alignas(Variant) unsigned char room_[kRoomBytes];
};

// Keys ignore case, Unicode-aware (Ñ = ñ), and keep accents distinct.
struct Collection::Keyed {
  enum State : uint8_t { kPlain, kKeyed, kHole };
  struct Entry {
    QString key;  // as given
    State state = kPlain;
  };
  // One per slot, from the first on.
  std::vector<Entry> entries;
  // The slots of the items with a key.
  PositionTable table{8};
  uint32_t keys = 0;
  // The items in the slots counted as a Fenwick tree (node j, 1-based, counts the items of the
  // slots j - lowbit(j) .. j - 1), so that the slot of an index is found while there are holes.
  // Made when it is first needed and dropped when the holes are closed: empty otherwise.
  std::vector<uint32_t> order;

  ptrdiff_t Find(const QString& key, uint32_t hash, uint32_t* place = nullptr) const {
    return table.Find(
        hash, [&](size_t pos) { return FoldedEqual(entries[pos].key, key); }, place);
  }
  // The items in the first n slots, by the tree.
  uint32_t Before(size_t n) const {
    uint32_t sum = 0;
    for (; n > 0; n &= n - 1) sum += order[n - 1];
    return sum;
  }
  // The slot of the item at 0-based index k.
  size_t SlotOf(uint32_t k) {
    const size_t n = entries.size();
    if (order.empty()) {
      order.resize(n);
      for (size_t i = 0; i < n; ++i) order[i] = entries[i].state != kHole;
      for (size_t j = 1; j <= n; ++j) {
        if (size_t up = j + (j & -j); up <= n) order[up - 1] += order[j - 1];
      }
    }
    size_t pos = 0;  // slots passed
    for (size_t step = std::bit_floor(n); step > 0; step >>= 1) {
      if (pos + step <= n && order[pos + step - 1] <= k) {
        pos += step;
        k -= order[pos - 1];
      }
    }
    return pos;
  }
  // An entry at the end, with the tree (when there is one) in step.
  void Append(Entry e) {
    entries.push_back(std::move(e));
    if (order.empty()) return;
    const size_t j = entries.size();
    order.push_back(1 + Before(j - 1) - Before(j - (j & -j)));
  }
  void MakeHole(size_t i) {
    entries[i] = Entry{QString(), kHole};
    if (order.empty()) return;
    for (size_t j = i + 1; j <= order.size(); j += j & -j) --order[j - 1];
  }
  void DropLast() {
    entries.pop_back();
    if (!order.empty()) order.pop_back();  // no other node counts the last slot
  }
};

std::shared_ptr<Collection> Collection::New(int count) {
  if (count != 1) {
    auto c = New();
    c->Reserve(count);
    return c;
  }
  return std::make_shared<WithRoom>();
}

Collection::Collection() = default;
Collection::Collection(bool roomy) : roomy_(roomy) {}

Collection::~Collection() {
  if (!packed_) std::destroy_n(Variants(), size_);
  ::operator delete(items_);
}

void* Collection::Room() {
  return roomy_ ? static_cast<WithRoom*>(this)->Place() : nullptr;
}

void* Collection::Block(uint32_t& capacity, size_t item, bool roomFree) {
  if (void* room = Room(); room && roomFree && capacity * item <= kRoomBytes) {
    capacity = uint32_t(kRoomBytes / item);
    return room;
  }
  return capacity > 0 ? ::operator new(capacity* item) : nullptr;
}

void Collection::Replace(void* to, uint32_t capacity) {
  if (items_ != Room()) ::operator delete(items_);
  items_ = to;
  capacity_ = capacity;
}

void Collection::Move(uint32_t capacity) {
  const size_t item = packed_ ? sizeof(Cell) : sizeof(Variant);
  void* to = Block(capacity, item, true);
  if (to == items_) return;
  if (packed_) {
    if (size_) std::memcpy(to, items_, size_ * sizeof(Cell));
  } else {
    for (uint32_t i = 0; i < size_; ++i) {
      new (static_cast<Variant*>(to) + i) Variant(std::move(Variants()[i]));
      Variants()[i].~Variant();
    }
  }
  Replace(to, capacity);
}

void Collection::Widen() {
  if (uint32_t capacity = std::max(capacity_, reserved_); capacity > 0) {
    void* to = Block(capacity, sizeof(Variant), items_ != Room());  // the cells may be there
    for (uint32_t i = 0; i < size_; ++i)
      new (static_cast<Variant*>(to) + i) Variant(Cells()[i].Value());
    Replace(to, capacity);
  }
  packed_ = false;
}

void Collection::Add(Variant item, const std::optional<QString>& key) {
  uint32_t hash = 0;
  if (key) {
    hash = FoldedHash(*key);
    if (keyed_ && keyed_->Find(*key, hash) >= 0) Raise(kErrKeyExists);
  }
  Cell cell;
  const bool fits = packed_ && Cell::Make(item, &cell);
  // Room first, so that a failure changes nothing.
  if (packed_ && !fits) Widen();
  if (size_ == capacity_) Move(std::max({1u, 2 * capacity_, reserved_}));
  if (key || keyed_) {
    if (!keyed_) {
      auto k = std::make_unique<Keyed>();
      k->entries.resize(size_);  // the items before the first key have none
      keyed_ = std::move(k);
    }
    Keyed& k = *keyed_;
    if (key && (k.keys + 1) * 4 > k.table.Length() * 3)
      k.table.Resize(k.table.Length() * 2);  // at most three quarters full
    k.Append(key ? Keyed::Entry{*key, Keyed::kKeyed} : Keyed::Entry{});
    if (key) {
      k.table.Enter(hash, size_);
      ++k.keys;
    }
  }
  if (fits)
    Cells()[size_++] = cell;
  else
    new (Variants() + size_++) Variant(std::move(item));
}

Variant Collection::At(size_t i) const {
  return packed_ ? Cells()[i].Value() : Variants()[i];
}

size_t Collection::Slot(const Variant& indexOrKey, uint32_t* place) const {
  if (const QString* key = indexOrKey.As<QString>()) {
    const ptrdiff_t pos = keyed_ ? keyed_->Find(*key, FoldedHash(*key), place) : -1;
    if (pos < 0) Raise(kErrInvalidCall);
    return size_t(pos);
  }
  if (indexOrKey.IsNull()) Raise(kErrInvalidNull);
  if (indexOrKey.IsEmpty()) Raise(kErrInvalidCall);
  if (indexOrKey.IsObject()) Raise(kErrTypeMismatch);
  int32_t index = indexOrKey.ToLong();
  if (index < 1 || index > Count()) Raise(kErrSubscript);
  return holes_ ? keyed_->SlotOf(uint32_t(index - 1)) : size_t(index - 1);
}

uint32_t Collection::Live(uint32_t i) const {
  while (i < size_ && keyed_->entries[i].state == Keyed::kHole) ++i;
  return i;
}

void Collection::Remove(const Variant& indexOrKey) {
  uint32_t place = 0;
  const size_t i = Slot(indexOrKey, &place);
  if (!keyed_) {  // a plain list: the items after it move down
    if (packed_) {
      std::memmove(Cells() + i, Cells() + i + 1, (size_ - i - 1) * sizeof(Cell));
      --size_;
      return;
    }
    std::move(Variants() + i + 1, Variants() + size_, Variants() + i);
    Variants()[--size_].~Variant();
    return;
  }
  Keyed& k = *keyed_;
  if (k.entries[i].state == Keyed::kKeyed) {
    if (!indexOrKey.IsString()) k.Find(k.entries[i].key, FoldedHash(k.entries[i].key), &place);
    k.table.Free(place);
    --k.keys;
  }
  Vacate(i);
}

void Collection::Vacate(size_t i) {
  Keyed& k = *keyed_;
  // The item goes now (an object's other holders see it let go); its slot becomes a hole.
  if (packed_)
    Cells()[i].kind = Cell::kEmpty;
  else
    Variants()[i] = Variant();
  k.MakeHole(i);
  ++holes_;
  while (size_ > 0 && k.entries.back().state == Keyed::kHole) {  // nothing comes after them
    if (!packed_) Variants()[size_ - 1].~Variant();
    --size_;
    --holes_;
    k.DropLast();
  }
  if (holes_ > size_ - holes_) {
    try {
      Compact();
    } catch (const std::bad_alloc&) {
      // The item is removed all the same; its hole is closed later.
    }
  }
}

void Collection::Compact() {
  if (holes_ == 0) return;
  Keyed& k = *keyed_;
  // The new 1-based slot of each item, made before anything moves so that a failure to
  // allocate it leaves the holes where they are.
  std::vector<uint32_t> moved(size_);
  uint32_t n = 0;
  for (uint32_t i = 0; i < size_; ++i) {
    if (k.entries[i].state == Keyed::kHole) continue;
    if (n != i) {
      if (packed_)
        Cells()[n] = Cells()[i];
      else
        Variants()[n] = std::move(Variants()[i]);
      k.entries[n] = std::move(k.entries[i]);
    }
    moved[i] = ++n;
  }
  if (!packed_) std::destroy(Variants() + n, Variants() + size_);
  size_ = n;
  holes_ = 0;
  k.entries.resize(n);
  k.order.clear();
  k.table.Renumber(moved);
}

Variant Collection::Item(const Variant& indexOrKey) const {
  return At(Slot(indexOrKey));
}

void Collection::Reserve(int count) {
  if (count <= 0) return;
  const uint32_t room = uint32_t(count) + holes_;
  if (room <= std::max(capacity_, reserved_)) return;
  if (!items_) {
    reserved_ = room;  // made with the first item, in the form it needs
    return;
  }
  Move(room);
}

void Collection::Squeeze() {
  Compact();
  reserved_ = 0;
  if (capacity_ > size_) Move(size_);
  if (keyed_) keyed_->entries.shrink_to_fit();
}

CollectionPtr AsCollection(const Variant& v) {
  const ObjectPtr* o = v.As<ObjectPtr>();
  return o ? std::dynamic_pointer_cast<Collection>(*o) : nullptr;
}

}  // namespace rt
