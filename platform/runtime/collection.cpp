#include "platform/runtime/collection.h"

#include <algorithm>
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

}  // namespace

// A collection with room for one item in its own block.
class Collection::WithRoom : public Collection {
 public:
  WithRoom() : Collection(reinterpret_cast<Variant*>(room_)) {}
  ~WithRoom() override {
    if (items_ != Place()) return;  // the heap's block is the collection's to free
    std::destroy_n(items_, size_);  // while the room is still there
    items_ = nullptr;
    size_ = capacity_ = 0;
  }
  Variant* Place() { return reinterpret_cast<Variant*>(room_); }

 private:
  alignas(Variant) unsigned char room_[sizeof(Variant)];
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
  std::destroy_n(items_, size_);
  ::operator delete(items_);
}

Variant* Collection::Room() {
  return roomy_ ? static_cast<WithRoom*>(this)->Place() : nullptr;
}

void Collection::Move(uint32_t capacity) {
  Variant* room = Room();
  Variant* to = room && capacity <= 1 ? room
                : capacity > 0 ? static_cast<Variant*>(::operator new(capacity * sizeof(Variant)))
                               : nullptr;
  if (to == items_) return;
  for (uint32_t i = 0; i < size_; ++i) {
    new (to + i) Variant(std::move(items_[i]));
    items_[i].~Variant();
  }
  if (items_ != room) ::operator delete(items_);
  items_ = to;
  capacity_ = to == room ? 1 : capacity;
}

void Collection::Add(Variant item, const std::optional<QString>& key) {
  if (size_ == capacity_) Move(std::max(1u, 2 * capacity_));  // first, so a failure changes nothing
  if (!key) {
    if (keyed_) keyed_->keys.emplace_back();
    new (items_ + size_++) Variant(std::move(item));
    return;
  }
  QString folded = Fold(*key);
  if (keyed_ && keyed_->byKey.contains(folded)) Raise(kErrKeyExists);
  if (!keyed_) keyed_ = std::make_unique<Keyed>();
  keyed_->keys.resize(size_);  // the items before the first key have none
  keyed_->keys.push_back(folded);
  keyed_->byKey.insert(folded, item);
  new (items_ + size_++) Variant(std::move(item));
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
  std::move(items_ + i + 1, items_ + size_, items_ + i);
  items_[--size_].~Variant();
}

Variant Collection::Item(const Variant& indexOrKey) const {
  if (indexOrKey.IsString()) {
    if (!keyed_) Raise(kErrInvalidCall);
    auto it = keyed_->byKey.constFind(Fold(*indexOrKey.As<QString>()));
    if (it == keyed_->byKey.constEnd()) Raise(kErrInvalidCall);
    return *it;
  }
  return items_[Position(indexOrKey)];
}

void Collection::Reserve(int count) {
  if (count > 0 && uint32_t(count) > capacity_) Move(uint32_t(count));
}

void Collection::Squeeze() {
  if (capacity_ > size_) Move(size_);
  if (keyed_) keyed_->keys.shrink_to_fit();
}

CollectionPtr AsCollection(const Variant& v) {
  const ObjectPtr* o = v.As<ObjectPtr>();
  return o ? std::dynamic_pointer_cast<Collection>(*o) : nullptr;
}

}  // namespace rt
