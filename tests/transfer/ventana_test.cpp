// The main window headless: start-up and defaults, numbering, modes, the document-type combo,
// the layout and the closing, on a database of the reference schema.

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <functional>
#include <memory>

#include "platform/ado/connection.h"
#include "sesion_ventana.h"

namespace {

using Fila = dbschema::Fixture::Row;

// Builds one V_MV_STOCK_QUARNEL row dated 1 March 2026 for article 1001, quantity 1, warehouse "
// 1". Only the key fields vary. `tc` defaults to TRP, the type the window's combo lists, so a row
// given another type such as ING is one the numbering must pass over.
Fila Movimiento(const QString& sucursal, const QString& numero, const QString& letra,
                const QString& tc = QStringLiteral("TRP")) {
  // Callers rely on the order of these entries: AsignarDatosShowsTheStoredHeaderAndLocks
  // overwrites entry 7 (IDDEPOSITO) by position, so inserting or moving a field here changes which
  // column that test replaces.
  return {{"FECHA", QDate(2026, 3, 1)},
          {"TC", tc},
          {"SUCURSAL", sucursal},
          {"NUMERO", numero},
          {"LETRA", letra},
          {"IDARTICULO", "1001"},
          {"CANTIDAD", 1},
          {"IDDEPOSITO", "   1"}};
}

// Adds the rows the window's start-up defaults read, on top of the database SesionVentana creates.
// Operator o'neil is in business unit 1, which has warehouse 1. "sinunidad" is in unit 9, which
// has no warehouse. Warehouse 2 belongs to unit 2, so o'neil's default must not be it.
class Ventana : public SesionVentana {
 protected:
  void SetUp() override {
    SesionVentana::SetUp();
    // A fatal failure in the base SetUp (such as CrearBase) leaves no usable database, so the
    // inserts below are skipped rather than run against it.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(db->Insert("TA_USUARIOS", {{"Nombre", "o'neil"}, {"UNegocio", "   1"}}));
    ASSERT_TRUE(db->Insert("TA_USUARIOS", {{"Nombre", "sinunidad"}, {"UNegocio", "   9"}}));
    // The padded " Central " and "Reubicacion " are expected back as "Central" and "Reubicacion"
    // in the labels, which shows the window trims descriptions.
    ASSERT_TRUE(db->Insert(
        "V_TA_DEPOSITO",
        {{"IdDeposito", "   1"}, {"Descripcion", " Central "}, {"UnidadNegocio", "   1"}}));
    ASSERT_TRUE(
        db->Insert("V_TA_DEPOSITO",
                   {{"IdDeposito", "   2"}, {"Descripcion", "Norte"}, {"UnidadNegocio", "   2"}}));
    ASSERT_TRUE(db->Insert("V_TA_MotivoStock",
                           {{"IdMotivoStock", "   1"}, {"Descripcion", "Reubicacion "}}));
    // Reason 7 has a null description. The null-description case and AsignarDatos expect its label
    // to read "" (found, but empty) rather than "..." (not found).
    ASSERT_TRUE(
        db->Insert("V_TA_MotivoStock", {{"IdMotivoStock", "   7"}, {"Descripcion", QVariant()}}));
    // This setting makes the reason box start at "1". DefaultWarehouseAndReasonEdgeCases deletes
    // it or points it at 99 or 7.
    ASSERT_TRUE(db->Insert("TA_CONFIGURACION",
                           {{"CLAVE", "MOTIVOSTOCKDEFAULT"}, {"GRUPO", "DATOS"}, {"VALOR", "1"}}));
  }

  // Creates the window and runs its Load event (the database rows must be in place).
  frmQUARNEL_TRANSFERENCIAS& Cargar(std::function<void()> arranque = {}) {
    // Without a caller's start-up, the default one opens the session on the test database and
    // writes the access row that the start-up test counts in Control_Acceso. A caller's start-up,
    // such as one calling rt::End, replaces it entirely.
    return Mostrar(arranque ? std::move(arranque) : std::function<void()>([] {
      AbrirSesion();
      RegistrarAccesoTarea();
    }));
  }

