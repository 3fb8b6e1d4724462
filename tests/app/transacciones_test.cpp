// The transaction executor on the session connection, and the SQL text builders.

#include "sesion_prueba.h"

namespace {

// kCR is the separator that EjecutarTransaccion puts between the parts of the batch text it
// reports in lote.
const QString kCR = QStringLiteral("\r");

// Menu builds an insert keyed by Clave. The same key twice in one batch makes the server raise
// duplicate-key error 2627.
QString Menu(const QString& clave) {
  return QStringLiteral("INSERT INTO TA_MENU (Clave, Proceso, Nombre) VALUES ('%1', 'p', 'n')")
      .arg(clave);
}

class Transaccion : public SesionPrueba {
 protected:
  // Every test here starts with the session connected to EMP, as the start-up leaves it.
  void SetUp() override {
    SesionPrueba::SetUp();
    Conectar();
  }
  // The defaults are markers. fallo starts true, nro starts -1 and both texts start as "sin
  // tocar", so each test can tell which outputs EjecutarTransaccion wrote.
  struct Salida {
    bool fallo = true;
    long nro = -1;
    QString lote = QStringLiteral("sin tocar");
    QString texto = QStringLiteral("sin tocar");
  };
  // By default nothing is silenced and the message box is shown.
  Salida Correr(const QStringList& sentencias, bool silDup = false, bool silRes = false,
                bool mensaje = true) {
    Salida s;
    EjecutarTransaccion(sentencias, s.fallo, s.nro, silDup, silRes, s.lote, s.texto, mensaje);
    return s;
  }
};

TEST_F(Transaccion, AGoodBatchIsSentAsOneTextAndCommitted) {
  // Blank and whitespace-only entries are dropped. The batch text is "BEGIN TRANSACTION " and
  // three CRs, then each remaining statement followed by a CR. The one-statement batch of the step
  // test has the same shape.
  const Salida s = Correr({QString(), Menu("A"), QStringLiteral("   "), Menu("B")});
  EXPECT_FALSE(s.fallo);
  EXPECT_EQ(s.nro, 0);
  EXPECT_EQ(s.lote, QStringLiteral("BEGIN TRANSACTION ") + kCR + kCR + kCR + Menu("A") + kCR +
                        Menu("B") + kCR);
  // On success the error text is left untouched and nro is 0.
  EXPECT_EQ(s.texto, "sin tocar");
  EXPECT_EQ(Contar("TA_MENU"), 2);
  EXPECT_EQ(Contar("AUX_ERR"), 0);
  EXPECT_TRUE(host.Calls().empty());
  // Nothing is left open on the connection.
  EXPECT_FALSE(gBaseDatos->gCnn->InTransaction());
}

TEST_F(Transaccion, ABlankListSendsNothing) {
  // A list of blanks sends nothing. fallo is false, while nro, lote and texto keep the values they
  // came in with.
  const Salida s = Correr({QString(), QStringLiteral("  ")});
  EXPECT_FALSE(s.fallo);
  EXPECT_EQ(s.nro, -1);
  EXPECT_EQ(s.lote, "sin tocar");
  EXPECT_EQ(s.texto, "sin tocar");
  EXPECT_EQ(Contar("AUX_ERR"), 0);
}

TEST_F(Transaccion, AFailingStatementRollsBackTheWholeBatchWithOneRowAndOneMessage) {
  // The queued answer is for the single error box.
  host.QueueAnswer(1);
  const Salida s = Correr({Menu("A"), Menu("A")});
  EXPECT_TRUE(s.fallo);
  EXPECT_EQ(s.nro, 2627);
  // One line: the duplicate key, without the "statement terminated" notice.
  EXPECT_EQ(s.texto.count(QStringLiteral("\r\n")), 1);
  EXPECT_TRUE(s.texto.startsWith(QStringLiteral("2627 : "))) << s.texto;
  EXPECT_EQ(Contar("TA_MENU"), 0);
  // The failure is logged in AUX_ERR as one row. The row holds the error number, the whole batch
  // text, the executable's name and the same text the box shows.
  ASSERT_EQ(Contar("AUX_ERR"), 1);
  EXPECT_EQ(Valor("SELECT Error FROM AUX_ERR").toLongLong(), 2627);
  EXPECT_EQ(Valor("SELECT sql FROM AUX_ERR").toString(), s.lote);
  EXPECT_EQ(Valor("SELECT Proceso FROM AUX_ERR").toString(), rt::App::EXEName());
  EXPECT_EQ(Valor("SELECT Descripcion FROM AUX_ERR").toString(), s.texto);
  ASSERT_EQ(host.MsgBoxes().size(), 1u);
  EXPECT_EQ(host.MsgBoxes()[0].prompt, s.texto);
  EXPECT_EQ(host.MsgBoxes()[0].style, 16);
  EXPECT_EQ(host.MsgBoxes()[0].title, "Aviso al Operador!");
  EXPECT_FALSE(gBaseDatos->gCnn->InTransaction());
  // The connection is usable again, and no stale entry fails the next batch.
  EXPECT_FALSE(Correr({Menu("B")}).fallo);
  EXPECT_EQ(Contar("TA_MENU"), 1);
}

// All three cases still fail with 2627. Each one writes an AUX_ERR row, which is why three rows
// are expected at the end. silDup suppresses the box and also drops the "2627 : " prefix from
// texto. mensaje false only suppresses the box.
TEST_F(Transaccion, SilencedErrorsStillFailButShowNothing) {
  struct Caso {
    bool silDup, silRes, mensaje;
    bool caja;
  };
  // In the third case, silRes alone does not silence a duplicate key, so a box is shown and one
  // answer is queued.
  for (const Caso c : {Caso{true, false, true, false}, Caso{false, false, false, false},
                       Caso{false, true, true, true}}) {
    host.ClearCalls();
    if (c.caja) host.QueueAnswer(1);
    const Salida s = Correr({Menu("A"), Menu("A")}, c.silDup, c.silRes, c.mensaje);
    EXPECT_TRUE(s.fallo);
    EXPECT_EQ(s.nro, 2627);
    EXPECT_EQ(host.MsgBoxes().size(), c.caja ? 1u : 0u) << c.silDup << c.mensaje;
    // Silenced: the server's description alone.
    EXPECT_EQ(s.texto.startsWith(QStringLiteral("2627 : ")), !c.silDup) << s.texto;
  }
  EXPECT_EQ(Contar("TA_MENU"), 0);
  EXPECT_EQ(Contar("AUX_ERR"), 3);
}

TEST_F(Transaccion, AStaleErrorDoesNotFailAGoodBatch) {
  // An error already sitting in the connection's Errors collection before the call does not count
  // against the batch. Only errors from this run make it fail.
  gBaseDatos->gCnn->Errors().Add(ado::MakeProviderError(ado::kNativeRollbackNoTran));
  const Salida s = Correr({Menu("A")});
  EXPECT_FALSE(s.fallo);
  EXPECT_EQ(Contar("TA_MENU"), 1);
  EXPECT_EQ(Contar("AUX_ERR"), 0);
}

TEST_F(Transaccion, AFailedCommitIsAFailure) {
  // The fault fails every statement that begins with COMMIT. The inserts already sent are rolled
  // back, and nro comes out as 1222.
  ado::faults::FailStatement(QStringLiteral("^\\s*COMMIT"), ado::kNativeBusy);
  host.QueueAnswer(1);
  const Salida s = Correr({Menu("A")});
  EXPECT_TRUE(s.fallo);
  EXPECT_EQ(s.nro, 1222);
  EXPECT_EQ(Contar("TA_MENU"), 0);
  EXPECT_EQ(Contar("AUX_ERR"), 1);
  EXPECT_EQ(host.MsgBoxes().size(), 1u);
  EXPECT_FALSE(gBaseDatos->gCnn->InTransaction());
}

TEST_F(Transaccion, ABatchCallThatRaisesWithoutProviderErrorsIsAFailure) {
  // A connection that names no database: the data layer has nothing to re-open, and the batch
  // call raises 3709 with no provider error.
  gBaseDatos->gCnn->Close();
  // Close plus an empty connection string leaves the data layer nothing to reopen, so the batch
  // call itself raises.
  gBaseDatos->gCnn->ConnectionString(QString());
  host.QueueAnswer(1);
  const Salida s = Correr({Menu("A")});
  EXPECT_TRUE(s.fallo);
  EXPECT_EQ(s.nro, ado::kAdoConnectionInvalid);
  ASSERT_EQ(host.MsgBoxes().size(), 1u);
  EXPECT_TRUE(host.MsgBoxes()[0].prompt.startsWith(QStringLiteral("3709 : ")));
  EXPECT_EQ(Contar("TA_MENU"), 0);
}

// A transaction already open on the connection: its COMMIT would only close a nesting level,
// so the batch is refused, not reported as saved; the caller's transaction is left to it.
TEST_F(Transaccion, ATransactionAlreadyOpenIsAFailure) {
  // The test opens the outer transaction itself and, at the end, rolls it back itself. The
  // executor leaves it open and reports nro 266.
  gBaseDatos->gCnn->Execute(QStringLiteral("BEGIN TRANSACTION"));
  host.QueueAnswer(1);
  const Salida s = Correr({Menu("A")});
  EXPECT_TRUE(s.fallo);
  EXPECT_EQ(s.nro, 266);
  ASSERT_EQ(host.MsgBoxes().size(), 1u);
  EXPECT_EQ(host.MsgBoxes()[0].title, "Aviso al Operador!");
  EXPECT_TRUE(gBaseDatos->gCnn->InTransaction());
  gBaseDatos->gCnn->Execute(QStringLiteral("ROLLBACK TRANSACTION"));
  EXPECT_EQ(Contar("TA_MENU"), 0);
}

// A step inside the transaction reads what no other connection can change before the COMMIT
// and adds its statements; a refusal rolls back everything and shows its own message only.
TEST_F(Transaccion, AStepInsideTheTransactionAddsItsRowsOrRefusesThemAll) {
  // The step is passed as the last argument, after the message flag.
  auto correr = [&](const PasoEnTransaccion& paso) {
    Salida s;
    EjecutarTransaccion({Menu("A")}, s.fallo, s.nro, false, false, s.lote, s.texto, true, paso);
    return s;
  };
  // The step sees the transaction open and counts TA_MENU as 0, which gives "B0". So it ran before
  // the batch's insert of "A" reached the table, and its statements are appended after the batch's
  // own.
  Salida s = correr([] {
    EXPECT_TRUE(gBaseDatos->gCnn->InTransaction());
    auto rs = gBaseDatos->gCnn->Execute(QStringLiteral("SELECT COUNT(*) FROM TA_MENU"));
    return QStringList{Menu(QStringLiteral("B") + rs->Fields(0).Value().ToString())};
  });
  EXPECT_FALSE(s.fallo);
  EXPECT_EQ(s.lote, QStringLiteral("BEGIN TRANSACTION ") + kCR + kCR + kCR + Menu("A") + kCR +
                        Menu("B0") + kCR);
  EXPECT_EQ(Contar("TA_MENU"), 2);

  host.QueueAnswer(1);
  // "A" already exists from the first run, so the batch alone would fail with 2627. The refusal
  // comes first: its own text and title are shown, and no AUX_ERR row is written.
  s = correr([]() -> QStringList { throw RechazoTransaccion{QStringLiteral("No hay stock.")}; });
  EXPECT_TRUE(s.fallo);
  ASSERT_EQ(host.MsgBoxes().size(), 1u);
  EXPECT_EQ(host.MsgBoxes()[0].prompt, "No hay stock.");
  EXPECT_EQ(host.MsgBoxes()[0].title, "Aviso al operador...");
  EXPECT_EQ(Contar("TA_MENU"), 2);
  EXPECT_EQ(Contar("AUX_ERR"), 0);
  EXPECT_FALSE(gBaseDatos->gCnn->InTransaction());

  // An error raised by the step fails the transaction as the batch's own errors do.
  host.ClearCalls();
  host.QueueAnswer(1);
  s = correr([] {
    // The step's query on a missing table raises error 208. It is logged in AUX_ERR and rolled
    // back, as a statement of the batch would be.
    gBaseDatos->gCnn->Execute(QStringLiteral("SELECT * FROM NO_EXISTE"));
    return QStringList();
  });
  EXPECT_TRUE(s.fallo);
  EXPECT_EQ(s.nro, 208);
  EXPECT_EQ(Contar("TA_MENU"), 2);
  EXPECT_EQ(Contar("AUX_ERR"), 1);
  EXPECT_FALSE(gBaseDatos->gCnn->InTransaction());
}

TEST(Constructores, ArmarCondicionLista) {
  struct Caso {
    QStringList valores;
    bool nulos, omitir;
    QString esperado;
  };
  // Each value becomes the column, the operator and the value in quotes. The pieces are joined by
  // the separator; an empty list gives "1=1".
  const QString c = QStringLiteral("P.ID ");
  for (const Caso& k : {
           Caso{{"1"}, false, false, "P.ID ='1'"},
           Caso{{"1", "", "2"}, false, false, "P.ID ='1' OR P.ID ='' OR P.ID ='2'"},
           Caso{{"", " ", "2"}, false, true, "P.ID ='' OR P.ID ='2'"},
           Caso{{"1"}, true, false, "P.ID ='1' OR P.ID  is null "},
           Caso{{}, false, false, "1=1"},
       })
    EXPECT_EQ(ArmarCondicionLista(c, "=", k.valores, " OR ", "'", rt::Variant(k.nulos), k.omitir),
              k.esperado);
  // A flag that is no Boolean is an error, and gives the neutral condition.
  EXPECT_EQ(ArmarCondicionLista(c, "=", {"1"}, " OR ", "'", rt::Variant("x"), false), "1=1");
}

TEST(Constructores, AdaptarSentenciaOracleOnlyOnAnOracleConnection) {
  // The rewrite applies only when the connection string names the Oracle provider. With any other
  // provider, the text is returned unchanged.
  gBaseDatos->gConnString = QStringLiteral("Provider=SQLOLEDB;Server=s;");
  const QString top = QStringLiteral("Select TOP 1 * from Control_Acceso  with(nolock) ");
  EXPECT_EQ(AdaptarSentenciaOracle(top), top);
  EXPECT_EQ(AdaptarSentenciaOracle("len"), "len");
  gBaseDatos->gConnString = QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=x;");
  // "TOP 1" is removed and becomes a ROWNUM condition. "len" becomes "LENGTH". "TOP 5" raises
  // rt::Error. The global connection is released at the end because this test set it.
  EXPECT_EQ(AdaptarSentenciaOracle(top),
            "Select  *  from Control_Acceso  with(nolock)  WHERE ROWNUM <=  1 ");
  EXPECT_EQ(AdaptarSentenciaOracle("len"), "LENGTH");
  EXPECT_EQ(AdaptarSentenciaOracle("SELECT a FROM t"), "SELECT a FROM t");
  EXPECT_THROW(AdaptarSentenciaOracle("SELECT TOP 5 a FROM t"), rt::Error);
  gBaseDatos.Release();
}

TEST(Constructores, PairListBuildsInsertAndUpdate) {
  QString a = QStringLiteral("o'neil"), b = QStringLiteral("null"), c = QStringLiteral("x");
  // The fourth argument true starts a new pair list in gListaCampos, and false appends to it.
  // Apostrophes are stripped from the value. "null" becomes a bare Null, and an empty quote string
  // leaves the value unquoted.
  AgregarCampoValor("Nombre", a, "'", true);
  AgregarCampoValor("Clave", b, "'", false);
  AgregarCampoValor("Dato", c, "", false);
  EXPECT_EQ(a, "oneil");  // the caller's variable loses its apostrophes too

  QStringList sentencias{QString()};
  QString condicion;
  // Each call appends its statement and then an empty entry. {""} therefore becomes {"", INSERT,
  // ""}, and the next UPDATE lands at index 3.
  ArmarSentenciaGrabacion(gListaCampos, sentencias, "T", false, condicion, true);
  EXPECT_EQ(sentencias,
            (QStringList{"", "INSERT INTO T (Nombre,Clave,Dato) VALUES ('oneil',Null,x)", ""}));
  // The condition is prefixed with " WHERE " and written back to the caller.
  condicion = QStringLiteral("Id = 1");
  ArmarSentenciaGrabacion(gListaCampos, sentencias, "T", true, condicion, false);
  EXPECT_EQ(condicion, " WHERE Id = 1");
  EXPECT_EQ(sentencias[3], "UPDATE T SET Nombre = 'oneil',Clave = Null,Dato = x  WHERE Id = 1");
  ASSERT_EQ(gListaCampos.size(), 1u);  // reset to one empty pair
  EXPECT_TRUE(gListaCampos[0].Campo.isEmpty());

  QString vacia, donde = QStringLiteral("where x=1");
  ArmarSentenciaGrabacion(gListaCampos, sentencias, "T", true, vacia, true);
  // An empty condition still gets " WHERE ". A condition that already starts with "where" is used
  // as it stands.
  EXPECT_EQ(sentencias[5], "UPDATE T SET  =   WHERE ");
  ArmarSentenciaGrabacion(gListaCampos, sentencias, "T", true, donde, true);
  EXPECT_EQ(donde, "where x=1");

  QString texto = QStringLiteral(" INSERT INTO V ");
  AgregarCampoValor("A", c, "'", true);
  // ArmarValoresInsert appends the column and value lists to the given text, and here it erases
  // the list.
  ArmarValoresInsert(texto, gListaCampos, true);
  EXPECT_EQ(texto, " INSERT INTO V (A) VALUES ('x')");
  EXPECT_TRUE(gListaCampos.empty());
  // An erased list takes a pair only as a new list.
  EXPECT_THROW(AgregarCampoValor("A", c, "'", false), rt::Error);
  EXPECT_THROW(ArmarValoresInsert(texto, gListaCampos, true), rt::Error);
  gBaseDatos.Release();
}

}  // namespace
