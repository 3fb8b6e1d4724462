// Synonym and Oracle rewriting, pinned by tables of statements, and the Oracle script runner
// against a recording connection.

#include <QString>

#include "apoyo.h"
#include "platform/runtime/locale.h"

namespace {

// Connection string whose provider is the Oracle OLE DB one; ORACLE_Dicc and the script runner
// rewrite only when gConnString names that provider, as OnlyAnOracleProviderTriggersTheRewriting
// checks.
const QString kOracle =
    QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=EMP;User Id=EMP;Password=EMP;");

// One input statement and the exact text expected back; comparisons are exact, so every blank in
// out is part of the pinned result.
struct Caso {
  const char* in;
  const char* out;
};

class Sinonimos : public EntornoDatos {};

TEST_F(Sinonimos, NonAdministratorReadsConfidentialSynonymsInTheirContextsOnly) {
  gSSConfidencialidad = true;
  // With confidentiality on, a name in a FROM list, a join or braces gains SS_ when more text
  // follows it, and its qualifiers elsewhere in the statement follow it. A name that ends the
  // statement, or appears only after an equals sign, stays real, and so does the comma pair
  // written without a blank. An @admin_ marker, in any case, is dropped and leaves the statement's
  // other names real too, as the MA_CUENTAS X row shows. AC_CUENTASDIARIO_CCOSTO maps to a synonym
  // with an extra underscore, so the mapping is per name and not a plain prefix.
  const Caso casos[] = {
      {"Select top 1 v_ta_deposito.iddeposito, v_ta_deposito.DESCRIPCION from v_ta_deposito "
       "inner join ta_usuarios on v_ta_deposito.unidadnegocio = 1",
       "Select top 1 SS_V_TA_DEPOSITO.iddeposito, SS_V_TA_DEPOSITO.DESCRIPCION from "
       "SS_V_TA_DEPOSITO inner join ta_usuarios on SS_V_TA_DEPOSITO.unidadnegocio = 1"},
      {"SELECT TOP 1  * FROM @admin_V_TA_FAMILIAS with(nolock)  WHERE A=1",
       "SELECT TOP 1  * FROM V_TA_FAMILIAS with(nolock)  WHERE A=1"},
      {"SELECT * FROM V_TA_CAJAS,V_TA_DEPOSITO WHERE 1=1",
       "SELECT * FROM V_TA_CAJAS,V_TA_DEPOSITO WHERE 1=1"},
      {"SELECT * FROM (V_TA_CAJAS JOIN T ON 1=1)", "SELECT * FROM (SS_V_TA_CAJAS JOIN T ON 1=1)"},
      {"SELECT * FROM @Admin_MA_CUENTAS M JOIN MA_CUENTAS X ON 1=1",
       "SELECT * FROM MA_CUENTAS M JOIN MA_CUENTAS X ON 1=1"},
      {"SELECT * FROM MV_ASIENTOS A, MA_CUENTAS M",
       "SELECT * FROM SS_MV_ASIENTOS A, SS_MA_CUENTAS M"},
      {"SELECT * FROM MA_CUENTAS", "SELECT * FROM MA_CUENTAS"},
      {"SELECT * FROM MA_CUENTAS WHERE 1=1", "SELECT * FROM SS_MA_CUENTAS WHERE 1=1"},
      {"SELECT {MA_CUENTAS.X} FROM T", "SELECT {SS_MA_CUENTAS.X} FROM T"},
      {"SELECT * FROM T WHERE A=V_TA_CAJAS.X", "SELECT * FROM T WHERE A=V_TA_CAJAS.X"},
      {"SELECT * FROM AC_CUENTASDIARIO_CCOSTO WHERE 1=1",
       "SELECT * FROM SS_AC_CUENTAS_DIARIO_CCOSTO WHERE 1=1"},
      {"SELECT * FROM AC_CUENTASDIARIO WHERE 1=1", "SELECT * FROM SS_AC_CUENTASDIARIO WHERE 1=1"},
  };
  // gSSConfidencialidad is read when SS_TSinonimos is called, not when the DB_Dll is built; the
  // next test sets it after construction.
  DB_Dll db;
  // c.in names the failing statement in the failure message.
  for (const Caso& c : casos)
    EXPECT_EQ(db.SS_TSinonimos(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST_F(Sinonimos, LedgerStatementsKeepRealNamesWithoutConfidentialityAndAdminsAlways) {
  DB_Dll db;
  gSSConfidencialidad = false;
  // Without confidentiality, the ledger tables that gained SS_ in the table above keep their real
  // names.
  EXPECT_EQ(db.SS_TSinonimos("SELECT * FROM MV_ASIENTOS A, MA_CUENTAS M"),
            "SELECT * FROM MV_ASIENTOS A, MA_CUENTAS M");
  // The @Admin_ marker is stripped whatever the flag.
  EXPECT_EQ(db.SS_TSinonimos("SELECT * FROM @Admin_MV_ASIENTOS A, V_TA_CAJAS C"),
            "SELECT * FROM MV_ASIENTOS A, V_TA_CAJAS C");

  // An administrator gets real names even with confidentiality on, and the marker is stripped the
  // same way.
  db.gEsAdmin = true;
  gSSConfidencialidad = true;
  EXPECT_EQ(db.SS_TSinonimos("SELECT * FROM @Admin_V_TA_CAJAS X, V_TA_CAJAS Y WHERE 1=1"),
            "SELECT * FROM V_TA_CAJAS X, V_TA_CAJAS Y WHERE 1=1");
}

TEST_F(Sinonimos, ProgramsListedAsExceptionsReadRealWarehouses) {
  DB_Dll db;
  const QString sql = QStringLiteral("SELECT * FROM V_TA_DEPOSITO WHERE 1=1");
  // Until the program is listed, the warehouse view is read through its synonym.
  EXPECT_EQ(db.SS_TSinonimos(sql), "SELECT * FROM SS_V_TA_DEPOSITO WHERE 1=1");
  // The list is reached through the class rather than the instance, and it still changes what db
  // returns; the entry added is the upper-cased executable name.
  DB_Dll::ProgramasSinSinonimoDeposito() << rt::App::EXEName().toUpper();
  EXPECT_EQ(db.SS_TSinonimos(sql), sql);
  // Emptied here so that the entry cannot reach other tests that read the warehouse view.
  DB_Dll::ProgramasSinSinonimoDeposito().clear();
}

class DialectoOracle : public EntornoDatos {
 protected:
  // Holds the point locale for the fixture's life, so every rewriting below runs under one fixed
  // locale.
  rt::ScopedLocale locale{rt::Locale::Point()};
};

TEST_F(DialectoOracle, RewritesSqlServerConstructs) {
  // TOP n is dropped, leaving a double blank, and ROWNUM <= n is added: as a WHERE at the end when
  // there is none, or as AND before GROUP BY or ORDER BY. Traced: SELECT TOP 5 A FROM T becomes
  // SELECT  A FROM T  WHERE ROWNUM <= 5 with two trailing blanks. PERCENT is not understood and
  // stays as a word.
  const Caso casos[] = {
      {"SELECT TOP 5 A FROM T", "SELECT  A FROM T  WHERE ROWNUM <= 5  "},
      {"SELECT TOP 1 * FROM T WHERE X=1 ORDER BY Y",
       "SELECT  * FROM T WHERE X=1    AND ROWNUM <= 1  ORDER BY Y"},
      {"SELECT TOP 3 A, COUNT(*) FROM T WHERE B=1 GROUP BY A ORDER BY A",
       "SELECT  A, COUNT(*) FROM T WHERE B=1    AND ROWNUM <= 3  GROUP BY A ORDER BY A "},
      {"SELECT TOP 10 PERCENT A FROM T", "SELECT  PERCENT A FROM T  WHERE ROWNUM <= 10  "},
      {"Select TOP 1 * from Control_Acceso  with(nolock) ",
       "Select  * from Control_Acceso  with(nolock)  WHERE ROWNUM <= 1  "},
      {"SELECT [Fecha Alta] FROM T", "SELECT \"Fecha Alta\" FROM T"},
      {"SELECT * FROM T WHERE F = '13/05/2025' AND G='ABC'",
       "SELECT * FROM T WHERE F = TO_DATE('13/05/2025','DD/MM/YYYY') AND G='ABC'"},
      {"SELECT * FROM T WHERE F = TO_DATE('01/02/2024','DD/MM/YYYY')",
       "SELECT * FROM T WHERE F = TO_DATE('01/02/2024','DD/MM/YYYY')"},
      {"SELECT * FROM T WHERE A = '' AND B=''", "SELECT * FROM T WHERE A  IS NULL  AND B IS NULL "},
      {"SELECT CONVERT(NVARCHAR,F,103) FROM T", "SELECT TO_CHAR(F,'DD/MM/YYYY') FROM T"},
      {"SELECT ROUND(X,103) FROM T", "SELECT ROUND(X,103) FROM T"},
      {"SELECT CONVERT(NVARCHAR,GETDATE(),103) FROM T", "SELECT TO_CHAR(GETDATE(),103) FROM T"},
      {"SELECT CONVERT(INT,A) FROM T", "SELECT TO_NUMBER(A) FROM T"},
      {"SELECT ISNULL(A,0), SUBSTRING(B,1,2), CHARINDEX('x',B) FROM T",
       "SELECT NVL(A,0), SUBSTR(B,1,2), InStr('x',B) FROM T"},
      {"SELECT LEN(A), LEN (B) FROM T", "SELECT LENGTH(A), LENGTH(B) FROM T"},
      {"len", "LENGTH"},
      {"top", "top"},
  };
  // Further rows: brackets become double quotes; a day/month/year literal is wrapped in TO_DATE
  // unless it is already inside one; = '' becomes IS NULL; CONVERT with style 103 becomes TO_CHAR
  // with a date mask, but with GETDATE() as its argument only the name changes and 103 stays;
  // ROUND keeps its 103; the SQL Server functions map to NVL, SUBSTR, InStr and LENGTH, and LEN
  // (B) loses its blank; a bare len is rewritten while a bare top is not.
  DB_Dll db;
  // Without an Oracle provider here every case would come back unchanged, as the provider test
  // below checks.
  db.gConnString = kOracle;
  for (const Caso& c : casos)
    EXPECT_EQ(db.ORACLE_Dicc(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST_F(DialectoOracle, MalformedStatementsRaiseInvalidArgument) {
  DB_Dll db;
  db.gConnString = kOracle;
  // One input ends right after the TOP count and the other leaves an apostrophe open; each must
  // throw, and reaching ADD_FAILURE means the call returned instead.
  for (const char* sql : {"SELECT TOP 5", "SELECT * FROM T WHERE A = 'x"}) {
    try {
      db.ORACLE_Dicc(QString::fromUtf8(sql));
      ADD_FAILURE() << sql << " did not raise";
    } catch (const rt::Error& e) {
      // Both inputs are reported as error number 5.
      EXPECT_EQ(e.Number(), 5) << sql;
    }
  }
}

TEST_F(DialectoOracle, OnlyAnOracleProviderTriggersTheRewriting) {
  const QString sql = QStringLiteral("SELECT TOP 5 ISNULL(A,0) FROM T");
  DB_Dll db;
  for (const char* cs :
       {"PROVIDER=SQLOLEDB;Server=S;Database =EMP;UId=EMP;Pwd=EMP;",
        // The word in a database name or password of a SQL Server connection is no Oracle one.
        "PROVIDER=SQLOLEDB;Server=S;Database =ORACLE_HIST;UId=oracle;Pwd=oracle;", ""}) {
    // Neither the SQL Server provider nor an empty string turns the rewriting on, so the statement
    // comes back as given.
    db.gConnString = QString::fromUtf8(cs);
    EXPECT_EQ(db.ORACLE_Dicc(sql), sql) << cs;
  }
  // Lower case with no version suffix still counts as the Oracle provider.
  db.gConnString = QStringLiteral("provider=oraoledb.oracle;data source=x;");
  // TOP and ISNULL are both rewritten in one pass.
  EXPECT_EQ(db.ORACLE_Dicc(sql), "SELECT  NVL(A,0) FROM T  WHERE ROWNUM <= 5  ");
}

class ScriptOracle : public EntornoGrabado {
 protected:
  // Base setup comes first; kOracle is then set so every run below rewrites its pieces, which is
  // what turns A = '' into IS NULL in the traces.
  void SetUp() override {
    EntornoGrabado::SetUp();
    db.gConnString = kOracle;
  }
  // Clears the recording so only this run's calls come back; the runner consumes the script it is
  // given by reference, so a copy goes in and what it leaves is kept in resto.
  QStringList Correr(const QString& script, long& counter) {
    QString s = script;
    enlace->llamadas.clear();
    db.EjecutaScriptOracle(s, counter);
    resto = s;
    return enlace->llamadas;
  }
  QString resto;  // what the runner left of the script
};

TEST_F(ScriptOracle, CutsTheScriptAtKeywordsAndRunsEachPiece) {
  struct Traza {
    QString script;
    QStringList calls;
  };
  // Traced: BEGIN TRANSACTION becomes BeginTrans, each INSERT, UPDATE or DELETE starts a new
  // Execute, and COMMIT or ROLLBACK with TRANS or TRANSACTION closes the transaction; carriage
  // returns and blanks around a piece are trimmed. IF NOT EXISTS (...) is dropped so only its
  // INSERT runs, while IF EXISTS (...) runs as a piece of its own. SET NOCOUNT ON and GO before
  // begin trans give no call, and keywords in lower case are found.
  const Traza trazas[] = {
      {"BEGIN TRANSACTION INSERT INTO T VALUES (1) UPDATE T SET A = 2 COMMIT TRANSACTION",
       {"BeginTrans", "Execute[INSERT INTO T VALUES (1)]", "Execute[UPDATE T SET A = 2]",
        "CommitTrans"}},
      // Pieces are cut at keywords inside longer words too.
      {"BEGIN TRANSACTION \r\r\rINSERT INTO T VALUES (1)\rUPDATE T SET LAST_UPDATE = 2\r",
       {"BeginTrans", "Execute[INSERT INTO T VALUES (1)]", "Execute[UPDATE T SET LAST_]",
        "Execute[UPDATE = 2]"}},
      {"IF NOT EXISTS (SELECT * FROM T) INSERT INTO T VALUES(1)",
       {"Execute[INSERT INTO T VALUES(1)]"}},
      {"IF EXISTS (SELECT * FROM T) DELETE FROM T",
       {"Execute[IF EXISTS (SELECT * FROM T)]", "Execute[DELETE FROM T]"}},
      {"SET NOCOUNT ON\r\nGO\r\nbegin trans delete from T where A = '' rollback trans",
       {"BeginTrans", "Execute[delete from T where A  IS NULL ]", "RollbackTrans"}},
      {"SELECT * FROM T", {}},
  };
  for (const Traza& t : trazas) {
    // The counter starts at zero for each trace; its growth is checked in the next test.
    long counter = 0;
    EXPECT_EQ(Correr(t.script, counter), t.calls) << t.script.toStdString();
    // Run pieces are consumed; text with no keyword is never run and stays.
    EXPECT_EQ(resto, t.calls.isEmpty() ? t.script : QString()) << t.script.toStdString();
  }
}

TEST_F(ScriptOracle, AddsRowsToTheCounterWithoutResettingIt) {
  // Each Execute reports three rows, so the script's two Executes add 6 to 10, giving 16, and the
  // transaction calls add nothing.
  enlace->filas = 3;
  long counter = 10;
  Correr("BEGIN TRANSACTION INSERT INTO T VALUES (1) UPDATE T SET A = 2 COMMIT TRANSACTION",
         counter);
  EXPECT_EQ(counter, 16);
  // The plain SELECT runs nothing, so the counter keeps 16 instead of dropping back to zero.
  Correr("SELECT * FROM T", counter);
  EXPECT_EQ(counter, 16);
}

TEST_F(ScriptOracle, AnUnpairedApostropheAfterACutRaisesAndRunsNothing) {
  // DELETE inside the quoted text is a cut keyword, so the piece before it would end in an open
  // apostrophe.
  QString s = QStringLiteral("INSERT INTO T VALUES ('DELETE ME')");
  long counter = 0;
  // Called directly rather than through Correr so that s can be checked after the throw; Correr
  // would never reach its assignment to resto.
  try {
    db.EjecutaScriptOracle(s, counter);
    ADD_FAILURE() << "did not raise";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.Number(), 5);
  }
  EXPECT_TRUE(enlace->llamadas.isEmpty());
  EXPECT_EQ(s, "INSERT INTO T VALUES ('DELETE ME')") << "the rest of the script stays";
}

TEST_F(ScriptOracle, ANoResultNoticeAloneIsCleared) {
  // A lone error numbered 265929 in the connection's error list is removed after a run; with
  // another error beside it, both stay.
  ado::Error notice;
  notice.Number = 265929;
  long counter = 0;
  enlace->errores.Add(notice);
  Correr("INSERT INTO T VALUES (1)", counter);
  EXPECT_EQ(enlace->errores.Count(), 0);

  ado::Error other;
  other.Number = -2147217900;
  // The first run emptied the list, so the same error is added again beside a different one.
  enlace->errores.Add(notice);
  enlace->errores.Add(other);
  Correr("INSERT INTO T VALUES (1)", counter);
  EXPECT_EQ(enlace->errores.Count(), 2);
}

}  // namespace