  // Campo finds the box by its data field whatever the case of the name, so "iddeposito" and
  // "IdDeposito" read the same box.
  QString Caja(const char* dataField) {
    return ventana->Campo(QString::fromLatin1(dataField)).Text();
  }

  // A statement straight on the database, outside the session.
  QVariant Valor(const QString& sql) {
    // Uses its own connection to EMP on SRV, the test database, so the check neither goes through
    // nor changes the session's connection in gBaseDatos.
    ado::Connection cnn;
    cnn.Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=SRV;Database=EMP;"));
    auto rs = cnn.Execute(sql);
    // No row gives a null QVariant; otherwise the first column comes back as text.
    return rs->EOF_() ? QVariant() : QVariant(rs->Fields(0).Value().ToString());
  }
};

// ---- Start-up -------------------------------------------------------------------------------

TEST_F(Ventana, StartUpLeavesANewDocumentWithTheDefaults) {
  // A TRP row numbered 41 under branch 0003, letter B. The proposal 00000042 below shows that one
  // number sequence is shared by all branches and letters, while the proposed branch and letter
  // stay 0001 and X.
  ASSERT_TRUE(db->Insert("V_MV_STOCK_QUARNEL", Movimiento("0003", "00000041", "B")));
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();

  EXPECT_EQ(v.Caption(), "Transferencia entre Posiciones");
  ASSERT_EQ(v.CmbLista->ListCount(), 1);
  EXPECT_EQ(v.CmbLista->List(0), "TRP - Transferencia entre Posiciones ");
  EXPECT_EQ(v.CmbLista->ListIndex(), 0);
  EXPECT_EQ(VentanaPrueba::TablaActiva(v), "Stk_Quarnel_Sin_Asignar");
  EXPECT_EQ(VentanaPrueba::RsDocumento(v)->State(), ado::adStateOpen);
  EXPECT_TRUE(VentanaPrueba::EsNuevo(v));
  EXPECT_FALSE(VentanaPrueba::EsBorrado(v));
  EXPECT_FALSE(v.NumeroAsignado());

  EXPECT_EQ(Caja("SUCURSAL"), "0001");
  EXPECT_EQ(Caja("NUMERO"), "00000042");
  EXPECT_EQ(Caja("LETRA"), "X");
  // The date comes from the clock SesionVentana fixes at 5 March 2026, shown day/month/year.
  EXPECT_EQ(Caja("FECHA"), "05/03/2026");
  // The user's business unit, found although the name has an apostrophe.
  EXPECT_EQ(Caja("IdDeposito"), "   1");
  EXPECT_EQ(v.LblDescDeposito->Caption(), "Central");
  EXPECT_EQ(Caja("IdMotivoStock"), "1");
  EXPECT_EQ(v.lblDescMotivo->Caption(), "Reubicacion");
  EXPECT_EQ(v.lblDescArticulo->Caption(), "...");
  for (const char* other : {"IdArticulo", "Cantidad", "idPosicionOrigen", "idPosicionDestino"})
    EXPECT_EQ(Caja(other), "") << other;

  // A new document has the third tab disabled; Inicializa restores this same state.
  EXPECT_TRUE(v.SSTab1->TabEnabled(0));
  EXPECT_TRUE(v.SSTab1->TabEnabled(1));
  EXPECT_FALSE(v.SSTab1->TabEnabled(2));
  EXPECT_EQ(v.SSTab1->CurrentTab(), 0);
  EXPECT_TRUE(v.CmbLista->Enabled());
  EXPECT_TRUE(v.Barkon1()->BotonHabilitado("NUEVO"));
  EXPECT_FALSE(v.Barkon1()->BotonHabilitado("BORRAR"));
  EXPECT_TRUE(host.MsgBoxes().empty());
  // The session's access row was written.
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM Control_Acceso").toString(), "1");
}

// Each case ties a slot of TxtFields to its data field, its lookup tag ("Fecha" for the date box),
// its length limit and its tab position.
TEST_F(Ventana, TheBoxesFollowTheirDataFieldsAndLimits) {
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  struct Caso {
    int index;
    const char* dataField;
    const char* tag;
    int maxLength;
    int tabIndex;
  };
  const Caso casos[] = {
      {0, "LETRA", "", 1, 3},
      {1, "NUMERO", "", 8, 2},
      {2, "IdDeposito", "V_TA_Deposito", 4, 6},
      {3, "FECHA", "Fecha", 10, 4},
      {4, "IdArticulo", "v_ma_articulos", 25, 7},
      {5, "Cantidad", "", 11, 12},
      {6, "SUCURSAL", "", 4, 1},
      {7, "IdMotivoStock", "V_TA_MotivoStock", 4, 5},
      {8, "idPosicionOrigen", "ma_posiciones", 25, 39},
      {9, "idPosicionDestino", "ma_posiciones", 25, 41},
  };
  // Checking the bounds first keeps TxtFields(c.index) within 0..9 for every case.
  ASSERT_EQ(v.TxtFields.LBound(), 0);
  ASSERT_EQ(v.TxtFields.UBound(), 9);
  for (const Caso& c : casos) {
    ui::TextBox& t = v.TxtFields(c.index);
    EXPECT_EQ(t.DataField(), c.dataField) << c.index;
    EXPECT_EQ(t.Tag(), c.tag) << c.index;
    EXPECT_EQ(t.MaxLength(), c.maxLength) << c.index;
    EXPECT_EQ(t.TabIndex(), c.tabIndex) << c.index;
  }
  // The same box whatever the case of the name.
  EXPECT_EQ(&v.Campo("iddeposito"), &v.TxtFields(2));
  EXPECT_EQ(&v.Campo("IDPOSICIONORIGEN"), &v.TxtFields(8));
  // Enter in the combo moves to the first box in tab order.
  v.CmbLista->SetFocus();
  // SUCURSAL has tab index 1, the lowest of the boxes, so Enter in the combo must land there.
  v.CmbLista->OperatorKey(ui::Key::Return, 0);
  EXPECT_EQ(v.ActiveControl(), &v.Campo("SUCURSAL"));
}

TEST_F(Ventana, DefaultWarehouseAndReasonEdgeCases) {
  struct Caso {
    const char* nombre;
    const char* usuario;
    std::function<void(dbschema::Fixture&)> datos;
    const char* deposito;
    const char* descDeposito;
    const char* motivo;
    const char* descMotivo;
  };
  const Caso casos[] = {
      {"business unit without a warehouse", "sinunidad", {}, "", "...", "1", "Reubicacion"},
      {"no default reason setting", "o'neil",
       [](dbschema::Fixture& f) { f.Exec("DELETE FROM TA_CONFIGURACION"); }, "   1", "Central", " ",
       "..."},
      {"default reason unknown", "o'neil",
       [](dbschema::Fixture& f) { f.Exec("UPDATE TA_CONFIGURACION SET VALOR = '99'"); }, "   1",
       "Central", "99", "..."},
      {"null descriptions show empty", "o'neil",
       [](dbschema::Fixture& f) {
         f.Exec("UPDATE TA_CONFIGURACION SET VALOR = '7'");
         f.Exec("UPDATE V_TA_DEPOSITO SET Descripcion = NULL");
       },
       "   1", "", "7", ""},
  };
  // Each case rebuilds the fixture through TearDown and SetUp, so the previous case's window and
  // data changes do not carry over.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TearDown();
    SetUp();
    // Set after SetUp, because SetUp puts back the fixture's operator, o'neil.
    gUsuarioSesion = QString::fromUtf8(c.usuario);
    // The changes must be made before Cargar, because Mostrar closes the fixture's connection.
    // Expected results: a unit without a warehouse leaves the box empty and the label "...". A
    // missing setting leaves the reason box " ". An unknown reason keeps 99 with "...".
    if (c.datos) c.datos(*db);
    frmQUARNEL_TRANSFERENCIAS& v = Cargar();
    EXPECT_EQ(Caja("IdDeposito"), c.deposito);
    EXPECT_EQ(v.LblDescDeposito->Caption(), c.descDeposito);
    EXPECT_EQ(Caja("IdMotivoStock"), c.motivo);
    EXPECT_EQ(v.lblDescMotivo->Caption(), c.descMotivo);
    EXPECT_TRUE(host.MsgBoxes().empty());
  }
}

