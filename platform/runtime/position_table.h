#pragma once
// A hash table of positions: it finds the entry of a key among entries kept elsewhere, in a list,
// by the key's hash. Open addressing with linear probing, a power of two long; each place holds a
// hash and the entry's 1-based position (0: a free place). What a key is, and when two are the
// same, is the holder's: it hashes the keys and tells Find whether the entry at a position holds
// the key asked for.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace rt {

class PositionTable {
 public:
  // An empty table of `length` places (a power of two).
  explicit PositionTable(uint32_t length);

  uint32_t Length() const { return mask_ + 1; }

  // The 0-based position of the entry for which `same(position)` holds among those entered with
  // `hash`, or -1; `place` gets the place that holds it.
  template <typename Same>
  ptrdiff_t Find(uint32_t hash, Same same, uint32_t* place = nullptr) const {
    for (uint32_t i = hash & mask_;; i = (i + 1) & mask_) {
      const Slot& s = places_[i];
      if (s.pos == 0) return -1;
      if (s.hash == hash && same(size_t(s.pos - 1))) {
        if (place) *place = i;
        return ptrdiff_t(s.pos - 1);
      }
    }
  }
  // Enters the entry at `pos` (there must be a free place).
  void Enter(uint32_t hash, size_t pos);
  // Frees a place that Find gave, pulling back the entries after it that would no longer be
  // reached from their home place.
  void Free(uint32_t place);
  // The same entries in a table of `length` places.
  void Resize(uint32_t length);
  // Gives each entry the position `moved[old position]` (1-based, as the places hold them).
  void Renumber(const std::vector<uint32_t>& moved);

 private:
  struct Slot {
    uint32_t hash;
    uint32_t pos;
  };
  uint32_t mask_;
  std::unique_ptr<Slot[]> places_;
};

}  // namespace rt
