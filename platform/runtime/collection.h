#pragma once
// Collection: an ordered list of values whose first element has index 1, with optional keys
// that ignore case. It is an Object held by a shared pointer, so every holder sees the same
// contents; Nothing is a null pointer, distinct from an empty collection.

#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "platform/runtime/variant.h"

namespace rt {

class Collection : public Object {
 public:
  static std::shared_ptr<Collection> New() { return std::make_shared<Collection>(); }
  // The same, with room for `count` items as Reserve gives it. Room for one item is made in the
  // collection's own block, so that a collection of one item (common in a parsed document) costs
  // one allocation.
  static std::shared_ptr<Collection> New(int count);

  Collection() = default;
  ~Collection() override;
  Collection(const Collection&) = delete;
  Collection& operator=(const Collection&) = delete;

  QString TypeName() const override { return QStringLiteral("Collection"); }

  // Adds at the end. A key already in the collection (in any case) raises 457.
  void Add(Variant item, const std::optional<QString>& key = std::nullopt);
  // By a number (1..Count, else 9) or a key (unknown: 5). Null as the index raises 94, Empty 5,
  // an object 13.
  void Remove(const Variant& indexOrKey);
  Variant Item(const Variant& indexOrKey) const;
  int Count() const { return int(size_); }
  // Room for `count` items in all, so that adding up to that many allocates nothing more;
  // Squeeze gives back the room beyond the items held.
  void Reserve(int count);
  void Squeeze();

  // For Each over the items, in order.
  const Variant* begin() const { return items_; }
  const Variant* end() const { return items_ + size_; }

 private:
  class WithRoom;
  explicit Collection(Variant* room) : items_(room), capacity_(1), roomy_(true) {}

  size_t Position(const Variant& indexOrKey) const;  // 0-based; raises as Item does
  // Moves the items to a block of `capacity` (at least Count) items: the room in the
  // collection's own block when there is one and it fits, else the heap.
  void Move(uint32_t capacity);
  Variant* Room();

  // The items in one block: the heap's, or the collection's own room for one item.
  Variant* items_ = nullptr;
  uint32_t size_ = 0, capacity_ = 0;
  bool roomy_ = false;  // a WithRoom
  // The keys, made with the first item added with a key, so that a plain list costs nothing
  // more than its items (a parsed document holds many small ones).
  struct Keyed {
    // The folded key of each item, in step with items_ from the first item added with a key on.
    std::vector<std::optional<QString>> keys;
    QHash<QString, Variant> byKey;  // folded key -> item, for quick look-ups
  };
  std::unique_ptr<Keyed> keyed_;
};
using CollectionPtr = std::shared_ptr<Collection>;

// The Collection a value holds; a null pointer for Nothing or any other value.
CollectionPtr AsCollection(const Variant& v);

}  // namespace rt
