/*
 * Turns stored cells into Variants by column type, parses the date texts a store may hold, and
 * implements the Snapshot column store. AddColumn sorts each column's type once into how it reads
 * integers, doubles and texts (Reading); Append then puts each cell into that column's 4-byte or
 * 8-byte payload vector and kind bytes, with text and blob bytes copied into a block arena by
 * Store. Value and Converted apply the column's reading only when a cell is read. Finish runs once
 * after the last row to type inferred columns and find the base table; AppendRow, ReplaceRow and
 * EraseRow change rows for a recordset's edits.
 */
#include "platform/ado/snapshot.h"

#include <QRegularExpression>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/ado/provider.h"

namespace ado {

// ---- Values ---------------------------------------------------------------------------------

namespace {

// Built in UTC, so the clock time is kept exactly as written, with no local time-zone shift
// applied.
QDateTime Wall(const QDate& d, const QTime& t) {
  return QDateTime(d, t, Qt::UTC);
}

// ISO text as SQLite's date functions write it: "yyyy-MM-dd", "yyyy-MM-dd HH:mm[:ss[.fff]]"
// (also with "T").
std::optional<QDateTime> ParseIso(const QString& s) {
  // Only the first three fraction digits are captured and any further digits are dropped: ".1234"
  // gives "123".
  static const QRegularExpression iso(
      QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ "
                     "T](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,3})\\d*)?)?)?$"));
  const auto m = iso.match(s);
  if (!m.hasMatch()) return std::nullopt;
  const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  QTime t(0, 0);
  if (!m.captured(4).isEmpty()) {
    // The fraction is padded on the right, so ".5" reads as 500 ms and ".05" as 50 ms.
    const QString ms = m.captured(7).leftJustified(3, QLatin1Char('0'));
    t = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
              m.captured(7).isEmpty() ? 0 : ms.toInt());
  }
  // Impossible dates such as "2024-02-30" give an invalid QDate and no value at all.
  if (!d.isValid() || !t.isValid()) return std::nullopt;
  return Wall(d, t);
}