TEST_F(Ventana, LoadStepFailureFollowsTheOperatorsAnswer) {
  // The default-warehouse query fails once; the data layer's dialog is answered Ignore and the
  // window's error routine then gets the closed recordset's error.
  struct Caso {
    // The Ignore for the data layer's dialog is queued ahead of these, so each entry here answers
    // one Form_Load box. Retry followed by Next therefore produces two boxes.
    std::vector<int> respuestas;  // answers of the window's error routine
    const char* motivo;           // what the reason box holds at the end
    int avisosVentana;
  };
  const Caso casos[] = {
      {{rt::kNext}, "1", 1},
      {{rt::kRetry, rt::kNext}, "1", 2},  // the retry runs only the failing step again
      {{rt::kLeave}, "", 1},              // leaving skips the defaults that follow
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.respuestas.front());
    TearDown();
    SetUp();
    // Statements containing this join (the default-warehouse query) fail once with error 208; the
    // later steps run normally.
    ado::faults::FailStatement(QStringLiteral("inner join ta_usuarios"), 208, 1);
    host.QueueAnswer(ui::Mb::Ignore);
    for (int r : c.respuestas) host.QueueAnswer(r);
    frmQUARNEL_TRANSFERENCIAS& v = Cargar();
    int avisos = 0;
    for (const auto& m : host.MsgBoxes())
      if (m.title.contains("Form_Load")) ++avisos;
    EXPECT_EQ(avisos, c.avisosVentana);
    EXPECT_EQ(Caja("IdDeposito"), "");
    EXPECT_EQ(v.LblDescDeposito->Caption(), "...");
    EXPECT_EQ(Caja("IdMotivoStock"), c.motivo);
    // The number comes before the warehouse in the load, so it is already proposed when the
    // failure hits, whatever the answer.
    EXPECT_EQ(Caja("NUMERO"), "00000001");  // the steps before the failure ran
  }
}

