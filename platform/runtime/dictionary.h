#pragma once
// Dictionary: key/item pairs in insertion order, keys compared in binary (exact, the default)
// or text (ignoring case) mode. An Object held by a shared pointer, like Collection.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/runtime/position_table.h"
#include "platform/runtime/variant.h"

namespace rt {

class Dictionary : public Object {
 public:
  static std::shared_ptr<Dictionary> New(Compare mode = Compare::Binary) {
    auto d = std::make_shared<Dictionary>();
    d->mode_ = mode;
    return d;
  }
  // The same, with room for `count` pairs as Reserve gives it. Room for one pair is made in the
  // dictionary's own block, so that a dictionary of one pair (common in a parsed document) costs
  // one allocation.
  static std::shared_ptr<Dictionary> New(Compare mode, int count);

  Dictionary() = default;
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;

  QString TypeName() const override { return QStringLiteral("Dictionary"); }

  // The key compare mode; changing it once the dictionary holds items raises 5.
  Compare CompareMode() const { return mode_; }
  void SetCompareMode(Compare mode);

  // A key already present raises 457. Keys are texts, numbers (Integer 1, Long 1 and Double 1
  // are one key, the text "1" another), dates, Booleans or Empty; a Null key raises 5 and an
  // object 13.
  void Add(const Variant& key, const Variant& item);
  // The same, moving the key and the item in; when it raises, both are left as they were.
  void Add(Variant&& key, Variant&& item);
  bool Exists(const Variant& key) const;
  // The item of a key; Empty when the key is not there (the dictionary is not changed).
  Variant Item(const Variant& key) const;
  // Replaces the item of a key, or adds the pair at the end when the key is new.
  void SetItem(const Variant& key, const Variant& item);
  // Removing a key that is not there raises 5.
  void Remove(const Variant& key);
  void RemoveAll();
  int Count() const { return int(pairs_.size() - Holes()); }

 private:
  struct Pair {
    Variant key, item;
  };
  // Gives the pairs the room in the dictionary's own block, when it has one, for a block of one
  // pair; any other block comes from the heap.
  class Room {
   public:
    using value_type = Pair;
    Room() = default;
    explicit Room(Pair* room) : room_(room) {}
    template <typename U>
    struct rebind {
      using other = Room;  // only ever used for pairs
    };
    Pair* allocate(size_t n) {
      if (n == 1 && room_) return room_;
      return std::allocator<Pair>().allocate(n);
    }
    void deallocate(Pair* p, size_t n) {
      if (p != room_) std::allocator<Pair>().deallocate(p, n);
    }
    bool operator==(const Room& o) const { return room_ == o.room_; }

   private:
    Pair* room_ = nullptr;
  };
  using Pairs = std::vector<Pair, Room>;
  class WithRoom;
  explicit Dictionary(Pair* room) : pairs_(Room(room)) {}

 public:
  // The keys or the items in insertion order (index 0 is the first pair), read in place: valid
  // until the dictionary next changes.
  class Column {
   public:
    class iterator {
     public:
      using iterator_category = std::forward_iterator_tag;
      using value_type = Variant;
      using difference_type = std::ptrdiff_t;
      using pointer = const Variant*;
      using reference = const Variant&;
      iterator() = default;
      iterator(const Pair* p, Variant Pair::*member) : p_(p), member_(member) {}
      reference operator*() const { return p_->*member_; }
      pointer operator->() const { return &(p_->*member_); }
      iterator& operator++() {
        ++p_;
        return *this;
      }
      iterator operator++(int) {
        iterator before = *this;
        ++p_;
        return before;
      }
      bool operator==(const iterator& o) const { return p_ == o.p_; }

     private:
      const Pair* p_ = nullptr;
      Variant Pair::*member_ = nullptr;
    };

    Column(const Pairs& pairs, Variant Pair::*member) : pairs_(&pairs), member_(member) {}
    size_t size() const { return pairs_->size(); }
    bool empty() const { return pairs_->empty(); }
    const Variant& operator[](size_t i) const { return (*pairs_)[i].*member_; }
    const Variant& front() const { return pairs_->front().*member_; }
    const Variant& back() const { return pairs_->back().*member_; }
    iterator begin() const { return iterator(pairs_->data(), member_); }
    iterator end() const { return iterator(pairs_->data() + pairs_->size(), member_); }

   private:
    const Pairs* pairs_;
    Variant Pair::*member_;
  };
  Column Keys() const {
    Compact();
    return Column(pairs_, &Pair::key);
  }
  Column Items() const {
    Compact();
    return Column(pairs_, &Pair::item);
  }

  // Room for `count` pairs in all, so that adding up to that many allocates nothing more;
  // Squeeze gives back the room beyond the pairs held.
  void Reserve(int count);
  void Squeeze();

 private:
  // Up to this many keys are found by comparing them in turn, with no table.
  static constexpr size_t kScanned = 16;

  uint32_t Hash(const Variant& key) const;
  bool SameKey(const Variant& stored, const Variant& asked) const;
  // The 0-based position of a key, or -1; raises 5 for Null and 13 for an object. When the
  // table is in use, `hash` gets the key's hash and `place` the place that holds the key.
  ptrdiff_t Find(const Variant& key, uint32_t* hash = nullptr, uint32_t* place = nullptr) const;
  void Append(Variant&& key, Variant&& item, uint32_t hash);
  void Rehash(uint32_t length);
  // Closes the holes that removals left, keeping the order of the pairs.
  void Compact() const;
  size_t Holes() const { return table_ ? table_->holes : 0; }

  Compare mode_ = Compare::Binary;
  // The pairs in insertion order, in one block. While the table is in use, a removal leaves a
  // hole (a Null key, which no real key can be) instead of moving every later pair: holes are
  // closed when the order is read, or once they outnumber the pairs, so that a removal costs the
  // same whatever the size.
  mutable Pairs pairs_;
  // The hash table of the pairs' positions (never of a hole): none while there are few keys
  // (then there are no holes either), and kept apart so that the many small dictionaries of a
  // parsed document stay small.
  struct Table {
    explicit Table(uint32_t length) : places(length) {}
    PositionTable places;
    uint32_t holes = 0;  // in pairs_
  };
  mutable std::unique_ptr<Table> table_;
};
using DictionaryPtr = std::shared_ptr<Dictionary>;

// The Dictionary a value holds; a null pointer for Nothing or any other value.
DictionaryPtr AsDictionary(const Variant& v);

}  // namespace rt
