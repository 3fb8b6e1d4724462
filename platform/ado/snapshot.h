#pragma once
// The rows of a statement, fully read: what a Recordset serves. One column-major store per
// snapshot: every column keeps one payload per row, in 4 bytes while all of the column's cells
// fit them and in 8 from the first that does not, and one kind byte per row (a single kind for
// the whole column while all its cells have the same one); every text or blob is kept as its
// bytes (UTF-8 for text) in an arena of blocks shared by all columns, filled in place and never
// moved as it grows. A cell becomes an rt::Variant only when it is read, converted by its
// column's ADO type as the provider converts SQLite's values: an integer read from a BIT column
// is a Boolean, a text read from a DATETIME column a Date, and so on (ValueFromInteger...); how
// a column's type converts each storage class is decided once, when the column is declared.
//
// Producing a snapshot, from any backend:
//
//   Snapshot s;
//   s.AddColumn(info);                  // every column first, in result order
//   for each row:
//     s.AppendNull() / AppendInteger(i) / AppendDouble(d) / AppendText(utf8) / AppendBlob(bytes)
//       / AppendValue(variant)          // one call per column, in column order
//     s.AppendRowid(id[, version]);     // keyed snapshots only, once per row
//   s.Finish();                         // after the last row
//
// A backend appends each value in the form that holds it, as SQLite's storage classes do:
// integers (also BIT and exact whole numbers), doubles (other numbers, MONEY included), UTF-8
// text (also dates, as ISO text: "2026-12-12 14:03:00"), blobs; the column's ColumnInfo, from
// DescribeDeclaredType of the declared type, decides what a reader gets: a BIT column reads an
// integer as a Boolean, a DATETIME column an ISO text as a Date, MONEY a double as a Currency.
//
// Finish gives columns without a declared type (ColumnInfo::inferred) the type of their first
// non-null value, as DescribeDeclaredType could not, and finds the single base table of the
// columns. A text is never taken for a date by its look alone (a lot may be numbered
// "2024-01-31"): such a column is a date column only when the producer knows its expression
// yields dates. Nothing in the store depends on SQLite.

#include <QString>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ado/field.h"
#include "platform/runtime/variant.h"

namespace ado {

// The key of a row of a keyed snapshot: the id by which the engine finds the row, and, where the
// engine keeps it beside the id, the version of the row as it was read (0 when it keeps none).
struct RowKey {
  int64_t id = 0;
  int64_t version = 0;
};

class Snapshot {
 public:
  // ---- Producing ------------------------------------------------------------------------------

  // Declares the next column. All columns come before the first cell.
  void AddColumn(ColumnInfo info);
  // Marks the snapshot as carrying its base table's rowids: one AppendRowid per row.
  void SetKeyed(bool keyed) { keyed_ = keyed; }
  // Room for `rows` rows, when the producer knows how many will come.
  void Reserve(size_t rows);

  // The next cell of the current row (a row ends after its last column's cell).
  void AppendNull() { Append(kNull, 0); }
  void AppendInteger(int64_t value) { Append(kInteger, static_cast<uint64_t>(value)); }
  void AppendDouble(double value) { Append(kDouble, std::bit_cast<uint64_t>(value)); }
  void AppendText(std::string_view utf8) {
    bool ascii = false;
    const uint64_t cell = Store(utf8, ascii);
    Append(ascii ? kAscii : kText, cell);
  }
  void AppendBlob(std::string_view bytes) {
    bool ascii = false;
    Append(kBlob, Store(bytes, ascii));
  }
  // Any value as it is (a Date, a Currency, a Boolean...): read back unchanged, whatever the
  // column's type. For values a backend already holds as Variants and for rows written by edits.
  void AppendValue(const rt::Variant& value);
  void AppendRowid(int64_t rowid, int64_t version = 0) {
    rowids_.push_back(rowid);
    versions_.push_back(version);
  }
  // A row's key once its row has changed (its version changes with every update).
  void SetKey(size_t row, RowKey key) {
    rowids_[row] = key.id;
    versions_[row] = key.version;
  }

  // After the last row: types of inferred columns and the base table. `yieldsDates(column)`,
  // asked only of an inferred column whose first non-null value is text that reads as an ISO
  // date, tells whether the column's expression yields dates; without it, text stays text.
  void Finish(const std::function<bool(size_t column)>& yieldsDates = {});

