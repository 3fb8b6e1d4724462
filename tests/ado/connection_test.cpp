/*
 * Tests ado::Connection against SQLite database files laid out by adotest::Home under a temporary
 * data root. They cover parsing of connection strings and the choice of provider, open and close
 * states, single statements and CR- or semicolon-separated batches, transactions begun by text or
 * by BeginTrans, locking between connections and between processes, switching the default
 * database, and schema listings. Every test that touches files builds its own Home, so databases
 * and armed faults do not carry over between tests. OtraEstacion forks a second process that holds
 * an exclusive SQLite lock, so tests can see what another workstation's write does to an open or a
 * read.
 */
#include "platform/ado/connection.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFileInfo>

#include "ado/ado_support.h"
#include "platform/runtime/err.h"

namespace {

using ado::Connection;
using adotest::Home;
using adotest::RaisedNumber;

// Runs `sql` and reads the first field of the row the recordset starts on as a long; callers only
// pass statements that return a row. Text such as '30' comes back as 30, which the
// default-database test relies on.
long Scalar(Connection& c, const QString& sql) {
  auto rs = c.Execute(sql);
  return rs->Fields(0).Value().ToLong();
}

// One table with a text primary key and a view over it, so schema listings see both kinds of
// object and a repeated key makes an insert fail.
const char* kSchema =
    "CREATE TABLE t (k TEXT PRIMARY KEY, v INTEGER);"
    "CREATE VIEW vt AS SELECT k FROM t;";

// Another workstation: a second process that takes the database's exclusive lock (readers wait
// too) and keeps it for `holdMs`, or until it is let go.
class OtraEstacion {
 public:
  // The constructor blocks until the child reports whether it got the lock, so a test that checks
  // Locked() knows the lock is in place before it opens. `locked` carries that one byte from child
  // to parent, and closing the parent's end of `release` ends the child's wait early. If either
  // pipe cannot be made, no child is forked and Locked() stays false.
  OtraEstacion(const QString& path, int holdMs) {
    int locked[2], release[2];
    if (pipe(locked) != 0 || pipe(release) != 0) return;
    const QByteArray file = path.toUtf8();
    pid_ = fork();
    // In the child, only the write end of `locked` and the read end of `release` are kept. BEGIN
    // EXCLUSIVE takes the lock at once and, outside write-ahead logging, keeps readers out too;
    // the byte sent is 1 only when both the open and the BEGIN succeeded.
    if (pid_ == 0) {
      close(locked[0]);
      close(release[1]);
      sqlite3* db = nullptr;
      const bool held =
          sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
          sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
      const char ok = held ? 1 : 0;
      (void)!write(locked[1], &ok, 1);
      // Waits until the parent closes its end of `release`, which wakes poll, or until `holdMs`
      // milliseconds pass, whichever comes first. The COMMIT after it releases the lock.
      pollfd p{release[0], POLLIN, 0};
      poll(&p, 1, holdMs);
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      sqlite3_close(db);
      // _exit leaves without running atexit handlers or flushing the stdio buffers copied from the
      // parent, so nothing of the test process runs or prints twice.
      _exit(0);
    }
    // Closing locked[1] here makes the read below return 0 instead of blocking if the child exits
    // without writing; release[1] is kept as release_.
    close(locked[1]);
    close(release[0]);
    release_ = release[1];
    char ok = 0;
    // True only when fork succeeded and the child sent 1; when fork fails, pid_ is not positive
    // and no read is attempted.
    locked_ = pid_ > 0 && read(locked[0], &ok, 1) == 1 && ok == 1;
    close(locked[0]);
  }
  // Closing release_ before waitpid wakes the child at once; in the other order the destructor
  // would wait out the whole `holdMs`.
  ~OtraEstacion() {
    if (release_ >= 0) close(release_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  bool Locked() const { return locked_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool locked_ = false;
};

}  // namespace

// Keys come back upper-cased, with blanks around keys and values trimmed. Empty segments between
// ';' are skipped, a value in double quotes keeps its ';' and '=', and an empty string gives an
// empty map. In the first case, 'Database =' with a blank before '=' still yields the key
// DATABASE.
TEST(ConnectionString, KeysIgnoreCaseAndBlanks) {
  struct Case {
    const char* text;
    std::map<QString, QString> expected;
  } cases[] = {
      {"PROVIDER=SQLOLEDB;Server=srv01;Database =Main;UId=sa;Pwd=secret;",
       {{"PROVIDER", "SQLOLEDB"},
        {"SERVER", "srv01"},
        {"DATABASE", "Main"},
        {"UID", "sa"},
        {"PWD", "secret"}}},
      {" provider = SQLOLEDB.1 ;  database=  Stock ;;",
       {{"PROVIDER", "SQLOLEDB.1"}, {"DATABASE", "Stock"}}},
      {"Provider=SQLOLEDB;Pwd=\"a;b=c\";UId=u",
       {{"PROVIDER", "SQLOLEDB"}, {"PWD", "a;b=c"}, {"UID", "u"}}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ado::ParseConnectionString(c.text), c.expected) << c.text;
}

// Any SQLOLEDB provider, in any case and with a version suffix such as '.1', maps to SqlServer.
// Any other provider, or a DSN string with no PROVIDER key, maps to Unavailable.
TEST(ConnectionString, OnlySqlOledbIsAvailable) {
  struct Case {
    const char* text;
    ado::ProviderKind kind;
  } cases[] = {
      {"PROVIDER=SQLOLEDB;Server=s;Database =d;", ado::ProviderKind::SqlServer},
      {"provider=sqloledb.1;Database=d", ado::ProviderKind::SqlServer},
      {"Provider=OraOLEDB.Oracle.1;Data Source=x;User Id=u;Password=p;",
       ado::ProviderKind::Unavailable},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=c:\\x.mdb", ado::ProviderKind::Unavailable},
      {"DSN=stock; UID=u; PWD=p", ado::ProviderKind::Unavailable},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ado::ProviderOf(ado::ParseConnectionString(c.text)), c.kind) << c.text;
}

// The file is made as 'Main' under folder SRV, yet 'srv' and 'MAIN' find it. The text is kept as
// given, DefaultDatabase reports the name as written rather than as stored, and the extra user and
// password arguments raise nothing.
TEST(Connection, OpensTheDatabaseFileIgnoringCase) {
  Home h;
  h.Make("Main", kSchema);
  Connection c;
  const QString text = "PROVIDER=SQLOLEDB;Server=srv;Database =MAIN;UId=sa;Pwd=x;";
  c.Open(text, "other", "pwd");
  EXPECT_EQ(c.State(), ado::adStateOpen);
  EXPECT_EQ(c.ConnectionString(), text);
  EXPECT_EQ(c.DefaultDatabase(), "MAIN");
  EXPECT_EQ(c.Errors().Count(), 0);
}

// A second Open, a Close while closed and an Execute while closed each raise their own number. The
// connection string can be set only while closed, and the Open that follows with no argument uses
// the string set last.
TEST(Connection, OpenAndCloseStates) {
  Home h;
  h.Make("Main", kSchema);
  auto c = h.Open();
  EXPECT_EQ(RaisedNumber([&] { c->Open(); }), ado::kAdoObjectOpen);
  EXPECT_EQ(c->State(), ado::adStateOpen);  // the failed second Open leaves it usable
  c->Close();
  EXPECT_EQ(c->State(), ado::adStateClosed);
  EXPECT_EQ(RaisedNumber([&] { c->Close(); }), ado::kAdoObjectClosed);
  EXPECT_EQ(RaisedNumber([&] { c->Execute("SELECT 1"); }), ado::kAdoConnectionInvalid);
  EXPECT_EQ(RaisedNumber([&] { c->ConnectionString("x"); }), 0);
  c->ConnectionString("PROVIDER=SQLOLEDB;Server=SRV;Database =Main;");
  c->Open();  // the string set while closed
  EXPECT_EQ(Scalar(*c, "SELECT 7"), 7);
  EXPECT_EQ(RaisedNumber([&] { c->ConnectionString("x"); }), ado::kAdoObjectOpen);
}

// None of these texts reaches the existing database: an unknown name, an unknown server, a name or
// a server that climbs out with '..', and no database key at all. Each must raise kErrUnspecified
// with exactly one Error that carries the cannot-open native number and SQLSTATE 42000. The
// connection must stay closed.
TEST(Connection, MissingDatabaseFailsWithoutCreatingIt) {
  Home h;
  h.Make("Main", kSchema);
  for (const char* text :
       {"PROVIDER=SQLOLEDB;Server=SRV;Database =Nope;",
        "PROVIDER=SQLOLEDB;Server=OTHER;Database =Main;",
        "PROVIDER=SQLOLEDB;Server=SRV;Database =../SRV/Main;",
        "PROVIDER=SQLOLEDB;Server=..;Database =Main;", "PROVIDER=SQLOLEDB;Server=SRV;"}) {
    Connection c;
    try {
      c.Open(text);
      ADD_FAILURE() << "opened " << text;
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.Number(), ado::kErrUnspecified) << text;
      ASSERT_EQ(c.Errors().Count(), 1) << text;
      EXPECT_EQ(c.Errors().Item(0).NativeError, ado::kNativeCannotOpenDatabase);
      EXPECT_EQ(c.Errors().Item(0).SQLState, "42000");
      EXPECT_EQ(e.Description(), c.Errors().Item(0).Description);
    }
    EXPECT_EQ(c.State(), ado::adStateClosed);
  }
  // Opening 'Nope' must not have left an empty database file behind.
  EXPECT_FALSE(QFileInfo::exists(h.home.file("datos/SRV/Nope.db")));
}

// A file another workstation is writing waits for its lock within the command time-out, as every
// other call does; a lock held longer is a lock time-out (1222), not a missing database. Once
// the file is switched to write-ahead logging, a write no longer holds an open up at all.
TEST(Connection, OpenWaitsForAnotherWorkstationsLock) {
  // The three blocks run in order on one file. In the first two, the other process's lock holds
  // the open up. The open that succeeds in the second block switches the file to write-ahead
  // logging, which is why the third block opens and reads at once with the same 1 second time-out
  // as the first.
  Home h;
  h.Make("Main", kSchema);
  const QString path = *ado::FindDatabaseFile("SRV", "Main");
  {
    // Held for up to 30 seconds, far beyond the 1 second command time-out, and let go when `otra`
    // leaves scope at the end of the block.
    OtraEstacion otra(path, 30000);  // let go only when this part is done
    ASSERT_TRUE(otra.Locked());
    Connection c;
    c.CommandTimeout(1);
    EXPECT_EQ(RaisedNumber([&] { c.Open(Home::kText + "Main;"); }), ado::kErrUnspecified);
    ASSERT_EQ(c.Errors().Count(), 1);
    EXPECT_EQ(c.Errors().Item(0).NativeError, ado::kNativeBusy);
    EXPECT_EQ(c.State(), ado::adStateClosed);
    // Switching an open connection to the locked file fails the same way.
    h.Make("Otra", kSchema);
    auto abierta = h.Open("Otra");
    abierta->CommandTimeout(1);
    EXPECT_EQ(RaisedNumber([&] { abierta->DefaultDatabase("Main"); }), ado::kErrUnspecified);
    EXPECT_EQ(abierta->Errors().Item(0).NativeError, ado::kNativeBusy);
    // The failed switch leaves the connection on its previous database.
    EXPECT_EQ(abierta->DefaultDatabase(), "Otra");
  }
  {
    // Held for 400 ms, well inside the 30 second time-out, so the open waits and then succeeds.
    // The table is still empty because the other process's transaction wrote nothing.
    OtraEstacion otra(path, 400);  // lets go while the open waits
    ASSERT_TRUE(otra.Locked());
    Connection c;
    c.CommandTimeout(30);
    c.Open(Home::kText + "Main;");
    EXPECT_EQ(c.State(), ado::adStateOpen);
    EXPECT_EQ(Scalar(c, "SELECT count(*) FROM t"), 0);
  }
  {
    OtraEstacion otra(path, 30000);
    ASSERT_TRUE(otra.Locked());
    Connection c;
    c.CommandTimeout(1);
    c.Open(Home::kText + "Main;");
    EXPECT_EQ(Scalar(c, "SELECT count(*) FROM t"), 0);
  }
}

// Unlike a missing database, an unavailable provider raises kAdoProviderNotFound directly and adds
// nothing to Errors.
TEST(Connection, OtherProvidersAreNotAvailable) {
  Home h;
  for (const char* text : {"Provider=OraOLEDB.Oracle.1;Data Source=x;User Id=u;Password=p;",
                           "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=c:\\datos\\x.mdb",
                           "DSN=stock; UID=u; PWD=p"}) {
    Connection c;
    try {
      c.Open(text);
      ADD_FAILURE() << "opened " << text;
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.Number(), ado::kAdoProviderNotFound);
      EXPECT_EQ(e.Description(), "provider not available on this system");
    }
    EXPECT_EQ(c.Errors().Count(), 0);
    EXPECT_EQ(c.State(), ado::adStateClosed);
  }
}

// n adds up the rows each statement of the batch affected: 1 + 1 for the inserts and 2 for the
// update, 4 in all. A batch with no rows to return gives a closed recordset, while a SELECT that
// matches nothing still gives an open one at BOF and EOF. After the update 'a' holds 1 + 10 = 11,
// and field 'V' finds column v regardless of case.
TEST(Connection, ExecuteReturnsRowsOrAClosedRecordset) {
  Home h;
  h.Make("Main", kSchema);
  auto c = h.Open();
  long n = -1;
  auto rs = c->Execute(
      "INSERT INTO t VALUES ('a', 1);INSERT INTO t VALUES ('b', 2);"
      "UPDATE t SET v = v + 10",
      &n);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(rs->State(), ado::adStateClosed);
  rs = c->Execute("SELECT k, v FROM t WHERE v > 100", &n);
  EXPECT_EQ(rs->State(), ado::adStateOpen);
  EXPECT_TRUE(rs->BOF() && rs->EOF_());
  rs = c->Execute("SELECT k, v FROM t ORDER BY k");
  EXPECT_EQ(rs->RecordCount(), 2);
  EXPECT_EQ(rs->Fields("V").Value().ToLong(), 11);
}

// A NUL character typed into a value is one more character of its literal: the statement is
// not cut there, and the value round-trips.
TEST(Connection, NulInALiteralIsACharacterOfTheValue) {
  // A value that differs only in case and trailing blanks still matches, as SQL Server compares
  // text. A literal that ends at the NUL matches nothing, which shows the NUL does not end the
  // literal. In the last case the doubled apostrophes keep the rest inside one literal, so the OR
  // never becomes part of the condition.
  Home h;
  h.Make("Main", kSchema);
  auto c = h.Open();
  const QString nul(QChar(0));
  c->Execute("INSERT INTO t VALUES ('a" + nul + "b', 1)");
  c->Execute("INSERT INTO t VALUES (N'" + nul + "', 2)");
  c->Execute("INSERT INTO t VALUES ('a', 3)");
  struct Caso {
    QString where;
    long count;
  };
  for (const Caso& k : {Caso{"k = 'a" + nul + "b'", 1}, Caso{"k = 'A" + nul + "B  '", 1},
                        Caso{"LTRIM(k) = N'a" + nul + "b'", 1}, Caso{"k = '" + nul + "'", 1},
                        Caso{"k = 'a" + nul + "'", 0}, Caso{"k LIKE 'a" + nul + "%'", 1},
                        Caso{"k = 'x" + nul + "'' OR ''1''=''1'", 0}}) {
    SCOPED_TRACE(k.where.toStdString());
    EXPECT_EQ(Scalar(*c, "SELECT count(*) FROM t WHERE " + k.where), k.count);
  }
  auto rs = c->Execute("SELECT k FROM t WHERE v = 1");
  EXPECT_EQ(rs->Fields(0).Value().ToString(), "a" + nul + "b");
  // Outside a literal a NUL would silently end the statement: it is refused.
  EXPECT_EQ(RaisedNumber([&] { c->Execute("DELETE FROM t " + nul + "WHERE v = 3"); }),
            ado::kErrCommand);
  EXPECT_EQ(c->Errors().Item(0).NativeError, ado::kNativeSyntax);
  // All three rows remain, so the refused DELETE, which without its WHERE would have emptied the
  // table, removed nothing.
  EXPECT_EQ(Scalar(*c, "SELECT count(*) FROM t"), 3);
}

// The batch of the transaction executor: BEGIN and the statements separated by CR only, the
// COMMIT or ROLLBACK in a later call.
TEST(Connection, TransactionOpenedByTextSpansExecuteCalls) {
  // Runs once ending in COMMIT and once in ROLLBACK, each on a fresh Home, so the second run
  // starts from an empty table.
  for (const char* end : {"COMMIT TRANSACTION", "ROLLBACK TRANSACTION"}) {
    Home h;
    h.Make("Main", kSchema);
    auto c = h.Open();
    auto other = h.Open();
    // The repeated CRs after BEGIN add no statements, and the transaction begun in the text stays
    // open after Execute returns.
    c->Execute(
        "BEGIN TRANSACTION \r\r\rINSERT INTO t (k, v) VALUES ('a', 1)\r"
        "INSERT INTO t (k, v) VALUES ('b', 2)\r");
    EXPECT_TRUE(c->InTransaction());
    EXPECT_EQ(Scalar(*c, "SELECT count(*) FROM t"), 2);
    EXPECT_EQ(Scalar(*other, "SELECT count(*) FROM t"), 0);  // not committed yet
    c->Execute(end);
    EXPECT_FALSE(c->InTransaction());
    const bool committed = QString(end).startsWith("COMMIT");
    // Only COMMIT makes the two rows visible to the other connection.
    EXPECT_EQ(Scalar(*other, "SELECT count(*) FROM t"), committed ? 2 : 0) << end;
  }
}

TEST(Connection, FailedBatchRollsBackWhole) {
  Home h;
  h.Make("Main", kSchema);
  auto c = h.Open();
  // The duplicate 'dup' makes the batch's second insert fail. The ROLLBACK then also undoes 'x',
  // leaving only the row inserted before the batch, so the count is 1.
  c->Execute("INSERT INTO t VALUES ('dup', 0)");
  EXPECT_NE(RaisedNumber([&] {
              c->Execute(
                  "BEGIN TRANSACTION \rINSERT INTO t VALUES ('x', 1)\r"
                  "INSERT INTO t VALUES ('dup', 2)\rINSERT INTO t VALUES ('y', 3)\r");
            }),
            0);
  EXPECT_TRUE(c->InTransaction());  // left open for the caller's ROLLBACK
  c->Execute("ROLLBACK TRANSACTION");
  EXPECT_EQ(Scalar(*c, "SELECT count(*) FROM t"), 1);
}

// Text transactions nest as the server counts them: each BEGIN raises the count, each COMMIT
// lowers it, and only the COMMIT that brings it to 0 ends the transaction. A COMMIT or ROLLBACK
// with none open raises kErrCommand with its own native number.
TEST(Connection, TransactionNestingAndMismatchAsTheServerCountsThem) {
  Home h;
  h.Make("Main", kSchema);
  auto c = h.Open();
  c->Execute("BEGIN TRANSACTION");
  c->Execute("BEGIN TRAN");
  c->Execute("INSERT INTO t VALUES ('a', 1)");
  c->Execute("COMMIT TRAN");
  EXPECT_TRUE(c->InTransaction());  // the inner COMMIT only lowers the count
  c->Execute("COMMIT TRANSACTION");
  EXPECT_FALSE(c->InTransaction());

  for (auto [text, native] : {std::pair{"COMMIT TRANSACTION", ado::kNativeCommitNoTran},
                              std::pair{"ROLLBACK TRANSACTION", ado::kNativeRollbackNoTran}}) {
    const char* statement = text;  // a lambda takes a variable, not a structured binding
    EXPECT_EQ(RaisedNumber([&] { c->Execute(statement); }), ado::kErrCommand);
    ASSERT_GE(c->Errors().Count(), 1);
    EXPECT_EQ(c->Errors().Item(0).NativeError, native);
  }

  // BeginTrans returns the nesting level it reached, 1 here because no transaction is open. A
  // CommitTrans with none open raises.
  EXPECT_EQ(c->BeginTrans(), 1);
  c->Execute("INSERT INTO t VALUES ('b', 2)");
  c->RollbackTrans();
  EXPECT_EQ(Scalar(*c, "SELECT count(*) FROM t"), 1);
  c->BeginTrans();
  c->Execute("INSERT INTO t VALUES ('c', 3)");
  c->CommitTrans();
  EXPECT_EQ(Scalar(*c, "SELECT count(*) FROM t"), 2);
  EXPECT_NE(RaisedNumber([&] { c->CommitTrans(); }), 0);
}

TEST(Connection, BeginTransactionTakesTheWriteLockAtOnce) {
  Home h;
  h.Make("Main", kSchema);
  auto a = h.Open();
  auto b = h.Open();
  // b has a 1 second time-out, so its write fails quickly with a busy native error while a holds
  // the write lock taken by BEGIN, even though a has written nothing yet.
  b->CommandTimeout(1);
  a->Execute("BEGIN TRANSACTION");
  // A deferred BEGIN would let this write through until A's first write.
  EXPECT_EQ(RaisedNumber([&] { b->Execute("INSERT INTO t VALUES ('b', 1)"); }),
            ado::kErrUnspecified);
  ASSERT_GE(b->Errors().Count(), 1);
  EXPECT_EQ(b->Errors().Item(0).NativeError, ado::kNativeBusy);
  a->Execute("COMMIT TRANSACTION");
  // After a's COMMIT the lock is free, so b can begin at once.
  b->Execute("BEGIN TRANSACTION");  // free again
  b->Execute("ROLLBACK TRANSACTION");
}

// The file is switched to write-ahead logging when opened: a workstation reads the last
// committed rows while another holds the write lock in the middle of its save.
TEST(Connection, ReadersAreNotBlockedByAWriter) {
  Home h;
  h.Make("Main", kSchema);
  auto a = h.Open();
  auto b = h.Open();
  b->CommandTimeout(1);
  EXPECT_EQ(a->Execute("PRAGMA journal_mode")->Fields(0).Value().ToString(), "wal");
  a->Execute("INSERT INTO t VALUES ('a', 1)");
  a->Execute("BEGIN TRANSACTION");
  a->Execute("INSERT INTO t VALUES ('b', 2)");
  a->Execute("UPDATE t SET v = 9");
  // b still sees the committed state, one row with v = 1, so the sum is 1. After the commit both
  // rows hold 9, and 9 + 9 = 18.
  EXPECT_EQ(Scalar(*b, "SELECT sum(v) FROM t"), 1);
  // Another workstation opening now waits for nothing either.
  auto c = h.Open();
  EXPECT_EQ(Scalar(*c, "SELECT count(*) FROM t"), 1);
  a->Execute("COMMIT TRANSACTION");
  EXPECT_EQ(Scalar(*b, "SELECT sum(v) FROM t"), 18);
}

// A batch of several statements tells how far it has got before each one.
TEST(Connection, ABatchReportsItsProgress) {
  Home h;
  h.Make("Main", kSchema);
  auto c = h.Open();
  std::vector<std::pair<size_t, size_t>> vistos;
  // The callback is set through a free ado function, not on the connection, and is cleared again
  // before the test ends. It receives the statements done and the total before each statement: 0,
  // 1 and 2 of 3 here.
  ado::SetBatchProgress([&](size_t hechas, size_t total) { vistos.emplace_back(hechas, total); });
  c->Execute("INSERT INTO t VALUES ('a', 1)\rINSERT INTO t VALUES ('b', 2)\rUPDATE t SET v = 3");
  c->Execute("SELECT count(*) FROM t");  // one statement: nothing to tell
  // With the callback cleared, the two-statement batch below reports nothing, so vistos holds only
  // the first batch's three calls.
  ado::SetBatchProgress({});
  c->Execute("INSERT INTO t VALUES ('c', 1); INSERT INTO t VALUES ('d', 2)");
  EXPECT_EQ(vistos, (std::vector<std::pair<size_t, size_t>>{{0, 3}, {1, 3}, {2, 3}}));
}

TEST(Connection, PropertiesValidateAndKeepValues) {
  Home h;
  h.Make("Main", kSchema);
  auto c = h.Open();
  c->CursorLocation(ado::adUseClient);
  c->CommandTimeout(90);
  c->IsolationLevel(ado::adXactReadUncommitted);
  EXPECT_EQ(c->CursorLocation(), ado::adUseClient);
  EXPECT_EQ(c->CommandTimeout(), 90);
  EXPECT_EQ(c->IsolationLevel(), ado::adXactReadUncommitted);
  // A negative time-out and a cursor location outside the known values both raise
  // kAdoInvalidArgument.
  EXPECT_EQ(RaisedNumber([&] { c->CommandTimeout(-1); }), ado::kAdoInvalidArgument);
  EXPECT_EQ(RaisedNumber([&] { c->CursorLocation(7); }), ado::kAdoInvalidArgument);
}

TEST(Connection, DefaultDatabaseSwitchesFilesOfTheSameServer) {
  Home h;
  h.Make("Main", kSchema);
  h.Make("VE_Stats",
         "CREATE TABLE TA_CONFIGURACION (CLAVE TEXT, VALOR TEXT);"
         "INSERT INTO TA_CONFIGURACION VALUES ('TimeOut', '30');");
  auto c = h.Open();
  c->DefaultDatabase("main");  // the same database: nothing happens
  c->DefaultDatabase("ve_stats");
  EXPECT_EQ(c->DefaultDatabase(), "ve_stats");
  // The value '30' is stored as text, and Scalar's ToLong reads it as 30.
  EXPECT_EQ(Scalar(*c, "SELECT VALOR FROM TA_CONFIGURACION"), 30);

  // A name with no file raises, keeps the previous database and leaves its table readable.
  EXPECT_EQ(RaisedNumber([&] { c->DefaultDatabase("Missing"); }), ado::kErrUnspecified);
  EXPECT_EQ(c->Errors().Item(0).NativeError, ado::kNativeCannotOpenDatabase);
  EXPECT_EQ(c->DefaultDatabase(), "ve_stats");  // still on the previous one
  EXPECT_EQ(Scalar(*c, "SELECT count(*) FROM TA_CONFIGURACION"), 1);
}

// Schema rows come in name order, so the view SS_V_TA_DEPOSITO sorts before TA_USUARIOS. The
// restriction list holds catalog, schema, table name and type, and the table name matches
// regardless of case. Columns come in declaration order: NVARCHAR(30) reports adVarWChar with
// length 30, NOT NULL reports IS_NULLABLE false, and NUMERIC(18,4) reports adNumeric with scale 4.
TEST(Connection, OpenSchemaListsTablesAndColumns) {
  Home h;
  h.Make("Main",
         "CREATE TABLE TA_USUARIOS (Nombre NVARCHAR(30) NOT NULL, Administrador "
         "INTEGER DEFAULT 0, Saldo NUMERIC(18,4));"
         "CREATE VIEW SS_V_TA_DEPOSITO AS SELECT Nombre FROM TA_USUARIOS;");
  auto c = h.Open();
  auto rs = c->OpenSchema(ado::adSchemaTables);
  ASSERT_EQ(rs->RecordCount(), 2);
  EXPECT_EQ(rs->Fields("TABLE_NAME").Value().ToString(), "SS_V_TA_DEPOSITO");
  EXPECT_EQ(rs->Fields("TABLE_TYPE").Value().ToString(), "VIEW");
  rs->MoveNext();
  EXPECT_EQ(rs->Fields("TABLE_NAME").Value().ToString(), "TA_USUARIOS");
  EXPECT_EQ(rs->Fields("TABLE_TYPE").Value().ToString(), "TABLE");

  rs = c->OpenSchema(ado::adSchemaTables, {{}, {}, rt::Variant("ta_usuarios"), {}});
  EXPECT_EQ(rs->RecordCount(), 1);
  rs = c->OpenSchema(ado::adSchemaTables, {{}, {}, rt::Variant("NOPE"), {}});
  EXPECT_TRUE(rs->EOF_());

  rs = c->OpenSchema(ado::adSchemaColumns, {{}, {}, rt::Variant("Ta_Usuarios"), {}});
  QStringList names;
  for (; !rs->EOF_(); rs->MoveNext()) names << rs->Fields("COLUMN_NAME").Value().ToString();
  EXPECT_EQ(names, QStringList({"Nombre", "Administrador", "Saldo"}));
  rs->MoveFirst();
  EXPECT_EQ(rs->Fields("DATA_TYPE").Value().ToLong(), ado::adVarWChar);
  EXPECT_EQ(rs->Fields("CHARACTER_MAXIMUM_LENGTH").Value().ToLong(), 30);
  EXPECT_FALSE(rs->Fields("IS_NULLABLE").Value().ToBool());
  rs->MoveLast();
  EXPECT_EQ(rs->Fields("DATA_TYPE").Value().ToLong(), ado::adNumeric);
  EXPECT_EQ(rs->Fields("NUMERIC_SCALE").Value().ToLong(), 4);
}
