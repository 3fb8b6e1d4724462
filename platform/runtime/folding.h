#pragma once
// Keys that ignore case, compared and hashed without making their folded copies: two texts are
// one key exactly when QString::toCaseFolded makes them equal (Ñ = ñ, accents stay distinct).

#include <QStringView>
#include <cstdint>

namespace rt {

bool FoldedEqual(QStringView a, QStringView b);
// The hash of a text as folded; seeded per process, as QHash's are, so that no text can be made
// to crowd a table.
uint32_t FoldedHash(QStringView s);
// 32 well-mixed bits of a 64-bit hash.
uint32_t Spread(uint64_t h);

}  // namespace rt
