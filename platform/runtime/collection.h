#pragma once
// Collection: an ordered list of values whose first element has index 1, with optional keys
// that ignore case. It is an Object held by a shared pointer, so every holder sees the same
// contents; Nothing is a null pointer, distinct from an empty collection.

#include <QString>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>

#include "platform/runtime/variant.h"

namespace rt {

class Collection : public Object {
 public:
  static std::shared_ptr<Collection> New() { return std::make_shared<Collection>(); }
  // The same, with room for `count` items as Reserve gives it. Room for one item is made in the
  // collection's own block, so that a collection of one item (common in a parsed document) costs
  // one allocation.
  static std::shared_ptr<Collection> New(int count);

  Collection();
  ~Collection() override;
  Collection(const Collection&) = delete;
  Collection& operator=(const Collection&) = delete;

  QString TypeName() const override { return QStringLiteral("Collection"); }

  // Adds at the end. A key already in the collection (in any case) raises 457.
  void Add(Variant item, const std::optional<QString>& key = std::nullopt);
  // By a number (1..Count, else 9) or a key (unknown: 5). Null as the index raises 94, Empty 5,
  // an object 13. Removing by a key costs the same whatever the size; so does removing by an
  // index from a collection with keys, and reading by an index after removals costs a walk down
  // a tree of the slots (items that follow a removed one come one place down).
  void Remove(const Variant& indexOrKey);
  Variant Item(const Variant& indexOrKey) const;
  int Count() const { return int(size_ - holes_); }
  // Room for `count` items in all, so that adding up to that many allocates nothing more (when
  // nothing is held yet, the room is made with the first item; a list of cells is made again
  // at the first item that needs a Variant). Squeeze gives back the room beyond the items held.
  void Reserve(int count);
  void Squeeze();

  // For Each over the items, in order, each read as a Variant.
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Variant;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Variant;
    Iterator(const Collection* c, uint32_t i) : c_(c), i_(c->holes_ ? c->Live(i) : i) {}
    Variant operator*() const { return c_->At(i_); }
    Iterator& operator++() {
      i_ = c_->holes_ ? c_->Live(i_ + 1) : i_ + 1;
      return *this;
    }
    bool operator==(const Iterator& o) const { return i_ == o.i_; }

   private:
    const Collection* c_;
    uint32_t i_;
  };
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size_}; }

 private:
  class WithRoom;
  struct Cell;
  explicit Collection(bool roomy);

  struct Keyed;
  Variant At(size_t i) const;  // the item in slot i (0-based)
  // The slot of an item by index or key; raises as Item does. For a key, `place` gets its place
  // in the table of keys.
  size_t Slot(const Variant& indexOrKey, uint32_t* place = nullptr) const;
  // The first slot from `i` on that holds an item (size_ when none does).
  uint32_t Live(uint32_t i) const;
  // Empties slot i (one the key table no longer names), leaving a hole or dropping it at the end.
  void Vacate(size_t i);
  // Closes the holes, keeping the order of the items.
  void Compact();
  // A block for `capacity` items of `item` bytes: the room in the collection's own block when
  // there is one, it is free and they fit, else the heap's (none for 0). `capacity` becomes
  // what the block holds.
  void* Block(uint32_t& capacity, size_t item, bool roomFree);
  // Frees the items' block (unless it is the room) for `to`, which holds `capacity` items.
  void Replace(void* to, uint32_t capacity);
  // Moves the items to a block of `capacity` (at least Count) items.
  void Move(uint32_t capacity);
  // Turns the items kept as cells into Variants, from which on every item is kept so.
  void Widen();
  void* Room();
  Cell* Cells() const { return static_cast<Cell*>(items_); }
  Variant* Variants() const { return static_cast<Variant*>(items_); }

  // The items in one block (the heap's, or the collection's own room): 16-byte cells while
  // every item fits one (numbers, Booleans, Empty and Null: a list of numbers costs half), else
  // Variants.
  void* items_ = nullptr;
  uint32_t size_ = 0, capacity_ = 0;
  bool roomy_ = false;  // a WithRoom
  bool packed_ = true;  // the items are cells
  // Room asked for before the first item, made with it (in cells or Variants, as that item
  // needs).
  uint32_t reserved_ = 0;
  // Slots among the first size_ whose item was removed (only in a collection with keys: in a
  // plain list the items after a removed one move down).
  uint32_t holes_ = 0;
  // The keys, the holes and the table of keys, made with the first item added with a key, so
  // that a plain list costs nothing more than its items (a parsed document holds many small
  // ones).
  std::unique_ptr<Keyed> keyed_;
};
using CollectionPtr = std::shared_ptr<Collection>;

// The Collection a value holds; a null pointer for Nothing or any other value.
CollectionPtr AsCollection(const Variant& v);

}  // namespace rt