TEST_F(Ventana, AStartUpThatEndsTheProgramStopsTheLoad) {
  // rt::End surfaces as rt::ProgramEnded out of Show. The empty combo shows the list is filled
  // only after the start-up returns.
  EXPECT_THROW(Cargar([] { rt::End(1); }), rt::ProgramEnded);
  EXPECT_EQ(ventana->CmbLista->ListCount(), 0);
}

// ---- Numbering --------------------------------------------------------------------------------

TEST_F(Ventana, NumberingProposesTheNextOfOneSequence) {
  struct Caso {
    const char* nombre;
    std::vector<Fila> filas;
    const char* numero;
  };
  // Each case expects the highest TRP number plus one, padded to eight digits. 32767 to 32768
  // checks that the count is not held in sixteen bits. 99999998 to 99999999 is the last value that
  // still fits.
  const Caso casos[] = {
      {"none", {}, "00000001"},
      {"41 under another branch and letter",
       {Movimiento("0007", "00000041", "A"), Movimiento("0001", "00000040", "X")},
       "00000042"},
      {"the maximum is numeric",
       {Movimiento("0001", "00000009", "X"), Movimiento("0001", "00000010", "X")},
       "00000011"},
      {"other document types do not count",
       {Movimiento("0001", "00000005", "X"), Movimiento("0001", "00000900", "X", "ING")},
       "00000006"},
      {"past sixteen bits", {Movimiento("0001", "00032767", "X")}, "00032768"},
      {"the last number that fits", {Movimiento("0001", "99999998", "X")}, "99999999"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TearDown();
    SetUp();
    // The rows go in after SetUp and before Cargar, since Cargar closes the fixture's connection.
    for (const Fila& f : c.filas) ASSERT_TRUE(db->Insert("V_MV_STOCK_QUARNEL", f));
    Cargar();
    EXPECT_EQ(Caja("SUCURSAL"), "0001");
    EXPECT_EQ(Caja("NUMERO"), c.numero);
    EXPECT_EQ(Caja("LETRA"), "X");
    EXPECT_TRUE(host.MsgBoxes().empty());
  }
}

TEST_F(Ventana, NoRoomForANumberProposesNoneAndSaysSoOnce) {
  // 99999999 leaves no eight-digit successor, so no number can be proposed.
  ASSERT_TRUE(db->Insert("V_MV_STOCK_QUARNEL", Movimiento("0001", "99999999", "X")));
  host.QueueAnswer(ui::Mb::OK);
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  EXPECT_EQ(Caja("NUMERO"), "");
  // Proposed more than once during the load (combo, reset), told once.
  ASSERT_EQ(host.MsgBoxes().size(), 1u);
  EXPECT_EQ(host.MsgBoxes()[0].prompt, frmQUARNEL_TRANSFERENCIAS::TextoSinNumero());
  EXPECT_EQ(host.MsgBoxes()[0].title, "Aviso al operador...");
  // A further proposal with still no room shows no second box.
  v.CmbLista_Change();
  EXPECT_EQ(host.MsgBoxes().size(), 1u);
}

TEST_F(Ventana, AFailingNumberQueryLeavesNoStaleNumber) {
  ASSERT_TRUE(db->Insert("V_MV_STOCK_QUARNEL", Movimiento("0001", "00000041", "X")));
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  ASSERT_EQ(Caja("NUMERO"), "00000042");

  // The next statement touching the movement table fails once. Abort answers the data layer's
  // dialog and OK answers the window's no-number notice.
  ado::faults::FailStatement(QStringLiteral("V_MV_STOCK_QUARNEL"), 208, 1);
  host.QueueAnswers({ui::Mb::Abort, ui::Mb::OK});  // the data layer's dialog, then the window's
  v.CmbLista_Click();
  EXPECT_EQ(Caja("NUMERO"), "");
  ASSERT_EQ(host.MsgBoxes().size(), 2u);
  EXPECT_EQ(host.MsgBoxes()[1].prompt, frmQUARNEL_TRANSFERENCIAS::TextoSinNumero());

  // Once the query works again the proposal comes back, and a later failure is told again.
  v.CmbLista_Click();
  EXPECT_EQ(Caja("NUMERO"), "00000042");
  ado::faults::FailStatement(QStringLiteral("V_MV_STOCK_QUARNEL"), 208, 1);
  host.QueueAnswers({ui::Mb::Abort, ui::Mb::OK});
  v.CmbLista_Click();
  // Two more boxes, four in all, so a successful proposal re-arms the once-only notice.
  EXPECT_EQ(host.MsgBoxes().size(), 4u);
}

TEST_F(Ventana, AFixedNumberIsNeitherReadAgainNorTouched) {
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  ASSERT_EQ(Caja("NUMERO"), "00000001");
  VentanaPrueba::Documento(v).Grabar([](const transfer::ClaveDocumento&) { return QStringList(); });
  v.Campo("NUMERO").SetText("00000001");
  v.Campo("LETRA").SetText("Z");
  // A count of -1 makes every matching statement fail, not just one, so any reading of the number
  // during the key or the click would appear in MsgBoxes.
  ado::faults::FailStatement(QStringLiteral("V_MV_STOCK_QUARNEL"), 208, -1);  // would show a box
  int key = 'A';
  v.CmbLista_KeyDown(key, 0);
  v.CmbLista_Click();
  EXPECT_EQ(Caja("NUMERO"), "00000001");
  EXPECT_EQ(Caja("LETRA"), "Z");
  EXPECT_TRUE(host.MsgBoxes().empty());
}

// ---- The combo's keys -------------------------------------------------------------------------

TEST_F(Ventana, ComboKeysAreFilteredAndEachReproposesTheNumber) {
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  struct Caso {
    int key;
    bool passes;
  };
  const Caso casos[] = {{ui::Key::Back, false},   {12, false},
                        {ui::Key::Delete, false}, {'A', false},
                        {ui::Key::F2, false},     {ui::Key::Left, true},
                        {ui::Key::Up, true},      {ui::Key::Right, true},
                        {ui::Key::Down, true},    {ui::Key::Return, true}};
  // `numero` is the next number to store. For example, the first pass stores 00000001, `numero`
  // becomes 2, and the key must propose 00000002.
  int numero = 1;
  for (const Caso& c : casos) {
    // A document stored meanwhile elsewhere: the next key proposes past it.
    ado::Connection cnn;
    cnn.Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=SRV;Database=EMP;"));
    cnn.Execute(QStringLiteral("INSERT INTO V_MV_STOCK_QUARNEL (FECHA, TC, SUCURSAL, NUMERO, "
                               "LETRA, IDARTICULO, CANTIDAD, IDDEPOSITO) VALUES ('2026-03-01', "
                               "'TRP', '0001', '%1', 'X', '1001', 1, '   1')")
                    .arg(numero, 8, 10, QLatin1Char('0')));
    ++numero;
    // CmbLista_KeyDown takes the key by reference and sets it to 0 to swallow it. Only the arrows
    // and Return survive, yet every key, swallowed or not, proposes the number again.
    int key = c.key;
    v.CmbLista_KeyDown(key, 0);
    EXPECT_EQ(key != 0, c.passes) << c.key;
    EXPECT_EQ(Caja("NUMERO"), QString::number(numero).rightJustified(8, '0')) << c.key;
  }
  int ascii = 8;
  // Backspace (8) is swallowed in KeyPress; an ordinary character such as 'a' passes unchanged.
  v.CmbLista_KeyPress(ascii);
  EXPECT_EQ(ascii, 0);
  ascii = 'a';
  v.CmbLista_KeyPress(ascii);
  EXPECT_EQ(ascii, 'a');
}

// ---- Modes ------------------------------------------------------------------------------------

TEST_F(Ventana, DetalleonLocksTheEntryAndSetsTheToolbar) {
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  for (bool off : {true, false}) {
    SCOPED_TRACE(off);
    v.Detalleon(off);
    for (ui::TextBox* t : v.TxtFields.Elements()) EXPECT_EQ(t->Enabled(), !off) << t->DataField();
    EXPECT_EQ(v.CmbLista->Enabled(), !off);
    maker::Barkon& b = *v.Barkon1();
    // Of the seven switches, only C follows the lock. B and D stay off and the rest stay on in
    // both modes.
    const bool esperado[] = {true, false, off, false, true, true, true};
    const bool real[] = {b.BotonA(), b.BotonB(), b.BotonC(), b.BotonD(),
                         b.BotonF(), b.BotonG(), b.BotonH()};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(real[i], esperado[i]) << "switch " << i;
  }
}

TEST_F(Ventana, InicializaResetsWithoutMovingTheCurrentTab) {
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  // Puts the window in a non-new, deleted, locked state with a third tab open, an article typed
  // and a grid cell filled, so that each reset can be seen.
  v.SSTab1->SetTabEnabled(2, true);
  v.SSTab1->SetCurrentTab(2);
  int clicks = 0;
  // Counting tab clicks shows the reset never switches tabs through the click event, even while
  // disabling the current tab.
  v.SSTab1->OnTabClick = [&](int) { ++clicks; };
  VentanaPrueba::EsNuevo(v) = false;
  VentanaPrueba::EsBorrado(v) = true;
  VentanaPrueba::Documento(v).Grabar([](const transfer::ClaveDocumento&) { return QStringList(); });
  v.Detalleon(true);
  v.Campo("IdArticulo").SetText("1001");
  v.GridDetalle->SetTextMatrix(0, 0, "Articulo");

  v.Inicializa();
  EXPECT_EQ(v.SSTab1->CurrentTab(), 2);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(v.SSTab1->TabEnabled(0));
  EXPECT_TRUE(v.SSTab1->TabEnabled(1));
  EXPECT_FALSE(v.SSTab1->TabEnabled(2));
  EXPECT_TRUE(VentanaPrueba::EsNuevo(v));
  EXPECT_FALSE(VentanaPrueba::EsBorrado(v));
  EXPECT_FALSE(v.NumeroAsignado());
  EXPECT_TRUE(v.Campo("NUMERO").Enabled());
  EXPECT_EQ(Caja("IdArticulo"), "");
  // The reset runs the numbering again; with no stored rows it proposes 00000001.
  EXPECT_EQ(Caja("NUMERO"), "00000001");
  EXPECT_EQ(Caja("FECHA"), "05/03/2026");
  EXPECT_EQ(v.GridDetalle->TextMatrix(0, 0), "");
}

TEST_F(Ventana, AsignarDatosShowsTheStoredHeaderAndLocks) {
  Fila f = Movimiento("0001", "00000042", "X");
  f.push_back({"IDMOTIVOSTOCK", "   7"});
  // Entry 7 of Movimiento is IDDEPOSITO. Warehouse 5 has no row in V_TA_DEPOSITO, so its label
  // must read "...".
  f[7] = {"IDDEPOSITO", "   5"};  // a warehouse that is not in the table
  ASSERT_TRUE(db->Insert("V_MV_STOCK_QUARNEL", f));
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  QString sql = QStringLiteral("Select * from v_mv_stock_quarnel where numero='00000042'");
  // Loads the stored row into the window's document recordset, which AsignarDatos then reads from.
  gBaseDatos->AbrirRecordset(sql, *VentanaPrueba::RsDocumento(v), gBaseDatos->gCnn.Get(), 2, 3, -1,
                             true);

  v.AsignarDatos();
  EXPECT_EQ(Caja("IdDeposito"), "   5");
  EXPECT_EQ(v.LblDescDeposito->Caption(), "...");
  EXPECT_EQ(Caja("IdMotivoStock"), "   7");
  EXPECT_EQ(v.lblDescMotivo->Caption(), "");  // a null description
  EXPECT_FALSE(Caja("FECHA").isEmpty());
  // AsignarDatos closes the recordset once the header is copied into the boxes.
  EXPECT_EQ(VentanaPrueba::RsDocumento(v)->State(), ado::adStateClosed);
  EXPECT_FALSE(v.Campo("LETRA").Enabled());
  EXPECT_TRUE(v.Barkon1()->BotonC());
  EXPECT_TRUE(host.MsgBoxes().empty());
}

// ---- Closing ----------------------------------------------------------------------------------

TEST_F(Ventana, ClosingWritesTheExitOnceAndEndsTheProgram) {
  frmQUARNEL_TRANSFERENCIAS& v = Cargar();
  ASSERT_EQ(gfrmQUARNEL_TRANSFERENCIAS, &v);
  // The window's close writes EGRESO into the access row, hides the window, clears the global
  // window pointer and drops gBaseDatos, then ends the program with rt::ProgramEnded.
  EXPECT_THROW(v.OperatorClose(), rt::ProgramEnded);
  EXPECT_FALSE(v.Visible());
  EXPECT_EQ(gfrmQUARNEL_TRANSFERENCIAS, nullptr);
  EXPECT_FALSE(gBaseDatos.Exists());
  EXPECT_FALSE(Valor("SELECT EGRESO FROM Control_Acceso").toString().isEmpty());

  // The toolbar's close after the window's: nothing runs a second time.
  int cancel = 0;
  // A later Form_Unload finds the session already gone. It leaves `cancel` at 0 and throws
  // nothing, so the exit is neither written nor raised again.
  EXPECT_NO_THROW(v.Form_Unload(cancel));
  EXPECT_EQ(cancel, 0);
  EXPECT_FALSE(gBaseDatos.Exists());
}

}  // namespace
