#pragma once
// The rows of a statement, fully read: what a Recordset serves. One column-major store per
// snapshot: every column keeps one 8-byte payload per row and one kind byte per row (a single
// kind for the whole column while all its cells have the same one), and every text or blob is
// kept as its bytes (UTF-8 for text) in an arena of blocks shared by all columns, filled in
// place and never moved as it grows. A cell becomes
// an rt::Variant only when it is read, converted by its column's ADO type as the provider
// converts SQLite's values: an integer read from a BIT column is a Boolean, a text read from a
// DATETIME column a Date, and so on (ValueFromCell).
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
// columns. Nothing in the store depends on SQLite.

#include <QString>
#include <bit>
#include <cstdint>
#include <cstring>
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

  // After the last row: types of inferred columns and the base table.
  void Finish();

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
    const uint64_t cell = c.cells[row];
    const Kind kind = c.KindAt(row);
    if (kind == kAscii && c.plainText) {
      const std::string_view s = Stored(cell);
      return rt::Variant(QString::fromLatin1(s.data(), qsizetype(s.size())));
    }
    if (kind == kInteger && c.plainInteger) {
      const auto v = static_cast<int64_t>(cell);
      if (v == int32_t(v)) return rt::Variant(int32_t(v));
    }
    if (kind == kDouble && c.plainDouble) return rt::Variant(std::bit_cast<double>(cell));
    if (kind == kNull) return rt::Variant::Null();
    return Converted(kind, cell, c);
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
  struct Column {
    Kind uniform = kNull;  // the kind of every cell while `kinds` is not kept
    bool mixed = false;    // cells of several kinds: `kinds` holds one per row
    // What the column's type makes of an integer, a double and a text (ValueFromInteger,
    // ValueFromDouble, ValueFromText), decided once when the column is declared; the plain ones
    // take the value as it is (a Long, a Double, a String).
    uint8_t integerAs = 0, doubleAs = 0, textAs = 0;
    bool plainInteger = false, plainDouble = false, plainText = false;
    std::vector<uint8_t> kinds;
    std::vector<uint64_t> cells;  // integer, double bits, text place (Store), index in values_
    Kind KindAt(size_t row) const { return mixed ? Kind(kinds[row]) : uniform; }
    void SetKind(size_t row, Kind kind) {
      if (!mixed && kind == uniform) return;
      Mix();
      kinds[row] = kind;
    }
    void Mix() {
      if (mixed) return;
      kinds.assign(cells.size(), uniform);
      mixed = true;
    }
  };
  void Append(Kind kind, uint64_t cell) {
    Column& c = cells_[next_];
    if (!c.mixed && kind != c.uniform) {
      if (c.cells.empty())
        c.uniform = kind;
      else
        c.Mix();
    }
    if (c.mixed) c.kinds.push_back(kind);
    c.cells.push_back(cell);
    if (++next_ == columnCount_) {
      next_ = 0;
      ++rows_;
    }
  }
  // A stored text's cell: its block (above bit 40) and its offset in the block.
  static constexpr int kBlockShift = 40;
  static constexpr uint64_t kOffsetMask = (uint64_t(1) << kBlockShift) - 1;
  // Copies bytes into the arena, telling whether they are all ASCII; the cell that finds them.
  uint64_t Store(std::string_view bytes, bool& ascii);
  std::string_view Stored(uint64_t cell) const {
    const char* at = blocks_[cell >> kBlockShift].get() + (cell & kOffsetMask);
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
  // Texts and blobs, each as a 4-byte length and its bytes, in blocks each twice the last: a
  // full block is left as it is and the next one started, so no text is ever copied again.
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
