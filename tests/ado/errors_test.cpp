/*
 * Checks how the ADO layer reports SQLite failures through a connection's Errors collection and
 * the raised rt::Error. It covers the native number, ADO number, SQLState and text each failure
 * gets, the trailing 3621 entry, the syntax error for over-deep nesting, and the emptying of the
 * collection when a provider call starts. Each test builds a database from kSchema in a Home,
 * opens a connection and reads the collection right after the failing call, before another call
 * can empty it.
 */
#include <gtest/gtest.h>

#include "ado/ado_support.h"
#include "platform/ado/connection.h"
#include "platform/runtime/err.h"

namespace {

using ado::Connection;
using adotest::Home;

// One department and one position row, enough for each case below to break a different rule of
// pos.
const char* kSchema =
    "CREATE TABLE dep (id TEXT PRIMARY KEY);"
    "CREATE TABLE pos (id INTEGER PRIMARY KEY, dep TEXT NOT NULL REFERENCES dep(id),"
    "  code TEXT UNIQUE, qty INTEGER CHECK (qty >= 0));"
    "INSERT INTO dep VALUES ('D1');"
    "INSERT INTO pos VALUES (1, 'D1', 'P1', 5);";

}  // namespace

// Each SQLite failure reaches the caller as the server's native number, with the ADO number
// and SQLState of that number, the raised error carrying the first entry's text, and the 3621
// notice after it.
TEST(Errors, SqliteFailuresMapToServerNativeNumbers) {
  // Expected values for one failing statement. In order, the rows repeat id 1, repeat code 'P1',
  // name a dep with no row, break the qty check, leave the NOT NULL dep empty, then hit a missing
  // table, a missing column and a cut-off WHERE.
  struct Case {
    const char* sql;
    long native;
    long number;
    const char* sqlState;
  } cases[] = {
      {"INSERT INTO pos VALUES (1, 'D1', 'P9', 1)", 2627, -2147217873, "23000"},
      {"INSERT INTO pos VALUES (2, 'D1', 'P1', 1)", 2627, -2147217873, "23000"},
      {"INSERT INTO pos VALUES (2, 'NOPE', 'P2', 1)", 547, -2147217873, "23000"},
      {"UPDATE pos SET qty = -1", 547, -2147217873, "23000"},
      {"INSERT INTO pos (id, code) VALUES (3, 'P3')", 515, -2147217873, "23000"},
      {"SELECT * FROM missing_table", 208, -2147217865, "42S02"},
      {"SELECT missing_column FROM pos", 207, -2147217900, "42S22"},
      {"SELECT * FROM pos WHERE", 102, -2147217900, "42000"},
  };
  Home h;
  h.Make("Main", kSchema);
  auto c = h.Open();
  for (const auto& k : cases) {
    try {
      c->Execute(k.sql);
      ADD_FAILURE() << "no error for " << k.sql;
      // The checks after the catch only make sense for a raised error, so a statement that ran is
      // reported and skipped.
      continue;
    } catch (const rt::Error& e) {
      // ASSERT ends the test at the first wrong count, so Item(1) below is never read past the
      // end.
      ASSERT_EQ(c->Errors().Count(), 2) << k.sql;
      const ado::Error& first = c->Errors().Item(0);
      EXPECT_EQ(first.NativeError, k.native) << k.sql;
      EXPECT_EQ(first.Number, k.number) << k.sql;
      EXPECT_EQ(first.SQLState, k.sqlState) << k.sql;
      EXPECT_EQ(first.Source, "SQLOLEDB");
      // The raised error repeats the first entry, not the 3621 notice that follows it.
      EXPECT_EQ(e.Number(), first.Number);
      EXPECT_EQ(e.Description(), first.Description);
      EXPECT_EQ(c->Errors().Item(1).NativeError, 3621);
      EXPECT_EQ(c->Errors().Item(1).Description, "The statement has been terminated.");
    }
  }
  // Only the seed row is left, so none of the failing statements wrote anything.
  EXPECT_EQ(c->Execute("SELECT count(*) FROM pos")->Fields(0).Value().ToLong(), 1);
}