  // ---- Reading --------------------------------------------------------------------------------

  const std::vector<ColumnInfo>& Columns() const { return columns_; }
  size_t ColumnCount() const { return columnCount_; }
  size_t RowCount() const { return rows_; }
  bool Keyed() const { return keyed_; }
  int64_t Rowid(size_t row) const { return rowids_[row]; }
  RowKey Key(size_t row) const { return {rowids_[row], versions_[row]}; }
  // The single base table of every column that has one; empty when there is none or several.
  const QString& BaseTable() const { return baseTable_; }

  // A cell as its column's type reads it. Integers, doubles and ASCII texts that the type takes
  // as they are, and nulls, are read here; every other cell by Converted.
  rt::Variant Value(size_t row, size_t column) const {
    const Column& c = cells_[column];
    const Kind kind = c.KindAt(row);
    if (kind == kAscii && c.plainText) {
      const std::string_view s = Stored(c.CellAt(row, kAscii));
      return rt::Variant(QString::fromLatin1(s.data(), qsizetype(s.size())));
    }
    if (kind == kInteger && c.plainInteger) {
      const auto v = static_cast<int64_t>(c.CellAt(row, kInteger));
      if (v == int32_t(v)) return rt::Variant(int32_t(v));
    }
    if (kind == kDouble && c.plainDouble)
      return rt::Variant(std::bit_cast<double>(c.CellAt(row, kDouble)));
    if (kind == kNull) return rt::Variant::Null();
    return Converted(kind, c.CellAt(row, kind), c);
  }
  std::vector<rt::Variant> Row(size_t row) const;

  // ---- Rows changed by the recordset's edits ---------------------------------------------------

  // `values` holds one value per column; the row's key is kept when the snapshot is keyed.
  void AppendRow(const std::vector<rt::Variant>& values, int64_t rowid = 0, int64_t version = 0);
  void ReplaceRow(size_t row, const std::vector<rt::Variant>& values);
  void EraseRow(size_t row);

