// The snapshot store through its producer API, as any backend fills it: cells read back as
// their column's type converts them, columns without a declared type take the type of their
// values, and edits keep rows and rowids together.

#include "platform/ado/snapshot.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <limits>
#include <vector>

namespace {

ado::ColumnInfo Column(const char* declType) {
  ado::ColumnInfo c = ado::DescribeDeclaredType(QString::fromLatin1(declType));
  c.name = QString::fromLatin1(declType);
  return c;
}

rt::Variant Date(int y, int m, int d, int h = 0, int min = 0) {
  return rt::Variant(QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC));
}

TEST(Snapshot, CellsReadAsTheirColumnsTypeConvertsThem) {
  ado::Snapshot s;
  for (const char* type : {"BIT", "DATETIME", "MONEY", "SMALLINT", "NVARCHAR(10)", "", "", ""})
    s.AddColumn(Column(type));
  // Row 0.
  s.AppendInteger(1);
  s.AppendText("2026-03-05 10:20:00");
  s.AppendInteger(3);
  s.AppendInteger(7);
  s.AppendText("ñandú");
  s.AppendNull();
  s.AppendText("2026-01-02");
  s.AppendText("2026-01-02");
  // Row 1.
  s.AppendText("False");
  s.AppendText("05/03/2026");
  s.AppendDouble(2.5);
  s.AppendInteger(70000);
  s.AppendBlob(std::string_view("\xff\x01", 2));
  s.AppendText("a\xF0\x9F\x98\x80z");  // one character outside the BMP: two UTF-16 units
  s.AppendText("x");
  s.AppendText("y");
  // Only the last column's expression yields dates; the producer is asked of the untyped
  // columns whose first value looks like a date.
  std::vector<size_t> asked;
  s.Finish([&](size_t column) {
    asked.push_back(column);
    return column == 7;
  });
  EXPECT_EQ(asked, (std::vector<size_t>{6, 7}));

  ASSERT_EQ(s.RowCount(), 2u);
  const struct {
    size_t row, column;
    rt::Variant value;
  } cells[] = {
      {0, 0, rt::Variant(true)},
      {0, 1, Date(2026, 3, 5, 10, 20)},
      {0, 2, rt::Variant(rt::Currency::FromRaw(30000))},
      {0, 3, rt::Variant::Integer(7)},
      {0, 4, rt::Variant(QStringLiteral("ñandú"))},
      {0, 5, rt::Variant::Null()},
      {0, 6, rt::Variant(QStringLiteral("2026-01-02"))},
      {0, 7, Date(2026, 1, 2)},
      {1, 0, rt::Variant(false)},
      {1, 1, Date(2026, 3, 5)},
      {1, 2, rt::Variant(rt::Currency::FromRaw(25000))},
      {1, 3, rt::Variant(int32_t(70000))},
      {1, 4, rt::Variant(QString::fromLatin1("\xff\x01", 2))},
      {1, 5, rt::Variant(QString::fromUtf8("a\xF0\x9F\x98\x80z"))},
      {1, 6, rt::Variant(QStringLiteral("x"))},
      {1, 7, rt::Variant(QStringLiteral("y"))},
  };
  for (const auto& c : cells)
    EXPECT_EQ(s.Value(c.row, c.column), c.value) << c.row << "," << c.column;
  EXPECT_EQ(s.Row(1)[0], rt::Variant(false));

  // Untyped columns: the first non-null value's type; texts measure in UTF-16 units. A text
  // that looks like a date is a date only in a column that yields dates.
  EXPECT_EQ(s.Columns()[5].type, ado::adVarWChar);
  EXPECT_EQ(s.Columns()[5].definedSize, 4);
  EXPECT_EQ(s.Columns()[6].type, ado::adVarWChar);
  EXPECT_EQ(s.Columns()[6].definedSize, 10);
  EXPECT_EQ(s.Columns()[7].type, ado::adDBTimeStamp);
}

TEST(Snapshot, EditsKeepRowsAndRowidsTogether) {
  ado::Snapshot s;
  s.SetKeyed(true);
  ado::ColumnInfo c = Column("INTEGER");
  c.table = "t";
  s.AddColumn(c);
  for (int64_t i = 1; i <= 3; ++i) {
    s.AppendInteger(i * 10);
    s.AppendRowid(i);
  }
  s.Finish();
  EXPECT_EQ(s.BaseTable(), "t");

  s.EraseRow(0);
  s.AppendRow({rt::Variant(QStringLiteral("new"))}, 77);
  s.ReplaceRow(0, {rt::Variant::Null()});
  ASSERT_EQ(s.RowCount(), 3u);
  EXPECT_EQ(s.Value(0, 0), rt::Variant::Null());
  EXPECT_EQ(s.Rowid(0), 2);
  EXPECT_EQ(s.Value(1, 0), rt::Variant(int32_t(30)));
  EXPECT_EQ(s.Rowid(1), 3);
  EXPECT_EQ(s.Value(2, 0), rt::Variant(QStringLiteral("new")));  // kept as assigned
  EXPECT_EQ(s.Rowid(2), 77);
}

