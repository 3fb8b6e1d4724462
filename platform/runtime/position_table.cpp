/*
 * Implements the changes to an open-addressing table of positions. Enter probes forward from the
 * hash's home place to the first free place. Free closes the gap by shifting later entries back,
 * with no tombstones. Resize re-enters every entry into a new array, and Renumber rewrites stored
 * positions after the holder's list moves.
 */
#include "platform/runtime/position_table.h"

#include <utility>

namespace rt {

PositionTable::PositionTable(uint32_t length)
    : mask_(length - 1), places_(std::make_unique<Slot[]>(length)) {}  // zeroed: all free

void PositionTable::Enter(uint32_t hash, size_t pos) {
  uint32_t i = hash & mask_;
  while (places_[i].pos != 0) i = (i + 1) & mask_;
  places_[i] = Slot{hash, uint32_t(pos + 1)};
}

void PositionTable::Free(uint32_t place) {
  for (uint32_t j = place;;) {
    j = (j + 1) & mask_;
    if (places_[j].pos == 0) break;
    const uint32_t home = places_[j].hash & mask_;
    // An entry at j may move into the hole only if its home is not cyclically between the hole and
    // j. For example, with mask 7, hole 2, j 4 and home 3, the distances are 1 and 2, so the entry
    // stays.
    if (((j - home) & mask_) >= ((j - place) & mask_)) {
      places_[place] = places_[j];
      place = j;
    }
  }
  places_[place] = Slot{0, 0};
}

void PositionTable::Resize(uint32_t length) {
  std::unique_ptr<Slot[]> old = std::make_unique<Slot[]>(length);
  std::swap(old, places_);
  const uint32_t oldLength = mask_ + 1;
  mask_ = length - 1;
  for (uint32_t i = 0; i < oldLength; ++i) {
    if (old[i].pos != 0) Enter(old[i].hash, old[i].pos - 1);
  }
}

void PositionTable::Renumber(const std::vector<uint32_t>& moved) {
  for (uint32_t i = 0; i <= mask_; ++i) {
    if (places_[i].pos != 0) places_[i].pos = moved[places_[i].pos - 1];
  }
}

}  // namespace rt
