// Opening and closing recordsets and running statements on the session database.

#include <QFile>

#include "apoyo.h"

namespace {

// Uses the session fixture unchanged: gBaseDatos open on EMP with its rows.
class Consultas : public SesionAbierta {};

// For a non-admin, the caller's sql is rewritten in place. A plain view name gets the SS_ prefix.
// A name marked @Admin_ loses the mark and keeps the plain name.
TEST_F(Consultas, AbrirRecordsetRewritesTheCallersStatementAndLetsEventsRun) {
  DB_Dll& db = *gBaseDatos;
  db.gEsAdmin = false;
  ado::Recordset rs;
  QString sql = QStringLiteral("SELECT * FROM V_TA_DEPOSITO with(nolock) WHERE 1=1");
  db.AbrirRecordset(sql, rs, db.gCnn, 0, 1, -1, true);
  EXPECT_EQ(sql, "SELECT * FROM SS_V_TA_DEPOSITO with(nolock) WHERE 1=1");
  ASSERT_EQ(rs.State(), ado::adStateOpen);
  EXPECT_EQ(rs.Fields("Descripcion").Value().ToString(), "Central");
  // Counted after the first open only: that one open ran one DoEvents call.
  EXPECT_EQ(host.DoEventsCount(), 1);

  // An open recordset is closed first; a null connection means the instance's.
  sql = QStringLiteral("SELECT TOP 1 * FROM @Admin_V_TA_DEPOSITO");
  db.AbrirRecordset(sql, rs, nullptr, 0, 1, -1, true);
  EXPECT_EQ(sql, "SELECT TOP 1 * FROM V_TA_DEPOSITO");
  EXPECT_EQ(rs.RecordCount(), 1);
  EXPECT_TRUE(host.Calls().empty());
}

// After the failure box, retry (4) runs the open again and the recordset ends open. Ignore (5) and
// the answer 3 leave it closed. The failure is also written to KVERR.LOG in the program folder.
TEST_F(Consultas, AbrirRecordsetErrorsGoToTheErrorRoutineAndFollowTheAnswer) {
  DB_Dll& db = *gBaseDatos;
  struct Caso {
    int answer;
    bool abierto;
  };
  for (const Caso c : {Caso{4, true}, Caso{5, false}, Caso{3, false}}) {
    host.ClearCalls();
    // The fault matches the rewritten text, since the @Admin_ mark is gone before the open.
    ado::faults::FailStatement("FROM V_TA_DEPOSITO", ado::kNativeInvalidColumn, 1);
    host.QueueAnswer(c.answer);
    ado::Recordset rs;
    QString sql = QStringLiteral("SELECT * FROM @Admin_V_TA_DEPOSITO");
    db.AbrirRecordset(sql, rs, db.gCnn, 0, 1, -1, true);
    EXPECT_EQ(sql, "SELECT * FROM V_TA_DEPOSITO") << "rewritten even when the open fails";
    EXPECT_EQ(rs.State() == ado::adStateOpen, c.abierto) << c.answer;
    ASSERT_EQ(host.MsgBoxes().size(), 1u);
    EXPECT_TRUE(host.MsgBoxes()[0].title.endsWith(" - AbrirRecordset Aviso al operador!!! - 5 "));
  }
  EXPECT_TRUE(QFile::exists(home.file("KVERR.LOG")));
}

// Closing a never-opened recordset or a null pointer raises nothing. Closing during AddNew drops
// the pending row, so the table keeps its single row.
TEST_F(Consultas, CierraRecordsetDropsAPendingEditAndIgnoresAClosedRecordset) {
  DB_Dll& db = *gBaseDatos;
  ado::Recordset rs;
  db.CierraRecordset(rs);
  db.CierraRecordset(std::shared_ptr<ado::Recordset>());

  rs.Open("SELECT * FROM V_TA_DEPOSITO", db.gCnn, ado::adOpenDynamic, ado::adLockOptimistic);
  rs.AddNew();
  rs.Fields("IdDeposito").Value(rt::Variant("D2"));
  db.CierraRecordset(rs);
  EXPECT_EQ(rs.State(), ado::adStateClosed);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM V_TA_DEPOSITO"), 1);
  EXPECT_TRUE(host.Calls().empty());
}

// The admin mark is stripped whatever its case. Ordinary statements keep their names even for a
// non-admin. In the scripts here, the SELECT source gets SS_ unless it was marked, while the
// DELETE target in the last one stays plain.
TEST_F(Consultas, EjecutaConsultaSQLStripsTheAdminMarkAndAppliesSynonymsOnlyToScripts) {
  struct Caso {
    const char* in;
    const char* out;
  };
  const Caso casos[] = {
      {"UPDATE @Admin_V_TA_DEPOSITO SET Descripcion = 'x' WHERE 1=1",
       "UPDATE V_TA_DEPOSITO SET Descripcion = 'x' WHERE 1=1"},
      {"UPDATE @ADMIN_V_TA_DEPOSITO SET Descripcion = 'y' WHERE 1=1",
       "UPDATE V_TA_DEPOSITO SET Descripcion = 'y' WHERE 1=1"},
      // no synonyms for an ordinary statement: the update reaches the table itself
      {"UPDATE V_TA_DEPOSITO SET Descripcion = 'z' WHERE 1=1",
       "UPDATE V_TA_DEPOSITO SET Descripcion = 'z' WHERE 1=1"},
      {"DROP TABLE IF EXISTS T1; CREATE TABLE T1 AS SELECT * FROM V_TA_DEPOSITO WHERE 1=1",
       "DROP TABLE IF EXISTS T1; CREATE TABLE T1 AS SELECT * FROM SS_V_TA_DEPOSITO WHERE 1=1"},
      {"DROP TABLE IF EXISTS T1; CREATE TABLE T1 AS SELECT * FROM @admin_V_TA_DEPOSITO WHERE 1=1",
       "DROP TABLE IF EXISTS T1; CREATE TABLE T1 AS SELECT * FROM V_TA_DEPOSITO WHERE 1=1"},
      {"DROP TABLE IF EXISTS T1; CREATE TABLE T1 (A INT); DELETE FROM V_TA_DEPOSITO WHERE 1=0",
       "DROP TABLE IF EXISTS T1; CREATE TABLE T1 (A INT); DELETE FROM V_TA_DEPOSITO WHERE 1=0"},
  };
  DB_Dll& db = *gBaseDatos;
  db.gEsAdmin = false;
  for (const Caso& c : casos) {
    QString sql = QString::fromUtf8(c.in);
    EXPECT_TRUE(db.EjecutaConsultaSQL(sql)) << c.in;
    EXPECT_EQ(sql, QString::fromUtf8(c.out));
  }
  // The ordinary update reached the real table, whose single row ends with 'z'.
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM V_TA_DEPOSITO WHERE Descripcion = 'z'"), 1);
  EXPECT_TRUE(host.Calls().empty());
}

// The update touches both D1 positions, so the row count output is 2. The SELECT hands back its
// recordset, which counts the three users.
TEST_F(Consultas, EjecutaConsultaSQLGivesRowsAndTheReturnedRecordset) {
  DB_Dll& db = *gBaseDatos;
  QString sql = QStringLiteral("UPDATE MA_POSICIONES SET CAPACIDAD = 1 WHERE IdDeposito = 'D1'");
  long filas = -1;
  EXPECT_TRUE(db.EjecutaConsultaSQL(sql, &filas));
  EXPECT_EQ(filas, 2);

  sql = QStringLiteral("SELECT COUNT(*) AS N FROM TA_USUARIOS");
  std::shared_ptr<ado::Recordset> rs;
  EXPECT_TRUE(db.EjecutaConsultaSQL(sql, nullptr, &rs));
  ASSERT_TRUE(rs);
  EXPECT_EQ(rs->Fields("N").Value().ToLong(), 3);
}

// A duplicate key gives false with no box. The provider's errors stay on gCnn, and rt::Err holds
// the constraint number for the caller.
TEST_F(Consultas, EjecutaConsultaSQLFailsSilentlyLeavingTheErrorsForTheCaller) {
  DB_Dll& db = *gBaseDatos;
  QString sql = QStringLiteral("INSERT INTO V_TA_DEPOSITO (IdDeposito) VALUES ('D1')");
  EXPECT_FALSE(db.EjecutaConsultaSQL(sql));
  const ado::Errors& errores = db.gCnn->Errors();
  ASSERT_GE(errores.Count(), 1);
  EXPECT_EQ(errores.Item(0).NativeError, ado::kNativeDuplicateKey);
  EXPECT_EQ(rt::Err().Number, ado::kErrConstraint);
  EXPECT_TRUE(host.Calls().empty());
}

// A truncation is reported as false in both cases. Outside a transaction the error list is
// cleared. A batch that begins a transaction keeps its errors, and the rollback here keeps D7 out.
TEST_F(Consultas, ATruncationNoticeIsClearedOutsideTransactionsButTheFailureStillReported) {
  DB_Dll& db = *gBaseDatos;
  struct Caso {
    const char* sql;
    bool limpia;
  };
  const Caso casos[] = {
      {"INSERT INTO V_TA_DEPOSITO (IdDeposito) VALUES ('D7')", true},
      {"BEGIN TRANSACTION\rINSERT INTO V_TA_DEPOSITO (IdDeposito) VALUES ('D7')", false},
  };
  for (const Caso& c : casos) {
    ado::faults::FailStatement("INSERT INTO V_TA_DEPOSITO", ado::kNativeTruncated, 1);
    QString sql = QString::fromUtf8(c.sql);
    EXPECT_FALSE(db.EjecutaConsultaSQL(sql)) << c.sql;
    EXPECT_EQ(db.gCnn->Errors().Count() == 0, c.limpia) << c.sql;
    if (db.gCnn->InTransaction()) db.gCnn->RollbackTrans();
  }
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM V_TA_DEPOSITO"), 1);
  EXPECT_TRUE(host.Calls().empty());
}

// Only the separate words BEGIN, COMMIT or ROLLBACK followed by TRAN or TRANSACTION count, in any
// case and across spaces or CRs. TRANS inside names or values does not count, and neither does
// BEGINTRAN written as one word.
TEST(MencionaTransaccion, OnlyTheTransactionWordsCount) {
  struct Caso {
    const char* sql;
    bool si;
  };
  const Caso casos[] = {
      {"BEGIN TRANSACTION \r\r\rINSERT INTO T VALUES (1)", true},
      {"commit tran", true},
      {"ROLLBACK  TRANSACTION", true},
      {"BEGIN\rTRAN", true},
      {"INSERT INTO TRANSFERENCIAS VALUES ('TRANS')", false},
      {"UPDATE T SET TRANSPORTE = 1", false},
      {"SELECT BEGINTRAN FROM T", false},
  };
  for (const Caso& c : casos) EXPECT_EQ(MencionaTransaccion(c.sql), c.si) << c.sql;
}

// Every case returns false. Constraint and invalid-object failures are silent, and so is COMMIT on
// the closed connection. An UPDATE on a closed connection shows one box titled Aviso al
// operador!!!.
TEST_F(Consultas, EjecutaConsultaRSQLShowsOnlyUnusualFailures) {
  DB_Dll& db = *gBaseDatos;
  struct Caso {
    const char* sql;
    bool cerrada;
    size_t boxes;
  };
  const Caso casos[] = {
      {"INSERT INTO V_TA_DEPOSITO (IdDeposito) VALUES ('D1')", false, 0},  // constraint
      {"UPDATE NOPE SET A = 1", false, 0},                                 // invalid object
      {"UPDATE V_TA_DEPOSITO SET A = 1", true, 1},                         // connection closed
      {"COMMIT TRANSACTION", true, 0},
  };
  for (const Caso& c : casos) {
    host.ClearCalls();
    // Once closed here, the connection stays closed for the last case too.
    if (c.cerrada && db.gCnn->State()) db.gCnn->Close();
    if (c.boxes) host.QueueAnswer(1);
    QString sql = QString::fromUtf8(c.sql);
    EXPECT_FALSE(db.EjecutaConsultaRSQL(sql)) << c.sql;
    ASSERT_EQ(host.MsgBoxes().size(), c.boxes) << c.sql;
    if (c.boxes) {
      EXPECT_EQ(host.MsgBoxes()[0].title, "Aviso al operador!!!");
      EXPECT_EQ(host.MsgBoxes()[0].style, 16);
    }
  }
}

// An Oracle connection string makes the statement run as a script. The mark is stripped, a single
// Execute carries the text, its row count of 3 comes back, and sql is left empty.
TEST_F(Consultas, AnOracleConnectionRunsTheStatementAsAScript) {
  DB_Dll db;
  auto enlace = std::make_unique<EnlaceGrabador>();
  EnlaceGrabador* grabador = enlace.get();
  db.gConnString = "Provider=OraOLEDB.Oracle.1;Data Source=EMP;User Id=EMP;Password=EMP;";
  grabador->Abierta(db.gConnString);
  grabador->filas = 3;
  db.UsarEnlace(std::move(enlace));
  QString sql = QStringLiteral("UPDATE @Admin_T SET A = 1");
  long filas = 0;
  EXPECT_TRUE(db.EjecutaConsultaSQL(sql, &filas));
  EXPECT_EQ(grabador->llamadas, QStringList("Execute[UPDATE T SET A = 1]"));
  EXPECT_EQ(filas, 3);
  EXPECT_TRUE(sql.isEmpty());  // the script is consumed
}

}  // namespace
