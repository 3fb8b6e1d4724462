#pragma once
// cStringBuilder: builds long texts in one preallocated buffer that grows by whole chunks, so
// that adding to the text does not reallocate it every time. Sizes are kept in bytes (two per
// UTF-16 code unit) in 32-bit signed integers; every size or position computation that leaves
// that range raises Overflow (6). Positions and sizes given to or returned by the members are
// in characters.

#include <QString>
#include <QStringView>
#include <cstdint>

class cStringBuilder {
 public:
  cStringBuilder() = default;

  int Length() const { return used_ / 2; }
  int Capacity() const { return capacity_ / 2; }
  int ChunkSize() const { return chunk_ / 2; }
  // A chunk of 0 characters or fewer would make growth impossible: raises 380.
  void ChunkSize(int iChunkSize);

  QString toString() const;
  // Replaces the content; the capacity never shrinks here (an empty text releases everything).
  void TheString(QStringView sThis);

  // Empties the buffer and releases it; the chunk size stays.
  void Clear();
  void AppendNL(QStringView sThis);
  void Append(QStringView sThis);
  void AppendByVal(QString sThis) { Append(sThis); }
  // Inserts before the character at the 0-based iIndex (0 = front, Length = end); an index
  // outside 0..Length raises 9 and changes nothing.
  void Insert(int iIndex, QStringView sThis);
  void InsertByVal(int iIndex, QString sThis) { Insert(iIndex, sThis); }
  // Removes lLen characters from the 0-based iIndex; a range outside the text (or a negative
  // index or count) raises 9 and changes nothing.
  void Remove(int iIndex, int lLen);
  // 1-based position of the first match at or after the 1-based lStartIndex (below 1: from the
  // start) within the text, 0 when none. compare: 0 exact, 1 ignoring case; others raise 5.
  int Find(QStringView sToFind, int lStartIndex = 0, int compare = 0) const;
  // Releases whole spare chunks, so that at most one chunk is spare.
  void HeapMinimize();

 private:
  // Grows by whole chunks until `needed` bytes fit.
  void Grow(int32_t needed);

  QString buffer_;  // capacity_ / 2 characters: the text, then blanks
  int32_t chunk_ = 0x4000;
  int32_t used_ = 0;
  int32_t capacity_ = 0;
};