// Day-first text as the system writes it: "dd/mm/yyyy" or "dd/mm/yy", with "hh:mm[:ss]".
// Two-digit years below 30 are 20xx, as the language reads them.
std::optional<QDateTime> ParseDayFirst(const QString& s) {
  static const QRegularExpression dmy(QStringLiteral(
      "^(\\d{1,2})/(\\d{1,2})/(\\d{4}|\\d{2})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
  const auto m = dmy.match(s.trimmed());
  if (!m.hasMatch()) return std::nullopt;
  int year = m.captured(3).toInt();
  // For example "05/03/29" becomes 2029 and "05/03/30" becomes 1930.
  if (m.captured(3).size() == 2) year += year < 30 ? 2000 : 1900;
  // The first number is the day: "05/03/2024" is 5 March 2024.
  const QDate d(year, m.captured(2).toInt(), m.captured(1).toInt());
  QTime t(0, 0);
  if (!m.captured(4).isEmpty())
    t = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
  if (!d.isValid() || !t.isValid()) return std::nullopt;
  return Wall(d, t);
}

// Whether UTF-8 text may be an ISO date ("dddd-dd-dd..."): most texts are not, and are told so
// without a regular expression.
bool MayBeIso(std::string_view s) {
  auto digits = [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
      if (s[i] < '0' || s[i] > '9') return false;
    return true;
  };
  // The size test comes first, so the indexes up to 9 are always in range.
  return s.size() >= 10 && s[4] == '-' && s[7] == '-' && digits(0, 4) && digits(5, 7) &&
         digits(8, 10);
}

// Characters of UTF-8 text as QString counts them (UTF-16 code units).
long Utf16Length(std::string_view s) {
  long n = 0;
  for (const char c : s) {
    const auto b = static_cast<unsigned char>(c);
    // Continuation bytes (10xxxxxx) are skipped: "é" (C3 A9) counts 1.
    if ((b & 0xC0) != 0x80) ++n;  // a character starts
    // A lead byte of 0xF0 or more starts a 4-byte sequence, which QString holds as two units, so
    // it counts 2.
    if (b >= 0xF0) ++n;           // outside the BMP: a surrogate pair
  }
  return n;
}

// Values outside 32 bits become a Double: 3000000000 reads as 3e9.
rt::Variant FromInteger(int64_t v) {
  if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
    return rt::Variant(int32_t(v));
  return rt::Variant(double(v));
}

}  // namespace

std::optional<QDateTime> ParseStoredDate(const QString& s) {
  // ISO is tried first on the trimmed text; ParseDayFirst trims its own input.
  if (auto d = ParseIso(s.trimmed())) return d;
  return ParseDayFirst(s);
}

// ---- Reading a column's cells -----------------------------------------------------------------

namespace {

// What a column's type makes of an integer, a double and a text: the rules of ValueFromInteger,
// ValueFromDouble and ValueFromText, told apart once per column instead of once per cell.
struct Reading {
  enum Integer : uint8_t { kLong, kBoolean, kCurrency, kDouble, kSmallInt, kDigits };
  enum Double : uint8_t { kAsIs, kTruth, kMoney, kWhole };
  enum Text : uint8_t { kPlain, kFlag, kDate };

  // An inferred column always reads integers plainly; its real type is only set later by Finish.
  static Integer IntegerOf(const ColumnInfo& info) {
    const int t = info.type;
    if (info.inferred) return kLong;
    if (t == adBoolean) return kBoolean;
    if (t == adCurrency) return kCurrency;
    if (t == adDouble || t == adSingle || t == adNumeric || t == adDecimal) return kDouble;
    if (t == adSmallInt || t == adUnsignedTinyInt) return kSmallInt;
    // A text column given an integer yields its digits as a String: 42 becomes "42".
    if (IsTextType(t)) return kDigits;
    return kLong;
  }
  static Double DoubleOf(const ColumnInfo& info) {
    const int t = info.type;
    if (info.inferred) return kAsIs;
    if (t == adBoolean) return kTruth;
    if (t == adCurrency) return kMoney;
    if (t == adInteger || t == adSmallInt || t == adBigInt) return kWhole;
    return kAsIs;
  }
  // A column without a declared type reads text as text: only Finish makes it a date column.
  static Text TextOf(const ColumnInfo& info) {
    if (info.inferred) return kPlain;
    if (info.type == adBoolean) return kFlag;
    if (IsDateType(info.type)) return kDate;
    return kPlain;
  }

  static rt::Variant FromIntegerAs(int64_t v, uint8_t as) {
    switch (as) {
      case kBoolean:
        return rt::Variant(v != 0);
      case kCurrency:
        return rt::Variant(rt::Currency::FromRaw(v * rt::Currency::kScale));
      case kDouble:
        return rt::Variant(double(v));
      case kSmallInt:
        // Out of the 16-bit range the value falls back to a Long or a Double.
        if (v >= -32768 && v <= 32767) return rt::Variant::Integer(int16_t(v));
        return FromInteger(v);
      case kDigits:
        return rt::Variant(QString::number(v));
      default:
        return FromInteger(v);
    }
  }
  static rt::Variant FromDoubleAs(double d, uint8_t as) {
    switch (as) {
      case kTruth:
        return rt::Variant(d != 0);
      case kMoney:
        // NaN, infinities and magnitudes of 9.2e14 or more stay a Double rather than a Currency.
        if (std::isfinite(d) && std::fabs(d) < 9.2e14)
          return rt::Variant(rt::Currency::FromRaw(std::llround(d * rt::Currency::kScale)));
        return rt::Variant(d);
      case kWhole:
        // 3.0 becomes the Long 3, while 3.5 or 2147483648.0 stays a Double.
        if (d == std::floor(d) && std::fabs(d) < 2147483648.0) return rt::Variant(int32_t(d));
        return rt::Variant(d);
      default:
        return rt::Variant(d);
    }
  }
  // Text already decoded into `s`.
  static rt::Variant FromTextAs(QString s, uint8_t as) {
    switch (as) {
      case kFlag: {
        // "True" gives True; " 0 " parses as a number and gives False; "yes" falls through and is
        // returned as the String.
        const QString l = s.trimmed().toLower();
        if (l == QLatin1String("true")) return rt::Variant(true);
        if (l == QLatin1String("false")) return rt::Variant(false);
        bool ok = false;
        const double d = l.toDouble(&ok);
        if (ok) return rt::Variant(d != 0);
        break;
      }
      case kDate:
        // Text that parses as neither date form stays a String.
        if (auto d = ParseStoredDate(s)) return rt::Variant(*d);
        break;
      default:
        break;
    }
    return rt::Variant(std::move(s));
  }
};

}  // namespace

rt::Variant ValueFromInteger(int64_t v, const ColumnInfo& info) {
  return Reading::FromIntegerAs(v, Reading::IntegerOf(info));
}

rt::Variant ValueFromDouble(double d, const ColumnInfo& info) {
  return Reading::FromDoubleAs(d, Reading::DoubleOf(info));
}

rt::Variant ValueFromText(std::string_view utf8, const ColumnInfo& info) {
  return Reading::FromTextAs(QString::fromUtf8(QByteArrayView(utf8.data(), qsizetype(utf8.size()))),
                             Reading::TextOf(info));
}

rt::Variant ValueFromBlob(std::string_view bytes) {
  // Each byte becomes one character, so the length equals the byte count.
  return rt::Variant(QString::fromLatin1(bytes.data(), qsizetype(bytes.size())));
}

// ---- The store ------------------------------------------------------------------------------

void Snapshot::AddColumn(ColumnInfo info) {
  Column& c = cells_.emplace_back();
  c.integerAs = Reading::IntegerOf(info);
  c.doubleAs = Reading::DoubleOf(info);
  c.textAs = Reading::TextOf(info);
  // The plain flags let Value return a cell directly without going through Converted.
  c.plainInteger = c.integerAs == Reading::kLong;
  c.plainDouble = c.doubleAs == Reading::kAsIs;
  c.plainText = c.textAs == Reading::kPlain;
  columns_.push_back(std::move(info));
  columnCount_ = columns_.size();
}

void Snapshot::Reserve(size_t rows) {
  for (Column& c : cells_) {
    // Only the storage currently in use is reserved; a later Widen allocates the wide vector
    // afresh.
    if (c.wide)
      c.cells.reserve(rows);
    else
      c.narrow.reserve(rows);
  }
  if (keyed_) {
    rowids_.reserve(rows);
    versions_.reserve(rows);
  }
}

void Snapshot::Column::Mix() {
  if (mixed) return;
  // Cells already pushed all had the uniform kind, so the per-row kinds are backfilled with it
  // before the switch.
  kinds.assign(Count(), uniform);
  mixed = true;
}

void Snapshot::Column::TakeKind(Kind kind) {
  // An empty column simply adopts the kind. A column whose first cell was null and second an
  // integer becomes mixed.
  if (Count() == 0)
    uniform = kind;
  else
    Mix();
}

void Snapshot::Column::PushWide(uint64_t cell) {
  Widen();
  cells.push_back(cell);
}

void Snapshot::Column::Widen() {
  if (wide) return;
  cells.resize(narrow.size());
  // Each narrow cell is expanded with its own row's kind, so integers keep their sign and floats
  // are turned back into doubles.
  for (size_t r = 0; r < narrow.size(); ++r) cells[r] = Wide(KindAt(r), narrow[r]);
  // Assigning {} releases the narrow buffer's memory.
  narrow = {};
  wide = true;
}

// Copies one word of bytes; the word.
template <typename Word>
uint64_t CopyWord(const char* from, char* to) {
  Word word;
  // Going through memcpy reads and writes the word at any alignment; the word is returned so the
  // caller can OR its high bits.
  std::memcpy(&word, from, sizeof word);
  std::memcpy(to, &word, sizeof word);
  return word;
}

uint64_t Snapshot::Store(std::string_view bytes, bool& ascii) {
  const auto size = static_cast<uint32_t>(bytes.size());
  const size_t need = sizeof size + bytes.size();
  // When the current block lacks room, its leftover space is abandoned. With 256-byte first
  // blocks, one block held and 1000 bytes needed, block 1 (512) is skipped and block 2 (1024)
  // allocated.
  if (blocks_.empty() || blockSize_ - blockUsed_ < need) {
    // The next block, or the first after it large enough for the text.
    size_t block = blocks_.size();
    while ((kFirstBlock << block) < need) ++block;
    blockSize_ = kFirstBlock << block;
    blocks_.resize(block + 1);
    blocks_[block] = std::make_unique_for_overwrite<char[]>(blockSize_);
    blockUsed_ = 0;
  }
  char* at = blocks_.back().get() + blockUsed_;
  std::memcpy(at, &size, sizeof size);
  // Copied a word at a time (the last word, or half-word, overlapping the one before), each
  // word's high bits gathered on the way.
  char* to = at + sizeof size;
  const char* from = bytes.data();
  uint64_t bits = 0;
  if (size >= 8) {
    // The loop copies only whole words that end before the last byte; the tail copy then ends
    // exactly at the end. For 10 bytes, bytes 0–7 are copied, then 2–9; for exactly 8, only the
    // tail copy runs.
    for (size_t i = 0; i + 8 < size; i += 8) bits |= CopyWord<uint64_t>(from + i, to + i);
    bits |= CopyWord<uint64_t>(from + size - 8, to + size - 8);
  } else if (size >= 4) {
    // For 5 bytes, words 0–3 and 1–4 are copied.
    bits = CopyWord<uint32_t>(from, to) | CopyWord<uint32_t>(from + size - 4, to + size - 4);
  } else {
    for (size_t i = 0; i < size; ++i) bits |= CopyWord<uint8_t>(from + i, to + i);
  }
  // Any byte with its high bit set makes the text non-ASCII, so it is stored as kText.
  ascii = (bits & 0x8080808080808080ULL) == 0;
  // The place is a global offset: block 1 starts at 256, and place 300 gives BlockOf ((300>>8)+1 =
  // 2, bit width 2, minus 1) = 1.
  const uint64_t place = BlockStart(blocks_.size() - 1) + blockUsed_;
  blockUsed_ += need;
  return place;
}

void Snapshot::AppendValue(const rt::Variant& value) {
  // Nulls become kNull cells rather than entries in values_.
  if (value.IsNull()) return AppendNull();
  values_.push_back(value);
  Append(kValue, values_.size() - 1);
}

rt::Variant Snapshot::Converted(Kind kind, uint64_t cell, const Column& c) const {
  switch (kind) {
    case kInteger:
      return Reading::FromIntegerAs(static_cast<int64_t>(cell), c.integerAs);
    case kDouble:
      return Reading::FromDoubleAs(std::bit_cast<double>(cell), c.doubleAs);
    case kAscii: {
      const std::string_view s = Stored(cell);
      // ASCII bytes are identical in Latin-1, and decoding them that way skips UTF-8 decoding.
      return Reading::FromTextAs(QString::fromLatin1(s.data(), qsizetype(s.size())), c.textAs);
    }
    case kText: {
      const std::string_view s = Stored(cell);
      return Reading::FromTextAs(QString::fromUtf8(s.data(), qsizetype(s.size())), c.textAs);
    }
    case kBlob:
      return ValueFromBlob(Stored(cell));
    case kValue:
      // A kValue cell is returned unchanged, whatever the column's type.
      return values_[cell];
    default:
      return rt::Variant::Null();
  }
}

std::vector<rt::Variant> Snapshot::Row(size_t row) const {
  std::vector<rt::Variant> out;
  out.reserve(columns_.size());
  for (size_t c = 0; c < columns_.size(); ++c) out.push_back(Value(row, c));
  return out;
}

// Text counts in UTF-16 units, blobs in bytes, numbers as 0.
long Snapshot::InferredLength(const Column& c, size_t row) const {
  const Kind kind = c.KindAt(row);
  const uint64_t cell = c.CellAt(row, kind);
  switch (kind) {
    case kAscii:
    case kText:
      return Utf16Length(Stored(cell));
    case kBlob:
      return long(Stored(cell).size());
    case kValue:
      if (const QString* str = values_[cell].As<QString>()) return long(str->size());
      return 0;
    default:
      return 0;
  }
}

void Snapshot::Finish(const std::function<bool(size_t column)>& yieldsDates) {
  // Columns without a declared type take the type of their first non-null value; a text that
  // reads as a date makes a date column only when the producer says the column yields dates.
  for (size_t i = 0; i < columns_.size(); ++i) {
    ColumnInfo& info = columns_[i];
    if (!info.inferred) continue;
    Column& c = cells_[i];
    long longest = 0;
    bool typed = false;
    for (size_t r = 0; r < rows_; ++r) {
      const Kind kind = c.KindAt(r);
      if (kind == kNull) continue;
      if (!typed) {
        typed = true;
        // An inferred column reads plainly, so an integer beyond 32 bits comes back as a Double
        // and types the column adDouble.
        const rt::Variant v = Value(r, i);
        if (v.As<int32_t>()) {
          info.type = adInteger, info.definedSize = 4;
        } else if (v.As<double>()) {
          info.type = adDouble, info.definedSize = 8;
        } else if (v.As<rt::DateValue>()) {
          info.type = adDBTimeStamp, info.definedSize = 16;
        } else if ((kind == kAscii || kind == kText) && yieldsDates) {
          const std::string_view s = Stored(c.CellAt(r, kind));
          if (MayBeIso(s) && ParseIso(QString::fromUtf8(s.data(), qsizetype(s.size()))) &&
              yieldsDates(i)) {
            info.type = adDBTimeStamp, info.definedSize = 16;
            // From now on every text cell of the column reads as a Date; clearing plainText sends
            // those reads through Converted.
            c.textAs = Reading::kDate;
            c.plainText = false;
          }
        }
        // Once the type is anything but adVarWChar the scan stops, since a length is kept only for
        // that type.
        if (info.type != adVarWChar) break;  // the length counts texts only
      }
      longest = std::max(longest, InferredLength(c, r));
    }
    if (info.type == adVarWChar) info.definedSize = longest;
  }
  // One base table for every column that has one.
  baseTable_.clear();
  // Columns with no table are ignored. "Orders" and "orders" agree; "Orders" and "Lines" leave no
  // base table.
  for (const ColumnInfo& info : columns_) {
    if (info.table.isEmpty()) continue;
    if (baseTable_.isEmpty()) {
      baseTable_ = info.table;
    } else if (baseTable_.compare(info.table, Qt::CaseInsensitive) != 0) {
      baseTable_.clear();
      break;
    }
  }
}

// ---- Edits ----------------------------------------------------------------------------------

void Snapshot::AppendRow(const std::vector<rt::Variant>& values, int64_t rowid, int64_t version) {
  // Each non-null value becomes a kValue cell; there must be one value per column to keep the
  // column cursor aligned with the rows.
  for (const rt::Variant& v : values) AppendValue(v);
  if (keyed_) AppendRowid(rowid, version);
}

void Snapshot::ReplaceRow(size_t row, const std::vector<rt::Variant>& values) {
  // Columns beyond the shorter of the two lengths are left as they were. A null only changes the
  // kind; each new value is added to values_.
  for (size_t c = 0; c < values.size() && c < cells_.size(); ++c) {
    if (values[c].IsNull()) {
      cells_[c].SetKind(row, kNull);
      continue;
    }
    values_.push_back(values[c]);
    cells_[c].SetKind(row, kValue);
    cells_[c].Set(row, kValue, values_.size() - 1);
  }
}

void Snapshot::EraseRow(size_t row) {
  for (Column& c : cells_) {
    // A column with one uniform kind has no per-row kinds to erase.
    if (c.mixed) c.kinds.erase(c.kinds.begin() + std::ptrdiff_t(row));
    if (c.wide)
      c.cells.erase(c.cells.begin() + std::ptrdiff_t(row));
    else
      c.narrow.erase(c.narrow.begin() + std::ptrdiff_t(row));
  }
  if (keyed_) {
    rowids_.erase(rowids_.begin() + std::ptrdiff_t(row));
    versions_.erase(versions_.begin() + std::ptrdiff_t(row));
  }
  // The erased cells' bytes in the arena and their entries in values_ stay where they are.
  --rows_;
}

}  // namespace ado
