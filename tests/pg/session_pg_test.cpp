// The PostgreSQL session below ado::Connection: failures as SQL Server native errors,
// transactions across calls, the command time-out, a connection the server drops, and the fault
// injection hooks.

#include <gtest/gtest.h>
#include <signal.h>

#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/ado/pg_session.h"
#include "support/servidor_prueba.h"

namespace {

using pgtest::PgTest;

struct ErrorCase {
  const char* name;
  const char* sql;
  long native;
  long number;
};

const ErrorCase kErrors[] = {
    {"duplicate key", "INSERT INTO TA_MENU VALUES ('t1', 'x.exe', 'Dup')", 2627,
     ado::kErrConstraint},
    {"foreign key", "INSERT INTO TA_TAREAS VALUES ('juan', 'T9')", 547, ado::kErrConstraint},
    {"check", "UPDATE MA_POSICIONES SET TITULO = 2", 547, ado::kErrConstraint},
    {"not null", "INSERT INTO TA_MENU (Proceso) VALUES ('x')", 515, ado::kErrConstraint},
    {"unknown table", "SELECT * FROM NO_EXISTE", 208, ado::kErrInvalidObject},
    {"unknown column", "SELECT NoExiste FROM TA_MENU", 207, ado::kErrCommand},
    {"syntax", "SELECT * FROM TA_MENU WHERE", 102, ado::kErrCommand},
    {"too long for the column", "UPDATE TA_USUARIOS SET UNegocio = 'ABCDEFG'", 8152,
     ado::kErrTruncated},
    {"commit without a transaction", "COMMIT TRANSACTION", 3902, ado::kErrCommand},
    {"rollback without a transaction", "ROLLBACK TRANSACTION", 3903, ado::kErrCommand},
};

TEST_F(PgTest, FailuresAreTheServersNativeErrors) {
  // The reference schema keeps no foreign key, check or length: the cases that need one add it.
  ASSERT_EQ(Admin("ALTER TABLE TA_TAREAS ADD FOREIGN KEY (TAREA) REFERENCES TA_MENU (Clave); "
                  "ALTER TABLE MA_POSICIONES ADD CHECK (TITULO IN (0, 1)); "
                  "ALTER TABLE TA_USUARIOS ALTER COLUMN UNegocio TYPE VARCHAR(4)"),
            QString());
  for (const ErrorCase& c : kErrors) {
    SCOPED_TRACE(c.name);
    long number = 0;
    try {
      cnn_->Execute(c.sql);
    } catch (const rt::Error& e) {
      number = e.Number();
      EXPECT_EQ(e.Description(), cnn_->Errors().Item(0).Description);
    }
    EXPECT_EQ(number, c.number);
    ASSERT_EQ(cnn_->Errors().Count(), 2);
    EXPECT_EQ(cnn_->Errors().Item(0).NativeError, c.native);
    EXPECT_EQ(cnn_->Errors().Item(0).Source, ado::kProviderSource);
    EXPECT_EQ(cnn_->Errors().Item(1).NativeError, ado::kNativeTerminated);
  }
}

// SQLSTATEs a test cannot easily provoke, mapped as the system expects them.
TEST(PgErrors, SqlStatesMapToNativeErrors) {
  const struct {
    const char* state;
    long native;
    long number;
  } cases[] = {
      {"55P03", ado::kNativeBusy, ado::kErrUnspecified},     // lock not available
      {"57014", ado::kNativeBusy, ado::kErrUnspecified},     // statement time-out
      {"40P01", ado::kNativeBusy, ado::kErrUnspecified},     // deadlock
      {"08006", ado::kNativeNetwork, ado::kErrUnspecified},  // connection failure
      {"57P01", ado::kNativeNetwork, ado::kErrUnspecified},  // server shut down
      {"3D000", ado::kNativeCannotOpenDatabase, ado::kErrUnspecified},
      {"28P01", ado::kNativeCannotOpenDatabase, ado::kErrUnspecified},
      {"22007", ado::kNativeDateConversion, ado::kErrCantConvert},
      {"22P02", ado::kNativeValueConversion, ado::kErrCantConvert},
      {"42883", ado::kNativeNone, ado::kErrCommand},  // unknown function
      {"XX000", ado::kNativeNone, ado::kErrUnspecified},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    const ado::Error e = ado::MapPgError(QString::fromLatin1(c.state), QStringLiteral("why"));
    EXPECT_EQ(e.NativeError, c.native);
    EXPECT_EQ(e.Number, c.number);
    EXPECT_TRUE(e.Description.contains(QStringLiteral("why")));
  }
}

TEST_F(PgTest, TransactionsSpanCallsAndCountNesting) {
  long affected = 0;
  cnn_->Execute(
      "BEGIN TRANSACTION \r\r\r delete from TA_TAREAS WHERE Usuario = 'juan'\rINSERT INTO "
      "TA_MENU VALUES ('T3', 'x.exe', 'Tres')\r",
      &affected);
  EXPECT_EQ(affected, 3);
  EXPECT_TRUE(cnn_->InTransaction());
  EXPECT_EQ(cnn_->BeginTrans(), 2);  // nested: only counted
  cnn_->CommitTrans();               // ends the inner level only
  EXPECT_TRUE(cnn_->InTransaction());
  auto other = Open();
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM TA_MENU", other.get()), "2");  // not committed yet

  // A failing statement leaves the transaction open and usable, as on SQL Server.
  EXPECT_NE(
      testutil::ErrorOf([&] { cnn_->Execute("INSERT INTO TA_MENU VALUES ('t3', 'y', 'z')"); }), 0);
  EXPECT_TRUE(cnn_->InTransaction());
  cnn_->Execute("INSERT INTO TA_MENU VALUES ('T4', 'x.exe', 'Cuatro')");
  cnn_->Execute("COMMIT TRANSACTION");
  EXPECT_FALSE(cnn_->InTransaction());
  EXPECT_EQ(Rows("SELECT Clave FROM TA_MENU ORDER BY Clave", other.get()), "T1\nT2\nT3\nT4");

  // ROLLBACK ends every level.
  cnn_->BeginTrans();
  cnn_->BeginTrans();
  cnn_->Execute("DELETE FROM TA_MENU WHERE Clave = 'T4'");
  cnn_->RollbackTrans();
  EXPECT_FALSE(cnn_->InTransaction());
  EXPECT_EQ(testutil::ErrorOf([&] { cnn_->CommitTrans(); }), ado::kErrCommand);
  EXPECT_EQ(cnn_->Errors().Item(0).NativeError, ado::kNativeCommitNoTran);
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM TA_MENU"), "4");
}

// A batch of several statements tells how far it has got before each one.
TEST_F(PgTest, ABatchReportsItsProgress) {
  std::vector<std::pair<size_t, size_t>> seen;
  ado::SetBatchProgress([&](size_t done, size_t total) { seen.emplace_back(done, total); });
  cnn_->Execute("DELETE FROM TA_TAREAS\rDELETE FROM TA_MENU WHERE Clave = 'T2'\rSELECT 1");
  cnn_->Execute("SELECT 2");  // one statement: nothing to tell
  ado::SetBatchProgress({});
  EXPECT_EQ(seen, (std::vector<std::pair<size_t, size_t>>{{0, 3}, {1, 3}, {2, 3}}));
}

// Inside a transaction the statements go out pipelined: the progress tells what the server has
// answered, as it answers, not what was sent; and while an answer is awaited it is told again, so
// that whoever shows it keeps painting. Each statement here takes the next value of a sequence,
// which another session sees at once, and waits a little.
TEST_F(PgTest, ABatchInATransactionTellsWhatTheServerHasDoneAsItGoes) {
  ASSERT_EQ(Admin("CREATE SEQUENCE tf_avance; GRANT ALL ON SEQUENCE tf_avance TO PUBLIC"),
            QString());
  auto hechas = [&] {  // the statements the server has run, as another session sees them
    const QString v =
        Scalar("SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM tf_avance");
    EXPECT_FALSE(v.startsWith("error")) << v.toStdString();
    return v.toLong();
  };
  constexpr size_t kTotal = 250;
  QString batch;
  for (size_t i = 0; i < kTotal; ++i)
    batch += QStringLiteral("SELECT nextval('tf_avance'), pg_sleep(0.001)\r");
  std::vector<size_t> told;
  ado::SetBatchProgress([&](size_t done, size_t) {
    EXPECT_GE(hechas(), long(done)) << "told " << done << " done before the server did them";
    told.push_back(done);
  });
  cnn_->Execute("BEGIN TRANSACTION");
  cnn_->Execute(batch);
  ASSERT_FALSE(told.empty());
  EXPECT_GE(*std::max_element(told.begin(), told.end()), kTotal - 50);  // heard before the end
  // One statement that keeps the server busy: the progress is told again meanwhile.
  told.clear();
  cnn_->Execute("SELECT pg_sleep(0.8)\rSELECT 1");
  const std::vector<size_t> mientrasEspera = told;
  ado::SetBatchProgress({});
  cnn_->Execute("COMMIT TRANSACTION");
  EXPECT_EQ(hechas(), long(kTotal));
  EXPECT_GE(std::count(mientrasEspera.begin(), mientrasEspera.end(), 0u), 4);
}

// The statements a session keeps prepared for its shapes go with the shapes: a session that
// sends many shapes holds no more of them than its cache does.
TEST_F(PgTest, ASessionKeepsNoMorePreparedStatementsThanShapes) {
  for (int k = 0; k < 400; ++k)
    Rows(QStringLiteral("SELECT Clave AS c%1 FROM TA_MENU WHERE Clave = 'T1'").arg(k));
  EXPECT_LE(Rows("SELECT COUNT(*) FROM pg_prepared_statements").toInt(), 257);
}

TEST_F(PgTest, ALockHeldLongerThanTheCommandTimeoutFailsAs1222) {
  auto holder = Open();
  holder->Execute("BEGIN TRANSACTION\rUPDATE TA_MENU SET Nombre = 'x' WHERE Clave = 'T1'");
  cnn_->CommandTimeout(1);
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(testutil::ErrorOf(
                [&] { cnn_->Execute("UPDATE TA_MENU SET Nombre = 'y' WHERE Clave = 'T1'"); }),
            ado::kErrUnspecified);
  EXPECT_EQ(cnn_->Errors().Item(0).NativeError, ado::kNativeBusy);
  EXPECT_LT(t.elapsed(), 20000);
  holder->Execute("ROLLBACK TRANSACTION");
  cnn_->Execute("UPDATE TA_MENU SET Nombre = 'y' WHERE Clave = 'T1'");  // free again
}

TEST_F(PgTest, WriteTransactionsTakeTurns) {
  // What one transaction reads to decide (the next document number) holds until it commits.
  auto first = Open();
  first->Execute("BEGIN TRANSACTION");
  EXPECT_EQ(Rows("SELECT MAX(CONVERT(INT, Numero)) + 1 FROM V_MV_STOCK_QUARNEL", first.get()),
            "43");
  cnn_->CommandTimeout(1);
  EXPECT_EQ(testutil::ErrorOf([&] { cnn_->Execute("BEGIN TRANSACTION"); }), ado::kErrUnspecified);
  EXPECT_EQ(cnn_->Errors().Item(0).NativeError, ado::kNativeBusy);
  EXPECT_FALSE(cnn_->InTransaction());
  first->Execute(
      "INSERT INTO V_MV_STOCK_QUARNEL (Fecha, TC, Sucursal, Numero, Letra, IdArticulo, Cantidad, "
      "IdDeposito) VALUES ('2026-12-12', 'TRP', '0001', '00000043', 'X', 'ART1', 1, '0001')"
      "\rCOMMIT TRANSACTION");
  cnn_->Execute("BEGIN TRANSACTION");
  EXPECT_EQ(Rows("SELECT MAX(CONVERT(INT, Numero)) + 1 FROM V_MV_STOCK_QUARNEL"), "44");
  cnn_->Execute("ROLLBACK TRANSACTION");
}

TEST_F(PgTest, ASessionTheServerEndsIsALostConnectionAndReopens) {
  cnn_->Execute("BEGIN TRANSACTION\rINSERT INTO TA_MENU VALUES ('T5', 'x.exe', 'Cinco')");
  const QString pid = Rows("SELECT pg_backend_pid()");
  ASSERT_EQ(Admin("SELECT pg_terminate_backend(" + pid + ")"), QString());
  EXPECT_EQ(testutil::ErrorOf([&] { cnn_->Execute("SELECT 1"); }), ado::kErrUnspecified);
  ASSERT_EQ(cnn_->Errors().Count(), 1);
  EXPECT_EQ(cnn_->Errors().Item(0).NativeError, ado::kNativeNetwork);
  EXPECT_EQ(cnn_->Errors().Item(0).SQLState, "08S01");
  // What the data layer does to re-open: close, and open with the same string.
  cnn_->Close();
  cnn_->Open(ConnectionText(database_));
  EXPECT_FALSE(cnn_->InTransaction());
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM TA_MENU WHERE Clave = 'T5'"), "0");  // rolled back
}

// The server's processes of this session stopped (as a frozen server): the call is given up at
// the command time-out on the client, and the transaction it was in is lost with the session.
TEST_F(PgTest, AServerThatStopsAnsweringIsGivenUpAtTheCommandTimeout) {
  cnn_->Execute("BEGIN TRANSACTION\rINSERT INTO TA_MENU VALUES ('T8', 'x.exe', 'Ocho')");
  const pid_t pid = pid_t(Rows("SELECT pg_backend_pid()").toLong());
  ASSERT_GT(pid, 0);
  cnn_->CommandTimeout(2);
  ASSERT_EQ(kill(pid, SIGSTOP), 0);
  // Started again later whatever happens, so that a call that never gives up ends too.
  std::atomic<bool> done{false};
  std::thread resume([pid, &done] {
    for (int i = 0; i < 120 && !done; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(pid, SIGCONT);
  });
  QElapsedTimer t;
  t.start();
  const long number = testutil::ErrorOf([&] { cnn_->Execute("SELECT 1"); });
  const qint64 elapsed = t.elapsed();
  done = true;
  resume.join();
  EXPECT_EQ(number, ado::kErrTimeout);
  ASSERT_EQ(cnn_->Errors().Count(), 1);
  EXPECT_EQ(cnn_->Errors().Item(0).SQLState, "HYT00");
  EXPECT_GE(elapsed, 2000);
  EXPECT_LT(elapsed, 3000);
  // Nothing runs outside the lost transaction; the rollback ends it, a new session sees nothing.
  EXPECT_TRUE(cnn_->TransactionLost());
  EXPECT_EQ(
      testutil::ErrorOf([&] { cnn_->Execute("INSERT INTO TA_MENU VALUES ('T9', 'x', 'y')"); }),
      ado::kErrUnspecified);
  cnn_->Execute("ROLLBACK TRANSACTION");
  cnn_->Close();
  cnn_->Open(ConnectionText(database_));
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM TA_MENU WHERE Clave IN ('T8', 'T9')"), "0");
}

// The session ended by the server at any point of a pipelined batch (the termination sent while
// answers are awaited, statements, releases and syncs still in flight): always a lost
// connection, and a session opened again runs the batch whole.
TEST_F(PgTest, ASessionEndedInsideAPipelineIsALostConnection) {
  QString batch;
  for (int i = 0; i < 6; ++i)
    batch += QStringLiteral("INSERT INTO TA_MENU VALUES ('Q%1', 'x.exe', 'q')\r").arg(i);
  batch += "SELECT pg_sleep(0.3)";
  for (size_t punto = 1; punto <= 7; ++punto) {
    SCOPED_TRACE(punto);
    cnn_->Execute("BEGIN TRANSACTION");
    const QString pid = Rows("SELECT pg_backend_pid()");
    // Ended when the progress is told `punto` - 1 statements done (the last point: told again
    // while the last statement runs, ended in the middle of it).
    bool terminada = false;
    int veces = 0;
    ado::SetBatchProgress([&](size_t done, size_t) {
      if (terminada || done + 1 < std::min<size_t>(punto, 7)) return;
      if (punto == 7 && ++veces < 2) return;
      terminada = true;
      ASSERT_EQ(Admin("SELECT pg_terminate_backend(" + pid + ")"), QString());
    });
    const long number = testutil::ErrorOf([&] { cnn_->Execute(batch); });
    ado::SetBatchProgress({});
    EXPECT_TRUE(terminada);
    EXPECT_EQ(number, ado::kErrUnspecified);
    ASSERT_GE(cnn_->Errors().Count(), 1);
    EXPECT_EQ(cnn_->Errors().Item(0).NativeError, ado::kNativeNetwork)
        << cnn_->Errors().Item(0).Description.toStdString();
    EXPECT_TRUE(cnn_->TransactionLost());
    cnn_->Execute("ROLLBACK TRANSACTION");
    cnn_->Close();
    cnn_->Open(ConnectionText(database_));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM TA_MENU WHERE Clave LIKE 'Q%'"), "0");
  }
  cnn_->Execute("BEGIN TRANSACTION");
  cnn_->Execute(batch);
  cnn_->Execute("COMMIT TRANSACTION");
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM TA_MENU WHERE Clave LIKE 'Q%'"), "6");
}

// A session left idle inside its transaction (a workstation stuck or gone in the middle of a
// save) is ended by the server after a few command time-outs: the write lock is free again.
TEST_F(PgTest, ASessionIdleInsideATransactionIsEndedAndFreesTheWriteLock) {
  cnn_->CommandTimeout(1);
  cnn_->Execute("BEGIN TRANSACTION\rINSERT INTO TA_MENU VALUES ('T8', 'x.exe', 'Ocho')");
  std::this_thread::sleep_for(std::chrono::milliseconds(4000));
  auto other = Open();
  other->CommandTimeout(1);
  other->Execute("BEGIN TRANSACTION");  // the lock is free
  other->Execute("ROLLBACK TRANSACTION");
  EXPECT_EQ(testutil::ErrorOf([&] { cnn_->Execute("SELECT 1"); }), ado::kErrUnspecified);
  EXPECT_EQ(cnn_->Errors().Item(0).NativeError, ado::kNativeNetwork);
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM TA_MENU WHERE Clave = 'T8'", other.get()), "0");
}

TEST_F(PgTest, InjectedFaultsActOnTheServerSession) {
  cnn_->Execute("BEGIN TRANSACTION\rINSERT INTO TA_MENU VALUES ('T6', 'x.exe', 'Seis')");
  ado::faults::DropConnection(1);
  EXPECT_EQ(testutil::ErrorOf([&] { cnn_->Execute("SELECT 1"); }), ado::kErrUnspecified);
  EXPECT_EQ(cnn_->Errors().Item(0).NativeError, ado::kNativeNetwork);
  // Dropped with the link; nothing runs until the caller ends it.
  EXPECT_TRUE(cnn_->TransactionLost());
  cnn_->Execute("ROLLBACK TRANSACTION");
  EXPECT_FALSE(cnn_->InTransaction());
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM TA_MENU"), "2");

  ado::faults::FailStatement("^INSERT INTO TA_MENU", ado::kNativeDuplicateKey);
  EXPECT_EQ(
      testutil::ErrorOf([&] { cnn_->Execute("INSERT INTO TA_MENU VALUES ('T7', 'x', 'y')"); }),
      ado::kErrConstraint);
  cnn_->Execute("INSERT INTO TA_MENU VALUES ('T7', 'x', 'y')");  // once only

  ado::faults::FailOpens(1);
  ado::Connection c;
  EXPECT_EQ(testutil::ErrorOf([&] { c.Open(ConnectionText(database_)); }), ado::kErrUnspecified);
  EXPECT_EQ(c.Errors().Item(0).NativeError, ado::kNativeServerNotFound);
  c.Open(ConnectionText(database_));
  EXPECT_EQ(c.State(), ado::adStateOpen);
  EXPECT_FALSE(ado::FindDatabaseFile(c.Server(), c.DefaultDatabase()));  // on the server
}

TEST_F(PgTest, OpenFailuresSayWhy) {
  struct OpenCase {
    QString text;
    long native;
  };
  const OpenCase cases[] = {
      {ConnectionText("tf_no_such_database"), ado::kNativeCannotOpenDatabase},
      {"PROVIDER=SQLOLEDB;Server=no-such-host.invalid;Database =x;UId=tf;",
       ado::kNativeCannotOpenDatabase},
      {"PROVIDER=SQLOLEDB;Server=127.0.0.1:1;Database =x;UId=tf;", ado::kNativeServerNotFound},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    ado::Connection cnn;
    EXPECT_EQ(testutil::ErrorOf([&] { cnn.Open(c.text); }), ado::kErrUnspecified);
    ASSERT_EQ(cnn.Errors().Count(), 1);
    EXPECT_EQ(cnn.Errors().Item(0).NativeError, c.native);
    EXPECT_EQ(cnn.State(), ado::adStateClosed);
  }
  // Another database of the same server.
  cnn_->DefaultDatabase("postgres");
  EXPECT_EQ(cnn_->DefaultDatabase(), "postgres");
  EXPECT_EQ(testutil::ErrorOf([&] { cnn_->DefaultDatabase("tf_no_such_database"); }),
            ado::kErrUnspecified);
  EXPECT_EQ(cnn_->DefaultDatabase(), "postgres");
}

}  // namespace
