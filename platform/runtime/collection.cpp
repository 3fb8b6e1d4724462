#include "platform/runtime/collection.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

#include "platform/runtime/err.h"

namespace rt {

namespace {

// Keys ignore case, Unicode-aware (Ñ = ñ), and keep accents distinct.
QString Fold(const QString& key) {
  return key.toCaseFolded();
}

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

std::shared_ptr<Collection> Collection::New(int count) {
  if (count != 1) {
    auto c = New();
    c->Reserve(count);
    return c;
  }
  return std::make_shared<WithRoom>();
}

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
  Cell cell;
  const bool fits = packed_ && Cell::Make(item, &cell);
  // Room first, so that a failure changes nothing.
  if (packed_ && !fits) Widen();
  if (size_ == capacity_) Move(std::max({1u, 2 * capacity_, reserved_}));
  auto place = [&] {
    if (fits)
      Cells()[size_++] = cell;
    else
      new (Variants() + size_++) Variant(std::move(item));
  };
  if (!key) {
    if (keyed_) keyed_->keys.emplace_back();
    place();
    return;
  }
  QString folded = Fold(*key);
  if (keyed_ && keyed_->byKey.contains(folded)) Raise(kErrKeyExists);
  if (!keyed_) keyed_ = std::make_unique<Keyed>();
  keyed_->keys.resize(size_);  // the items before the first key have none
  keyed_->keys.push_back(folded);
  keyed_->byKey.insert(folded, item);
  place();
}

Variant Collection::At(size_t i) const {
  return packed_ ? Cells()[i].Value() : Variants()[i];
}

size_t Collection::Position(const Variant& indexOrKey) const {
  if (indexOrKey.IsString()) {
    QString folded = Fold(*indexOrKey.As<QString>());
    if (keyed_ && keyed_->byKey.contains(folded)) {
      for (size_t i = 0; i < keyed_->keys.size(); ++i) {
        if (keyed_->keys[i] == folded) return i;
      }
    }
    Raise(kErrInvalidCall);
  }
  if (indexOrKey.IsNull()) Raise(kErrInvalidNull);
  if (indexOrKey.IsEmpty()) Raise(kErrInvalidCall);
  if (indexOrKey.IsObject()) Raise(kErrTypeMismatch);
  int32_t index = indexOrKey.ToLong();
  if (index < 1 || index > Count()) Raise(kErrSubscript);
  return size_t(index - 1);
}

void Collection::Remove(const Variant& indexOrKey) {
  size_t i = Position(indexOrKey);
  if (keyed_) {
    std::vector<std::optional<QString>>& keys = keyed_->keys;
    if (keys[i]) keyed_->byKey.remove(*keys[i]);
    keys.erase(keys.begin() + ptrdiff_t(i));
  }
  if (packed_) {
    std::memmove(Cells() + i, Cells() + i + 1, (size_ - i - 1) * sizeof(Cell));
    --size_;
    return;
  }
  std::move(Variants() + i + 1, Variants() + size_, Variants() + i);
  Variants()[--size_].~Variant();
}

Variant Collection::Item(const Variant& indexOrKey) const {
  if (indexOrKey.IsString()) {
    if (!keyed_) Raise(kErrInvalidCall);
    auto it = keyed_->byKey.constFind(Fold(*indexOrKey.As<QString>()));
    if (it == keyed_->byKey.constEnd()) Raise(kErrInvalidCall);
    return *it;
  }
  return At(Position(indexOrKey));
}

void Collection::Reserve(int count) {
  if (count <= 0 || uint32_t(count) <= std::max(capacity_, reserved_)) return;
  if (!items_) {
    reserved_ = uint32_t(count);  // made with the first item, in the form it needs
    return;
  }
  Move(uint32_t(count));
}

void Collection::Squeeze() {
  reserved_ = 0;
  if (capacity_ > size_) Move(size_);
  if (keyed_) keyed_->keys.shrink_to_fit();
}

CollectionPtr AsCollection(const Variant& v) {
  const ObjectPtr* o = v.As<ObjectPtr>();
  return o ? std::dynamic_pointer_cast<Collection>(*o) : nullptr;
}

}  // namespace rt
