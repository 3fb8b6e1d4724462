#include "json/stringbuilder.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/runtime/err.h"
#include "platform/runtime/strings.h"

namespace {

// A size or position back in the 32-bit signed range, or Overflow.
int32_t Checked(int64_t v) {
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    rt::Raise(rt::kErrOverflow);
  return int32_t(v);
}

int32_t Bytes(qsizetype characters) {
  return Checked(int64_t(characters) * 2);
}

}  // namespace

void cStringBuilder::ChunkSize(int iChunkSize) {
  const int32_t bytes = Checked(int64_t(iChunkSize) * 2);
  if (bytes <= 0) rt::Raise(rt::kErrInvalidProperty);
  chunk_ = bytes;
}

QString cStringBuilder::toString() const {
  if (used_ < 1) return {};
  return QString(buffer_.constData(), used_ / 2);
}

void cStringBuilder::Clear() {
  buffer_ = QString();
  used_ = 0;
  capacity_ = 0;
}

void cStringBuilder::Grow(int32_t needed) {
  if (needed <= capacity_) return;
  const int64_t chunks = (int64_t(needed) - capacity_ + chunk_ - 1) / chunk_;
  const int32_t sum = Checked(capacity_ + chunks * chunk_);
  const qsizetype characters = sum / 2;
  // The logical capacity grows by chunks; the memory behind it grows geometrically, so that a
  // long run of appends copies the text only a logarithmic number of times.
  if (buffer_.capacity() < characters)
    buffer_.reserve(std::max<qsizetype>(characters, buffer_.capacity() * 2));
  buffer_.resize(characters, QLatin1Char(' '));
  capacity_ = sum;
}

void cStringBuilder::Append(QStringView sThis) {
  const int32_t n = Bytes(sThis.size());
  const int32_t end = Checked(int64_t(used_) + n);
  if (n == 0) return;
  Grow(end);
  std::memmove(buffer_.data() + used_ / 2, sThis.data(), size_t(n));
  used_ = end;
}

void cStringBuilder::AppendNL(QStringView sThis) {
  Append(sThis);
  Append(u"\r\n");
}

void cStringBuilder::TheString(QStringView sThis) {
  const int32_t n = Bytes(sThis.size());
  if (n == 0) {
    Clear();
    return;
  }
  if (capacity_ < n) {
    // The text may be a view of this buffer; keep a copy across the growth.
    const QString copy = sThis.toString();
    Grow(n);
    std::memmove(buffer_.data(), copy.constData(), size_t(n));
  } else {
    std::memmove(buffer_.data(), sThis.data(), size_t(n));
  }
  // What was beyond the new text goes back to filler.
  if (used_ > n) std::fill(buffer_.data() + n / 2, buffer_.data() + used_ / 2, QLatin1Char(' '));
  used_ = n;
}

void cStringBuilder::Insert(int iIndex, QStringView sThis) {
  const int32_t at = Checked(int64_t(iIndex) * 2);
  if (at < 0 || at > used_) rt::Raise(rt::kErrSubscript);
  const int32_t n = Bytes(sThis.size());
  const int32_t end = Checked(int64_t(used_) + n);
  if (n == 0) return;
  Grow(end);
  char* base = reinterpret_cast<char*>(buffer_.data());
  std::memmove(base + at + n, base + at, size_t(used_ - at));
  std::memmove(base + at, sThis.data(), size_t(n));
  used_ = end;
}

void cStringBuilder::Remove(int iIndex, int lLen) {
  const int32_t at = Checked(int64_t(iIndex) * 2);
  if (at < 0 || at > used_) rt::Raise(rt::kErrSubscript);
  const int32_t stop = Checked((int64_t(iIndex) + lLen) * 2);
  if (lLen < 0 || stop > used_) rt::Raise(rt::kErrSubscript);
  if (lLen == 0) return;
  char* base = reinterpret_cast<char*>(buffer_.data());
  std::memmove(base + at, base + stop, size_t(used_ - stop));
  const int32_t newUsed = used_ - (stop - at);
  std::fill(buffer_.data() + newUsed / 2, buffer_.data() + used_ / 2, QLatin1Char(' '));
  used_ = newUsed;
}

int cStringBuilder::Find(QStringView sToFind, int lStartIndex, int compare) const {
  if (compare != 0 && compare != 1) rt::Raise(rt::kErrInvalidCall);
  const int length = Length();
  const int start = lStartIndex >= 1 ? lStartIndex : 1;
  if (start > length) return 0;
  // Only the text is searched: a match that would run into the filler is no match.
  const QStringView text(buffer_.constData(), length);
  if (compare == 0) {
    const qsizetype p = text.indexOf(sToFind, start - 1, Qt::CaseSensitive);
    return p < 0 ? 0 : int(p) + 1;
  }
  if (sToFind.isEmpty()) return start;
  return rt::InStr(start, text.toString(), sToFind.toString(), rt::Compare::Text);
}

void cStringBuilder::HeapMinimize() {
  if (capacity_ - used_ <= chunk_) return;
  const int32_t spare = capacity_ - used_;
  const int32_t chunks = (spare - 1) / chunk_;  // the fewest that leave at most one spare
  const int32_t capacity = capacity_ - chunks * chunk_;
  buffer_.truncate(capacity / 2);
  buffer_.squeeze();
  capacity_ = capacity;
}