 private:
  // kText is UTF-8 text, kAscii the same when every byte is ASCII (read without decoding).
  enum Kind : uint8_t { kNull, kInteger, kDouble, kText, kAscii, kBlob, kValue };
  // A cell in 4 bytes, when it fits: an integer of 32 bits, a double that a float holds exactly,
  // a text's place or a value's index below 2^32, a null. `narrow` gets that form.
  static bool Narrow(Kind kind, uint64_t cell, uint32_t& narrow) {
    if (kind == kInteger) {
      const auto v = static_cast<int64_t>(cell);
      narrow = static_cast<uint32_t>(v);
      return v == int32_t(v);
    }
    if (kind == kDouble) {
      const auto d = std::bit_cast<double>(cell);
      if (!(std::fabs(d) <= std::numeric_limits<float>::max())) return false;  // NaN too
      const auto f = static_cast<float>(d);
      narrow = std::bit_cast<uint32_t>(f);
      return double(f) == d;
    }
    narrow = static_cast<uint32_t>(cell);
    return cell <= std::numeric_limits<uint32_t>::max();
  }
  // The 8-byte cell of a 4-byte one.
  static uint64_t Wide(Kind kind, uint32_t narrow) {
    if (kind == kInteger) return static_cast<uint64_t>(int64_t(int32_t(narrow)));
    if (kind == kDouble) return std::bit_cast<uint64_t>(double(std::bit_cast<float>(narrow)));
    return narrow;
  }
  struct Column {
    Kind uniform = kNull;  // the kind of every cell while `kinds` is not kept
    bool mixed = false;    // cells of several kinds: `kinds` holds one per row
    bool wide = false;     // a cell did not fit 4 bytes: `cells` holds them all, else `narrow`
    // What the column's type makes of an integer, a double and a text (ValueFromInteger,
    // ValueFromDouble, ValueFromText), decided once when the column is declared; the plain ones
    // take the value as it is (a Long, a Double, a String).
    uint8_t integerAs = 0, doubleAs = 0, textAs = 0;
    bool plainInteger = false, plainDouble = false, plainText = false;
    std::vector<uint8_t> kinds;
    // Integer, double bits, text place (Store), index in values_: in 4 bytes while every cell of
    // the column fits them (Narrow), in 8 once one does not.
    std::vector<uint32_t> narrow;
    std::vector<uint64_t> cells;
    size_t Count() const { return wide ? cells.size() : narrow.size(); }
    Kind KindAt(size_t row) const { return mixed ? Kind(kinds[row]) : uniform; }
    uint64_t CellAt(size_t row, Kind kind) const {
      return wide ? cells[row] : Wide(kind, narrow[row]);
    }
    void Push(Kind kind, uint64_t cell) {
      uint32_t n = 0;
      if (!wide && Narrow(kind, cell, n)) [[likely]]
        narrow.push_back(n);
      else
        PushWide(cell);
    }
    // Widens the column when it is not yet wide.
    void PushWide(uint64_t cell);
    // Replaces a cell whose kind is already set.
    void Set(size_t row, Kind kind, uint64_t cell) {
      uint32_t n = 0;
      if (!wide && Narrow(kind, cell, n)) {
        narrow[row] = n;
        return;
      }
      Widen();
      cells[row] = cell;
    }
    // Every cell in 8 bytes from now on.
    void Widen();
    void SetKind(size_t row, Kind kind) {
      if (!mixed && kind == uniform) return;
      Mix();
      kinds[row] = kind;
    }
    // One kind per cell from now on.
    void Mix();
    // A kind other than the column's: the kind of its first cell, or Mix.
    void TakeKind(Kind kind);
  };
  void Append(Kind kind, uint64_t cell) {
    Column& c = cells_[next_];
    if (!c.mixed && kind != c.uniform) [[unlikely]]
      c.TakeKind(kind);
    if (c.mixed) c.kinds.push_back(kind);
    c.Push(kind, cell);
    if (++next_ == columnCount_) {
      next_ = 0;
      ++rows_;
    }
  }
  // Copies bytes into the arena, telling whether they are all ASCII; their place (Stored).
  uint64_t Store(std::string_view bytes, bool& ascii);
  // Block k of the arena holds kFirstBlock << k bytes and starts at place
  // kFirstBlock * (2^k - 1): the places of all blocks are one run of numbers, and a place tells
  // its block.
  static constexpr int kFirstBlockShift = 8;
  static constexpr size_t kFirstBlock = size_t(1) << kFirstBlockShift;
  static size_t BlockOf(uint64_t place) {
    return size_t(std::bit_width((place >> kFirstBlockShift) + 1) - 1);
  }
  static uint64_t BlockStart(size_t block) {
    return ((uint64_t(1) << block) - 1) << kFirstBlockShift;
  }
  std::string_view Stored(uint64_t place) const {
    const size_t block = BlockOf(place);
    const char* at = blocks_[block].get() + (place - BlockStart(block));
    uint32_t size = 0;
    std::memcpy(&size, at, sizeof size);
    return std::string_view(at + sizeof size, size);
  }
  // The value of a cell that Value does not read itself.
  rt::Variant Converted(Kind kind, uint64_t cell, const Column& c) const;
  // What a cell reads as when its column has no declared type, for Finish.
  long InferredLength(const Column& c, size_t row) const;

  std::vector<ColumnInfo> columns_;
  std::vector<Column> cells_;  // one per column
  size_t rows_ = 0;
  size_t next_ = 0;  // the column of the next appended cell
  size_t columnCount_ = 0;
  // Texts and blobs, each as a 4-byte length and its bytes, in blocks each twice the last (or
  // the first one large enough for a long text; the blocks skipped stay empty): a full block is
  // left as it is and the next one started, so no text is ever copied again.
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t blockUsed_ = 0;
  size_t blockSize_ = 0;
  std::vector<rt::Variant> values_;
  std::vector<int64_t> rowids_;
  std::vector<int64_t> versions_;
  bool keyed_ = false;
  QString baseTable_;
};

// The value of a stored cell as read from a result column of the given type (SQLite's storage
// classes: null, integer, double, UTF-8 text, blob).
rt::Variant ValueFromInteger(int64_t value, const ColumnInfo& info);
rt::Variant ValueFromDouble(double value, const ColumnInfo& info);
rt::Variant ValueFromText(std::string_view utf8, const ColumnInfo& info);
rt::Variant ValueFromBlob(std::string_view bytes);

}  // namespace ado
