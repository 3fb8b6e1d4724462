// Rows of a PostgreSQL result stored in a snapshot read back exactly as PgValue converts the
// server's text for the column's type: the store keeps numbers, booleans and texts in their own
// form, and whatever is not in the form expected goes through PgValue itself.

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cmath>

#include "platform/ado/pg_rows.h"
#include "platform/ado/snapshot.h"
#include "support/pg_servidor.h"

namespace {

// One result column: the expression sent in the query and the type the snapshot column is
// described with; an empty declared type is passed as it is.
struct CellCase {
  const char* expression;  // as the server computes it
  const char* declared;    // the column's declared type
};

// No expected values are listed: each case is checked against PgValue's conversion of the same
// server text, so the table only has to cover out-of-range numbers, malformed text, special
// floats, dates and a NULL.
const CellCase kCells[] = {
    {"true", "BIT"},
    {"false", "BIT"},
    {"1::smallint", "BIT"},
    {"0::smallint", "BIT"},
    {"2::smallint", "BIT"},
    {"'TRUE'", "BIT"},
    {"'0.5'", "BIT"},
    {"12::smallint", "SMALLINT"},
    {"-40000", "SMALLINT"},
    {"2147483647", "INT"},
    {"-2147483649", "INT"},
    {"9223372036854775807::bigint", "BIGINT"},
    {"'99999999999999999999'", "BIGINT"},
    {"1.5", "INT"},
    {"'00012'", "INT"},
    {"'+5'", "INT"},
    {"' 7'", "INT"},
    {"'1e3'", "INT"},
    {"'x'", "INT"},
    {"12.3456::numeric(18,4)", "NUMERIC(18,4)"},
    {"-0.0001::numeric(18,4)", "NUMERIC(18,4)"},
    {"'NaN'::numeric", "NUMERIC(18,4)"},
    {"'Infinity'::float8", "FLOAT"},
    {"'-Infinity'::float8", "FLOAT"},
    {"1e300::float8", "FLOAT"},
    {"0.1::float8", "FLOAT"},
    {"'.5'", "FLOAT"},
    {"'1.'", "FLOAT"},
    {"'-'", "FLOAT"},
    {"'1_000'", "FLOAT"},
    {"1234.5678", "MONEY"},
    {"-0.00005", "MONEY"},
    {"1e16", "MONEY"},
    {"'abc'", "MONEY"},
    {"'2026-12-12 14:03:00'::timestamp", "DATETIME"},
    {"'2026-12-12 14:03:00.123456'::timestamp", "DATETIME"},
    {"'2026-12-12'::date", "DATE"},
    {"'12/12/2026'", "DATETIME"},
    {"'no date'", "DATETIME"},
    {"'Ñandú'::char(8)", "CHAR(8)"},
    {"'abc'", "VARCHAR(10)"},
    {"''", "VARCHAR(10)"},
    {"'\\x00ff41'::bytea", "VARBINARY(MAX)"},
    {"'2026-12-12'", ""},
    {"42", ""},
    {"NULL::int", "INT"},
};

// Equal values; NaN equals NaN here.
bool Same(const rt::Variant& a, const rt::Variant& b) {
  // Variant equality decides first; the fallback exists because NaN never equals itself, as with
  // 'NaN'::numeric.
  if (a == b) return true;
  // As<double> yields null for a value that is not a double, so two non-double values that differ
  // stay different.
  const double* x = a.As<double>();
  const double* y = b.As<double>();
  return x && y && std::isnan(*x) && std::isnan(*y);
}

TEST(PgRows, StoredCellsReadAsPgValueConvertsThem) {
  const QString conninfo = tf_test::PgConninfo();
  // Skipped rather than failed when no server is configured for the run.
  if (conninfo.isEmpty()) GTEST_SKIP() << "no PostgreSQL server for this run";
  PGconn* cnn = PQconnectdb(conninfo.toUtf8().constData());
  ASSERT_EQ(PQstatus(cnn), CONNECTION_OK) << PQerrorMessage(cnn);
  QString sql = QStringLiteral("SELECT ");
  for (size_t i = 0; i < std::size(kCells); ++i)
    sql += (i ? QStringLiteral(", ") : QString()) + QString::fromUtf8(kCells[i].expression);
  // Two rows: the values, and all of them NULL.
  sql += QStringLiteral(" UNION ALL SELECT ") +
         QStringLiteral("NULL, ").repeated(int(std::size(kCells)) - 1) + QStringLiteral("NULL");
  // One query holds every case, a column each; the second row, from UNION ALL, is NULL in all of
  // them, so each column's NULL handling is checked too.
  PGresult* result = PQexec(cnn, sql.toUtf8().constData());
  ASSERT_EQ(PQresultStatus(result), PGRES_TUPLES_OK) << PQresultErrorMessage(result);

  ado::Snapshot snapshot;
  // Columns are added in kCells order, so snapshot column i holds result column i.
  for (const CellCase& c : kCells)
    snapshot.AddColumn(ado::DescribeDeclaredType(QString::fromUtf8(c.declared)));
  ado::AppendPgRows(result, 0, snapshot);
  snapshot.Finish();
  ASSERT_EQ(snapshot.RowCount(), 2u);
  for (size_t i = 0; i < std::size(kCells); ++i) {
    SCOPED_TRACE(std::string(kCells[i].expression) + " as " + kCells[i].declared);
    const int col = int(i);
    // The reference value is PgValue applied to row 0's raw text and length with the very column
    // description the snapshot uses; a server NULL maps to a null Variant.
    const rt::Variant expected =
        PQgetisnull(result, 0, col)
            ? rt::Variant::Null()
            : ado::PgValue(PQgetvalue(result, 0, col), PQgetlength(result, 0, col),
                           snapshot.Columns()[i]);
    const rt::Variant stored = snapshot.Value(0, i);
    // The type is compared on its own because Same checks values only.
    EXPECT_EQ(stored.Type(), expected.Type());
    EXPECT_TRUE(Same(stored, expected))
        << stored.ToString().toStdString() << " instead of " << expected.ToString().toStdString();
    EXPECT_TRUE(snapshot.Value(1, i).IsNull());
  }
  PQclear(result);
  PQfinish(cnn);
}

}  // namespace