// Parentheses nested past the translator's limit are a syntax error that says so, whether or not
// the statement needs rewriting; text nested as deep as SQLite itself takes still runs.
TEST(Errors, StatementsNestedTooDeeplyAreASyntaxError) {
  Home h;
  h.Make("Main", kSchema);
  auto c = h.Open();
  // Wraps inner in depth parentheses on each side; depth 2 and "1" gives "((1))".
  const auto nested = [](int depth, const QString& inner) {
    return QString(depth, u'(') + inner + QString(depth, u')');
  };
  // 'a' + 'b' only yields "ab" once rewritten for SQLite, while "1" runs as given, so both paths
  // meet the depth limit.
  for (const QString& inner : {QStringLiteral("'a' + 'b'"), QStringLiteral("1")}) {
    SCOPED_TRACE(inner.toStdString());
    EXPECT_EQ(c->Execute("SELECT " + nested(50, inner))->Fields(0).Value().ToString(),
              inner == "1" ? "1" : "ab");
    try {
      // The failure carries a single entry, with no 3621 notice.
      c->Execute("SELECT " + nested(100000, inner) + " FROM pos");
      ADD_FAILURE() << "no error";
    } catch (const rt::Error& e) {
      ASSERT_EQ(c->Errors().Count(), 1);
      EXPECT_EQ(c->Errors().Item(0).NativeError, ado::kNativeSyntax);
      EXPECT_EQ(e.Number(), ado::kErrCommand);
      EXPECT_TRUE(e.Description().contains("nested too deeply")) << e.Description();
    }
  }
}

TEST(Errors, InvalidObjectNamesTheObject) {
  Home h;
  h.Make("Main", kSchema);
  auto c = h.Open();
  EXPECT_THROW(c->Execute("SELECT * FROM V_MV_NADA"), rt::Error);
  // The name appears in the text exactly as written in the statement.
  EXPECT_EQ(c->Errors().Item(0).Description, "Invalid object name 'V_MV_NADA'.");
}

// The collection holds the errors of the last provider call only.
TEST(Errors, ClearedAtTheStartOfEveryProviderCall) {
  Home h;
  h.Make("Main", kSchema);
  auto c = h.Open();
  // Inserting the existing 'D1' again fails with two entries, so each call below starts from a
  // non-empty collection.
  auto fail = [&] {
    EXPECT_THROW(c->Execute("INSERT INTO dep VALUES ('D1')"), rt::Error);
    EXPECT_EQ(c->Errors().Count(), 2);
  };
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"Execute", [&] { c->Execute("SELECT 1"); }},
      {"Recordset.Open",
       [&] {
         ado::Recordset rs;
         rs.Open("SELECT * FROM dep", c);
       }},
      {"OpenSchema", [&] { c->OpenSchema(ado::adSchemaTables); }},
      {"BeginTrans",
       [&] {
         c->BeginTrans();
         c->RollbackTrans();
       }},
      {"DefaultDatabase", [&] { c->DefaultDatabase("Main"); }},
      {"Errors.Clear", [&] { c->Errors().Clear(); }},
  };
  for (const auto& [name, call] : calls) {
    fail();
    call();
    // Each call raises nothing, yet must leave zero entries, which shows the emptying happens on
    // success too.
    EXPECT_EQ(c->Errors().Count(), 0) << name;
  }
  // A later failure does not keep entries of an earlier one.
  fail();
  EXPECT_THROW(c->Execute("SELECT * FROM nada"), rt::Error);
  // Two entries, not four, and the first is the missing-table number.
  ASSERT_EQ(c->Errors().Count(), 2);
  EXPECT_EQ(c->Errors().Item(0).NativeError, 208);
}

TEST(Errors, ItemOutOfRangeRaises3265) {
  // A bare collection with no connection; with one entry, -1 and 1 both lie outside 0..Count-1.
  ado::Errors errors;
  errors.Add(ado::MakeProviderError(ado::kNativeDuplicateKey));
  EXPECT_EQ(errors.Item(0).NativeError, 2627);
  for (long i : {-1L, 1L}) {
    try {
      errors.Item(i);
      ADD_FAILURE() << i;
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.Number(), 3265);
    }
  }
}
