/*
 * Drives the hooks in ado::faults to check how a connection behaves when its link drops, opens
 * fail or a chosen statement fails. DropConnection(n) fails the next n operations with a single
 * lost-connection entry, FailOpens(n) the next n opens, and FailStatement one statement matching
 * the given text, once. The tests check what each fault does to open transactions, pending
 * recordset edits and the connection state. They also check that the connection works again once
 * the faults are used up or Reset is called.
 */
#include <gtest/gtest.h>

#include "ado/ado_support.h"
#include "platform/ado/connection.h"
#include "platform/ado/provider.h"
#include "platform/runtime/err.h"

namespace {

using ado::Connection;
using adotest::Home;

const char* kSchema = "CREATE TABLE t (k TEXT PRIMARY KEY, v INTEGER);";

// Reads through the connection itself, so it is also an operation a pending fault would fail.
long Count(Connection& c) {
  return c.Execute("SELECT count(*) FROM t")->Fields(0).Value().ToLong();
}

// The single entry of a lost connection.
void ExpectLostConnection(Connection& c, const std::function<void()>& call, const char* what) {
  try {
    call();
    ADD_FAILURE() << what << " did not fail";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.Number(), -2147467259) << what;
    // A lost link is one entry only, without the 3621 notice that statement failures add.
    ASSERT_EQ(c.Errors().Count(), 1) << what;
    EXPECT_EQ(c.Errors().Item(0).NativeError, 11) << what;
    EXPECT_EQ(c.Errors().Item(0).SQLState, "08S01") << what;
  }
}

}  // namespace

TEST(Faults, DroppedConnectionFailsTheNextOperationsOfAnyKind) {
  Home h;
  h.Make("Main", kSchema);
  auto c = h.Open();
  c->Execute("INSERT INTO t VALUES ('a', 1)");
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"Execute", [&] { c->Execute("SELECT * FROM t"); }},
      {"Recordset.Open",
       [&] {
         ado::Recordset rs;
         rs.Open("SELECT * FROM t", c);
       }},
      {"OpenSchema", [&] { c->OpenSchema(ado::adSchemaTables); }},
      {"BeginTrans", [&] { c->BeginTrans(); }},
  };
  // One drop per entry, so each kind fails exactly once and the Count at the end runs on the
  // restored link.
  ado::faults::DropConnection(int(calls.size()));
  for (const auto& [name, call] : calls) ExpectLostConnection(*c, call, name);
  EXPECT_EQ(c->State(), ado::adStateOpen);
  EXPECT_EQ(Count(*c), 1);  // the link is back
}

TEST(Faults, DroppedConnectionLosesTheOpenTransaction) {
  Home h;
  h.Make("Main", kSchema);
  auto c = h.Open();
  // \r separates the statements of a batch; this one leaves a transaction open holding one
  // inserted row.
  c->Execute("BEGIN TRANSACTION \rINSERT INTO t VALUES ('a', 1)\r");
  ado::faults::DropConnection(1);
  ExpectLostConnection(
      *c, [&] { c->Execute("COMMIT TRANSACTION"); }, "COMMIT");
  // The drop ended the transaction and its insert with it.
  EXPECT_FALSE(c->InTransaction());
  EXPECT_EQ(Count(*c), 0);
  EXPECT_THROW(c->Execute("ROLLBACK TRANSACTION"), rt::Error);  // nothing left to roll back
  // The failing ROLLBACK reports the no-transaction number, not a lost link.
  EXPECT_EQ(c->Errors().Item(0).NativeError, ado::kNativeRollbackNoTran);
}

// A lost connection inside a transaction: the server rolled it back, and nothing meant for it
// runs outside it (on the file, where the handle itself survives) until a ROLLBACK ends it.
TEST(Faults, NothingRunsOutsideALostTransactionUntilItIsRolledBack) {
  Home h;
  h.Make("Main", kSchema);
  auto c = h.Open();
  c->Execute("BEGIN TRANSACTION \rINSERT INTO t VALUES ('a', 1)\r");
  // Lost in the middle of the next batch, after its first statement ran.
  ado::faults::FailStatement("'c'", ado::kNativeNetwork);
  ExpectLostConnection(
      *c, [&] { c->Execute("INSERT INTO t VALUES ('b', 2)\rINSERT INTO t VALUES ('c', 3)"); },
      "batch");
  // The connection still counts the transaction as open although the server dropped it, which is
  // what blocks the calls below.
  EXPECT_TRUE(c->TransactionLost());
  EXPECT_TRUE(c->InTransaction());
  ExpectLostConnection(
      *c, [&] { c->Execute("INSERT INTO t VALUES ('d', 4)"); }, "statement after");
  ExpectLostConnection(
      *c,
      [&] {
        ado::Recordset rs;
        rs.Open("SELECT * FROM t", c);
      },
      "read after");
  // ROLLBACK is the call that ends the lost transaction and succeeds; rows 'a' and 'b' both go
  // with it.
  c->Execute("ROLLBACK TRANSACTION");
  EXPECT_FALSE(c->InTransaction());
  EXPECT_EQ(Count(*c), 0);
  // A COMMIT ends it too, as a failure: nothing was committed.
  c->Execute("BEGIN TRANSACTION \rINSERT INTO t VALUES ('e', 5)\r");
  ado::faults::DropConnection(1);
  // This insert fails and loses the transaction; the COMMIT after it fails too but still ends it.
  ExpectLostConnection(
      *c, [&] { c->Execute("INSERT INTO t VALUES ('f', 6)"); }, "drop");
  ExpectLostConnection(
      *c, [&] { c->Execute("COMMIT TRANSACTION"); }, "commit");
  EXPECT_FALSE(c->InTransaction());
  EXPECT_EQ(Count(*c), 0);
  // Once ended, statements run outside any transaction again and are kept.
  c->Execute("INSERT INTO t VALUES ('g', 7)");
  EXPECT_EQ(Count(*c), 1);
}