// Many rows, so that texts fill several of the arena's blocks: a column changes the kind of its
// cells late (integers, then a text, then nulls), texts of every size and alphabet come back as
// they went in, and edits on the first and last rows keep the rest in place.
TEST(Snapshot, ManyRowsOfChangingKindsReadBackAsWritten) {
  ado::Snapshot s;
  s.SetKeyed(true);
  s.AddColumn(Column(""));
  s.AddColumn(Column("NVARCHAR(4000)"));
  constexpr int kRows = 5000;
  const std::string wide(70000, 'x');  // longer than the first blocks of the arena
  auto text = [&](int i) -> std::string {
    if (i % 1000 == 999) return wide + std::to_string(i);
    if (i % 3 == 0) return "ñu " + std::to_string(i);
    return i % 7 == 0 ? std::string() : "art " + std::to_string(i);
  };
  auto expected = [&](int i) {
    if (i < 3000) return rt::Variant(int32_t(i));
    if (i == 3000) return rt::Variant(QStringLiteral("tres mil"));
    return i % 2 ? rt::Variant::Null() : rt::Variant(int32_t(i));
  };
  for (int i = 0; i < kRows; ++i) {
    if (i < 3000 || (i > 3000 && i % 2 == 0))
      s.AppendInteger(i);
    else if (i == 3000)
      s.AppendText("tres mil");
    else
      s.AppendNull();
    s.AppendText(text(i));
    s.AppendRowid(i);
  }
  s.Finish();
  ASSERT_EQ(s.RowCount(), size_t(kRows));
  for (int i = 0; i < kRows; ++i) {
    ASSERT_EQ(s.Value(size_t(i), 0), expected(i)) << i;
    ASSERT_EQ(s.Value(size_t(i), 1), rt::Variant(QString::fromStdString(text(i)))) << i;
  }

  s.ReplaceRow(0, {rt::Variant::Null(), rt::Variant(QStringLiteral("primera"))});
  s.EraseRow(kRows - 1);
  s.EraseRow(1);
  s.AppendRow({rt::Variant(int32_t(-1)), rt::Variant::Null()}, 99);
  ASSERT_EQ(s.RowCount(), size_t(kRows - 1));
  EXPECT_EQ(s.Value(0, 0), rt::Variant::Null());
  EXPECT_EQ(s.Value(0, 1), rt::Variant(QStringLiteral("primera")));
  for (int i = 2; i < kRows - 1; ++i) {
    ASSERT_EQ(s.Value(size_t(i - 1), 0), expected(i)) << i;
    ASSERT_EQ(s.Value(size_t(i - 1), 1), rt::Variant(QString::fromStdString(text(i)))) << i;
    ASSERT_EQ(s.Rowid(size_t(i - 1)), i);
  }
  EXPECT_EQ(s.Value(kRows - 2, 0), rt::Variant(int32_t(-1)));
  EXPECT_EQ(s.Value(kRows - 2, 1), rt::Variant::Null());
  EXPECT_EQ(s.Rowid(kRows - 2), 99);
}

// A column keeps its cells in 4 bytes while every one fits them; the first that does not (an
// integer beyond 32 bits, a double no float holds exactly) widens the column, and every cell
// before it, of whatever kind, still reads as written, also after a row is erased.
TEST(Snapshot, AColumnWidensAtTheFirstCellThatDoesNotFitFourBytes) {
  struct Cell {
    enum { kInteger, kDouble, kNull, kText } kind;
    int64_t integer = 0;
    double real = 0;
    const char* text = "";
    rt::Variant expected;
  };
  auto integer = [](int64_t v, rt::Variant expected) {
    return Cell{Cell::kInteger, v, 0, "", std::move(expected)};
  };
  auto real = [](double v, rt::Variant expected) {
    return Cell{Cell::kDouble, 0, v, "", std::move(expected)};
  };
  const Cell null{Cell::kNull, 0, 0, "", rt::Variant::Null()};
  const double inf = std::numeric_limits<double>::infinity();
  const int64_t big = int64_t(1) << 40;
  const struct {
    const char* type;
    std::vector<Cell> cells;
  } cases[] = {
      {"INTEGER",
       {integer(-7, int32_t(-7)), integer(2147483647, int32_t(2147483647)),
        integer(-2147483648LL, int32_t(-2147483647 - 1)), integer(-big, double(-big)),
        integer(3, int32_t(3))}},
      {"FLOAT", {real(0.25, 0.25), real(-1.5, -1.5), real(0.1, 0.1), real(2.0, 2.0)}},
      {"FLOAT", {real(1.0, 1.0), real(inf, inf), real(1e300, 1e300), real(-3.0, -3.0)}},
      {"MONEY",
       {integer(3, rt::Currency::FromRaw(30000)), real(2.5, rt::Currency::FromRaw(25000)),
        real(0.1, rt::Currency::FromRaw(1000))}},
      {"NVARCHAR(20)",
       {null, Cell{Cell::kText, 0, 0, "ñu", QStringLiteral("ñu")},
        integer(-5, QStringLiteral("-5")), integer(big, QString::number(big))}},
      {"",
       {integer(-7, int32_t(-7)), real(0.5, 0.5), null, Cell{Cell::kText, 0, 0, "x", "x"},
        integer(big, double(big)), real(0.5, 0.5)}},
  };
  for (const auto& c : cases) {
    ado::Snapshot s;
    s.AddColumn(Column(c.type));
    for (size_t i = 0; i < c.cells.size(); ++i) {
      const Cell& cell = c.cells[i];
      if (cell.kind == Cell::kInteger)
        s.AppendInteger(cell.integer);
      else if (cell.kind == Cell::kDouble)
        s.AppendDouble(cell.real);
      else if (cell.kind == Cell::kText)
        s.AppendText(cell.text);
      else
        s.AppendNull();
      for (size_t r = 0; r <= i; ++r)
        ASSERT_EQ(s.Value(r, 0), c.cells[r].expected) << c.type << " row " << r << " of " << i;
    }
    s.Finish();
    s.EraseRow(0);
    for (size_t r = 1; r < c.cells.size(); ++r)
      EXPECT_EQ(s.Value(r - 1, 0), c.cells[r].expected) << c.type << " row " << r;
  }
}

}  // namespace
