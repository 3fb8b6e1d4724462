// A connection lost under a query: how many re-opens fail before the operator is asked, one
// more attempt per Yes, and the end of the program on No.

#include <functional>

#include "apoyo.h"

namespace {

class ConexionPerdida : public SesionAbierta {
 protected:
  struct Operacion {
    const char* nombre;
    int fallasAntesDePreguntar;           // failed re-opens before the first question
    std::function<bool(DB_Dll&)> correr;  // true when it did its work
  };

  std::vector<Operacion> Operaciones() {
    return {
        {"ExisteEnTabla", 2,
         [](DB_Dll& db) {
           return db.ExisteEnTabla("TA_USUARIOS", "ana", "Nombre", nullptr, 8, "", true);
         }},
        {"DatosTabla", 4,
         [](DB_Dll& db) {
           return db.DatosTabla("TA_USUARIOS", "o'neil", "Administrador", "Nombre", 8, "", true,
                                false) == "1";
         }},
        {"EjecutaConsultaSQL", 4,
         [](DB_Dll& db) {
           QString sql = QStringLiteral("INSERT INTO V_TA_DEPOSITO (IdDeposito) VALUES ('D9')");
           return db.EjecutaConsultaSQL(sql);
         }},
        {"AbrirRecordset", 4,
         [](DB_Dll& db) {
           ado::Recordset rs;
           QString sql = QStringLiteral("SELECT * FROM TA_USUARIOS");
           db.AbrirRecordset(sql, rs, db.gCnn, 0, 1, -1, true);
           return rs.State() == ado::adStateOpen && rs.RecordCount() == 3;
         }},
    };
  }
};

TEST_F(ConexionPerdida, TheOperatorIsAskedAfterTheOperationsCountOfFailedReopens) {
  for (const Operacion& op : Operaciones()) {
    const int t = op.fallasAntesDePreguntar;
    for (int fallas : {t - 1, t, t + 2}) {
      ado::faults::Reset();
      rt::Try([] {
        QString limpiar = QStringLiteral("DELETE FROM V_TA_DEPOSITO WHERE IdDeposito = 'D9'");
        gBaseDatos->EjecutaConsultaSQL(limpiar);
      });
      host.ClearCalls();
      ado::faults::DropConnection(1);
      ado::faults::FailOpens(fallas);
      const int preguntas = std::max(0, fallas - t + 1);
      for (int i = 0; i < preguntas; ++i) host.QueueAnswer(6);

      EXPECT_TRUE(op.correr(*gBaseDatos)) << op.nombre << " " << fallas;
      ASSERT_EQ(host.MsgBoxes().size(), size_t(preguntas)) << op.nombre << " " << fallas;
      for (const auto& box : host.MsgBoxes()) {
        EXPECT_EQ(box.title, "AVISO AL OPERADOR");
        EXPECT_EQ(box.style, 20);
      }
      EXPECT_TRUE(gBaseDatos->gOpenFlag);
    }
  }
}

TEST_F(ConexionPerdida, NoEndsTheProgramAtOnce) {
  for (const Operacion& op : Operaciones()) {
    ado::faults::Reset();
    gBaseDatos->ReintentaConectar();  // the previous case left it closed
    ASSERT_TRUE(gBaseDatos->gOpenFlag);
    host.ClearCalls();
    ado::faults::DropConnection(1);
    ado::faults::FailOpens(100);
    host.QueueAnswer(7);
    EXPECT_THROW(op.correr(*gBaseDatos), rt::ProgramEnded) << op.nombre;
    EXPECT_EQ(host.MsgBoxes().size(), 1u) << op.nombre;
  }
  ado::faults::Reset();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM V_TA_DEPOSITO WHERE IdDeposito = 'D9'"), 0);
}

TEST_F(ConexionPerdida, TheQuestionNamesTheSessionDatabaseAndServer) {
  ado::faults::DropConnection(1);
  ado::faults::FailOpens(2);
  host.QueueAnswer(6);
  EXPECT_TRUE(gBaseDatos->ExisteEnTabla("TA_USUARIOS", "ana", "Nombre", nullptr, 8, "", true));
  ASSERT_EQ(host.MsgBoxes().size(), 1u);
  EXPECT_EQ(
      host.MsgBoxes()[0].prompt,
      "\r\n\r\n\r\nSe perdio la conexion con la base de datos EMP\r\n Servidor SRV\r\n\r\n"
      "Elija SI para reintentar conectarse\r\nElija NO para cerrar la aplicacion\r\n\r\n\r\n");
}

// A read that meets a session lost under it (a server restarted meanwhile) is run again on the
// session opened again at once: the operator sees nothing. Lost again and again, the read goes
// to its error dialog at the third loss.
TEST_F(ConexionPerdida, AbrirRecordsetReopenedAtOnceRunsTheReadAgain) {
  for (int perdidas : {1, 2, 3}) {
    SCOPED_TRACE(perdidas);
    host.ClearCalls();
    ado::faults::DropConnection(perdidas);
    if (perdidas == 3) host.QueueAnswer(4);  // Retry, on a session that stays
    ado::Recordset rs;
    QString sql = QStringLiteral("SELECT * FROM TA_USUARIOS");
    gBaseDatos->AbrirRecordset(sql, rs, gBaseDatos->gCnn, 0, 1, -1, true);
    ASSERT_EQ(rs.State(), ado::adStateOpen);
    EXPECT_EQ(rs.RecordCount(), 3);
    if (perdidas < 3) {
      EXPECT_TRUE(host.Calls().empty());
    } else {
      ASSERT_EQ(host.MsgBoxes().size(), 1u);
      EXPECT_TRUE(host.MsgBoxes()[0].title.endsWith(" - AbrirRecordset Aviso al operador!!! - 5 "));
    }
    EXPECT_TRUE(gBaseDatos->gOpenFlag);
  }
}

// Whether a lost connection is re-opened and the statement run again depends on the
// connection's own state, not on the statement's words: never while a transaction is open.
TEST_F(ConexionPerdida, EjecutaConsultaSQLNeverReopensWhileATransactionIsOpen) {
  struct Caso {
    const char* antes;  // run first, on the session connection
    const char* sql;
    bool reabre;
  };
  const Caso casos[] = {
      // the letters TRANS in a value are no transaction
      {nullptr, "UPDATE V_TA_DEPOSITO SET Descripcion = 'TRANSITO' WHERE IdDeposito = 'D1'", true},
      // lost before the batch ran: nothing was open, the whole batch runs on the new session
      {nullptr,
       "BEGIN TRANSACTION\rUPDATE V_TA_DEPOSITO SET Descripcion = 'X' WHERE IdDeposito = 'D1'",
       true},
      // inside a transaction opened by an earlier call: never run again outside it
      {"BEGIN TRANSACTION", "UPDATE V_TA_DEPOSITO SET Descripcion = 'Y' WHERE IdDeposito = 'D1'",
       false},
      {"BEGIN TRANSACTION", "COMMIT TRANSACTION", false},
  };
  DB_Dll& db = *gBaseDatos;
  for (const Caso& c : casos) {
    if (c.antes) db.gCnn->Execute(QString::fromUtf8(c.antes));
    ado::faults::DropConnection(1);
    QString sql = QString::fromUtf8(c.sql);
    EXPECT_EQ(db.EjecutaConsultaSQL(sql), c.reabre) << c.sql;
    // A re-open clears the list; without one the lost connection stays for the caller.
    EXPECT_EQ(db.gCnn->Errors().Count() == 0, c.reabre) << c.sql;
    if (db.gCnn->InTransaction()) db.gCnn->Execute("ROLLBACK TRANSACTION");
    EXPECT_FALSE(db.gCnn->InTransaction()) << c.sql;
  }
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM V_TA_DEPOSITO WHERE Descripcion = 'TRANSITO'"), 1);
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM V_TA_DEPOSITO WHERE Descripcion IN ('X', 'Y')"), 0);
  EXPECT_TRUE(host.Calls().empty());
}

}  // namespace