TEST(Faults, UpdateOfARecordsetIsAnOperation) {
  Home h;
  h.Make("Main", kSchema);
  auto c = h.Open();
  ado::Recordset rs;
  rs.Open("SELECT * FROM t", c, ado::adOpenDynamic, ado::adLockOptimistic);
  rs.AddNew();
  // The new row with key 'a' waits in the recordset until Update writes it.
  rs.Fields("k").Value(rt::Variant("a"));
  ado::faults::DropConnection(1);
  ExpectLostConnection(
      *c, [&] { rs.Update(); }, "Update");
  EXPECT_EQ(rs.EditMode(), ado::adEditAdd);  // still pending: nothing was written
  // The second Update finds the link back and writes the same pending row.
  rs.Update();
  EXPECT_EQ(Count(*c), 1);
}

TEST(Faults, NextOpensFail) {
  Home h;
  h.Make("Main", kSchema);
  // Set before any connection exists; it is opens, not operations, that fail here.
  ado::faults::FailOpens(2);
  Connection c;
  for (int i = 0; i < 2; ++i) {
    EXPECT_THROW(c.Open(Home::kText + "Main;"), rt::Error);
    ASSERT_EQ(c.Errors().Count(), 1);
    EXPECT_EQ(c.Errors().Item(0).NativeError, ado::kNativeServerNotFound);
    // A failed open leaves the connection closed and usable for the next Open.
    EXPECT_EQ(c.State(), ado::adStateClosed);
  }
  c.Open(Home::kText + "Main;");
  EXPECT_EQ(c.State(), ado::adStateOpen);
}

// A statement made to fail inside a transaction batch: the batch stops, the caller rolls the
// whole batch back, and the fault is used up.
TEST(Faults, MatchingStatementFailsWithTheGivenNativeError) {
  Home h;
  h.Make("Main", kSchema);
  auto c = h.Open();
  ado::faults::FailStatement("'b'", ado::kNativeTruncated);
  const QString batch =
      "BEGIN TRANSACTION \r\r\rINSERT INTO t VALUES ('a', 1)\rINSERT INTO t VALUES ('b', 2)\r";
  try {
    c->Execute(batch);
    ADD_FAILURE() << "no failure";
  } catch (const rt::Error& e) {
    // kNativeTruncated shows up as native 8152 and kErrTruncated, followed by the 3621 notice like
    // other statement failures.
    EXPECT_EQ(e.Number(), ado::kErrTruncated);
    ASSERT_EQ(c->Errors().Count(), 2);
    EXPECT_EQ(c->Errors().Item(0).NativeError, 8152);
    EXPECT_EQ(c->Errors().Item(1).NativeError, 3621);
  }
  // The failure leaves the transaction open, so the 'a' row goes only with this explicit rollback.
  c->Execute("ROLLBACK TRANSACTION");
  EXPECT_EQ(Count(*c), 0);
  // The same batch now runs through because the fault fired once and is gone.
  c->Execute(batch);
  c->Execute("COMMIT TRANSACTION");
  EXPECT_EQ(Count(*c), 2);
}

TEST(Faults, ResetRemovesEveryFault) {
  Home h;
  h.Make("Main", kSchema);
  auto c = h.Open();
  ado::faults::DropConnection(5);
  ado::faults::FailOpens(5);
  ado::faults::FailStatement("SELECT", 547, -1);
  // Afterwards neither the drops, the failed opens nor the SELECT fault apply, so the Count and
  // the second Open below succeed.
  ado::faults::Reset();
  EXPECT_EQ(Count(*c), 0);
  Connection other;
  other.Open(Home::kText + "Main;");
}
