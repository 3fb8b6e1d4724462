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

  QString TypeName() const override { return QStringLiteral("Collection"); }

  // Adds at the end. A key already in the collection (in any case) raises 457.
  void Add(Variant item, const std::optional<QString>& key = std::nullopt);
  // By a number (1..Count, else 9) or a key (unknown: 5). Null as the index raises 94, Empty 5,
  // an object 13.
  void Remove(const Variant& indexOrKey);
  Variant Item(const Variant& indexOrKey) const;
  int Count() const { return int(items_.size()); }
  // Room for `count` items in all, so that adding up to that many allocates nothing more;
  // Squeeze gives back the room beyond the items held.
  void Reserve(int count);
  void Squeeze();

  // For Each over the items, in order.
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  size_t Position(const Variant& indexOrKey) const;  // 0-based; raises as Item does

  std::vector<Variant> items_;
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
