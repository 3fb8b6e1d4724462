// The lookup controller: the statement it builds on each route, the row limit, and what a lookup
// leaves in its variables after the list or tree dialog closes; the three pickers.

#include "lookup/consulta.h"

#include <gtest/gtest.h>

#include <QFile>

#include "lookup/lib_frmcons3.h"
#include "lookup/lib_frmcons3tree.h"
#include "sesion_consulta.h"

namespace {

// Fixture for the controller: each test starts with the definitions file freshly written in the
// temporary home and with masks on, so table names go through consultas.kvt unless a test turns
// them off.
class Controlador : public SesionConsulta {
 protected:
  void SetUp() override {
    SesionConsulta::SetUp();
    // The path is set first because CrearDefinicionesConsulta writes to whatever path
    // gRutaMascaraConsultas holds at that moment.
    gConsulta->gRutaMascaraConsultas = home.file("consultas.kvt");
    gConsulta->gUsarMascarasConsultas = true;
    CrearDefinicionesConsulta();
  }
  // One lookup through ConsultaSearch with the given arguments.
  void Buscar(const QString& sql, rt::CollectionPtr cmps = nullptr, bool arbol = false,
              QString where = {}) {
    // Kept in members so a test can see what ConsultaSearch leaves in the caller's collection; the
    // list lookup test expects the pointer to come back null.
    cmpsPasados = cmps;
    QString clave, campo, opcional, defecto;
    ultimoWhere = where;
    gConsulta->ConsultaSearch(sql, cmpsPasados, clave, campo, ultimoWhere, opcional, arbol,
                              defecto);
  }
  rt::CollectionPtr cmpsPasados;
  QString ultimoWhere;
};

// Zero, a blank, letters and a negative all fall back to 1000. A decimal is rounded with halves
// going to the even neighbour, as 12.5 to 12 and 13.5 to 14 show.
TEST(LimiteFilas, ReadsTheLeadingNumber) {
  const std::pair<const char*, long> casos[] = {{"250", 250}, {"0", 1000},   {"", 1000},
                                                {" ", 1000},  {"abc", 1000}, {"12.5", 12},
                                                {"13.5", 14}, {"-5", 1000}};
  for (auto [texto, limite] : casos) EXPECT_EQ(LimiteFilasConsulta(texto), limite) << texto;
}

// V_MA_ARTICULOS, in either case, becomes VT_MA_ARTICULOS with with(nolock) and the definition's
// SUSPENDIDO = 0, and the search column comes back as the ORDER BY column. A caller's condition on
// a table lookup returns wrapped as ' (…) '. A full SELECT gets ' WHERE ' and the condition: bare
// for 'x' and '(A=1)', wrapped otherwise, with a leading WHERE dropped. The view name is swapped
// even there.
TEST_F(Controlador, BuildsTheStatementOfEachRoute) {
  Exec(
      "CREATE TABLE T_SONDA (ID INT, CODIGO VARCHAR(10), DESCRIPCION VARCHAR(40), "
      "FECHAHORA_GRABACION DATETIME, PRECIO NUMERIC(18,4))");
  Exec("CREATE TABLE T_SOLO_ID (ID INT, FECHAHORA_MODIFICACION DATETIME)");
  struct Caso {
    const char* sql;
    const char* where;
    const char* campo;  // CampoBusqueda given
    bool mascaras;
    const char* sentencia;
    const char* campoFinal;
    const char* whereFinal;
  };
  const Caso casos[] = {
      {"V_MA_ARTICULOS", "", "", true,
       "SELECT TOP 1000 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS  with(nolock)  WHERE "
       "SUSPENDIDO = 0 ORDER BY DESCRIPCION",
       "DESCRIPCION", ""},
      {"v_ma_articulos", "", "", true,
       "SELECT TOP 1000 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS  with(nolock)  WHERE "
       "SUSPENDIDO = 0 ORDER BY DESCRIPCION",
       "DESCRIPCION", ""},
      {"VT_CLIENTES", "", "", true,
       "SELECT TOP 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES  with(nolock)  WHERE "
       "Dada_De_Baja = 0 ORDER BY RAZON_SOCIAL",
       "RAZON_SOCIAL", ""},
      {"MA_CUENTAS", "CODIGO > '1'", "", true,
       "SELECT TOP 1000 DESCRIPCION,CODIGO FROM MA_CUENTAS  with(nolock)  WHERE  (CODIGO > "
       "'1')  ORDER BY DESCRIPCION",
       "DESCRIPCION", " (CODIGO > '1') "},
      {"V_TA_UNIDAD", "", "", true,
       "SELECT TOP 1000 Descripcion,IdUnidad FROM V_TA_UNIDAD  ORDER BY IdUnidad", "IdUnidad", ""},
      {"T_SONDA", "", "", false,
       "SELECT TOP 1000 PRECIO,DESCRIPCION,CODIGO FROM T_SONDA  ORDER BY DESCRIPCION",
       "DESCRIPCION", ""},
      {"T_SOLO_ID", "", "ID", false, "SELECT TOP 1000  *  FROM T_SOLO_ID  ORDER BY ID", "ID", ""},
      {"SELECT a FROM t", "A=1", "", true, "SELECT a FROM t WHERE  (A=1) ", "", " WHERE  (A=1) "},
      {"SELECT a FROM t", "x", "", true, "SELECT a FROM t WHERE x", "", " WHERE x"},
      {"SELECT a FROM t", "(A=1)", "", true, "SELECT a FROM t WHERE (A=1)", "", " WHERE (A=1)"},
      {"SELECT a FROM t", " (A=1)", "", true, "SELECT a FROM t WHERE  ( (A=1)) ", "",
       " WHERE  ( (A=1)) "},
      {"SELECT a FROM t", "WHERE A=1", "", true, "SELECT a FROM t WHERE  ( A=1) ", "",
       " WHERE  ( A=1) "},
      {"select * from V_MA_ARTICULOS order by 1", "", "", true,
       "select * from VT_MA_ARTICULOS order by 1", "", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.sql);
    // Masks are off for the two scratch tables, so the column list comes from the table itself.
    // T_SONDA shows PRECIO, DESCRIPCION and CODIGO but not ID or FECHAHORA_GRABACION, and
    // T_SOLO_ID, given ID as its search column, selects *.
    gConsulta->gUsarMascarasConsultas = c.mascaras;
    QString campo = c.campo, where = c.where, sentencia;
    ASSERT_TRUE(gConsulta->ArmarSentencia(c.sql, campo, where, {}, sentencia));
    EXPECT_EQ(sentencia, c.sentencia);
    EXPECT_EQ(campo, c.campoFinal);
    EXPECT_EQ(where, c.whereFinal);
  }
  EXPECT_TRUE(host.Calls().empty());
}

TEST_F(Controlador, RowLimitAndOptionalStatementAndMissingFile) {
  Configuracion("TopConsArt", "250");
  QString campo, where, sentencia;
  ASSERT_TRUE(gConsulta->ArmarSentencia("MA_CUENTAS", campo, where, {}, sentencia));
  EXPECT_TRUE(sentencia.startsWith("SELECT TOP 250 DESCRIPCION,CODIGO FROM")) << sentencia;
  // No definition: the ready-made statement wins over the generated one.
  ASSERT_TRUE(gConsulta->ArmarSentencia("T_NADA", campo, where, "SELECT 1", sentencia));
  EXPECT_EQ(sentencia, "SELECT 1");
  // Without the definitions file the lookup is built from the table's columns.
  QFile::remove(gConsulta->gRutaMascaraConsultas);
  // campo still holds DESCRIPCION from the first build; clearing it lets this build pick its own
  // search column rather than reuse that one.
  campo.clear();
  ASSERT_TRUE(gConsulta->ArmarSentencia("MA_CUENTAS", campo, where, {}, sentencia));
  // With the file gone there is no VT_ mapping, no with(nolock) and no definition condition: the
  // statement names MA_CUENTAS as given, with its columns taken from the table.
  EXPECT_EQ(sentencia, "SELECT TOP 250 DESCRIPCION,CODIGO FROM MA_CUENTAS  ORDER BY DESCRIPCION");
}

TEST_F(Controlador, DefinitionsFileRemovedDuringTheSessionStillGivesAWorkingLookup) {
  ASSERT_TRUE(db->Insert("MA_CUENTAS", {{"CODIGO", "1"}, {"DESCRIPCION", "Caja"}}));
  QFile::remove(gConsulta->gRutaMascaraConsultas);
  QString vista;
  int filas = -1;
  // The handler runs when the list dialog is shown modally. It records the statement and row
  // count, then accepts with the first row selected, so ValorDevuelto takes that row's CODIGO.
  host.OnModal("Lib_FrmCons3", [&](ui::Form& f) {
    auto& d = static_cast<Lib_FrmCons3&>(f);
    vista = d.sql;
    filas = d.ListView1.ListItems().Count();
    d.CmdAceptar_Click();
  });
  gConsulta->CampoDevuelto = "CODIGO";
  Buscar("MA_CUENTAS");
  EXPECT_TRUE(host.MsgBoxes().empty());
  EXPECT_TRUE(vista.startsWith("SELECT TOP 1000 DESCRIPCION,CODIGO FROM MA_CUENTAS")) << vista;
  EXPECT_EQ(filas, 1);
  EXPECT_EQ(gConsulta->ValorDevuelto.ToString(), "1");
}

// The definition allows A1 or A2, and the search 'Aran' matches A2 and A3, so only A2 may be
// listed; were the OR condition joined to the search without parentheses, A1 would get through on
// the OR side.
TEST_F(Controlador, DefinitionConditionWithOrKeepsApartFromTheSearchConditions) {
  Articulo("A1", "Tornillo");
  Articulo("A2", "Arandela");
  Articulo("A3", "Arandela grande");
  QFile f(gConsulta->gRutaMascaraConsultas);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // A record is four blank-padded fields of 100, 100, 500 and 500 bytes (title, table, columns
  // between bars, condition), ended by CRLF.
  f.write(QByteArray("ARTICULOS").leftJustified(100, ' ') +
          QByteArray("V_MA_ARTICULOS").leftJustified(100, ' ') +
          QByteArray("|DESCRIPCION|IDARTICULO|").leftJustified(500, ' ') +
          QByteArray("IDARTICULO = 'A1' OR IDARTICULO = 'A2'").leftJustified(500, ' ') + "\r\n");
  f.close();
  QStringList filas;
  host.OnModal("Lib_FrmCons3", [&](ui::Form& f) {
    auto& d = static_cast<Lib_FrmCons3&>(f);
    int f5 = ui::Key::F5;
    // Text in the first box plus F5 filters on the server by adding a condition to the statement,
    // rather than searching the loaded rows.
    d.CmbSearch(0).SetText("Aran");
    d.CmbSearch_KeyDown(0, f5, 0);
    for (const auto& it : d.ListView1.Items()) filas << it->SubItems(1);
    d.CmdCancelar_Click();
  });
  Buscar("V_MA_ARTICULOS");
  // Only the row that is in the definition and matches the search box.
  EXPECT_EQ(filas, QStringList({"A2"}));
}

// A definition that names one column cannot open the list: the operator gets one message, no
// dialog appears, and ValorDevuelto and CampoDevuelto keep what they held.
TEST_F(Controlador, OneColumnDefinitionAsksForConfigurationAndShowsNoDialog) {
  QFile f(gConsulta->gRutaMascaraConsultas);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray("X").leftJustified(100, ' ') +
          QByteArray("MA_CUENTAS").leftJustified(100, ' ') +
          QByteArray("|DESCRIPCION|").leftJustified(500, ' ') + QByteArray(500, ' ') + "\r\n");
  f.close();
  gConsulta->CampoDevuelto = "CODIGO";
  gConsulta->ValorDevuelto = QString("antes");
  host.QueueAnswer(ui::Mb::OK);
  Buscar("MA_CUENTAS");
  ASSERT_EQ(host.MsgBoxes().size(), 1u);
  EXPECT_EQ(host.MsgBoxes()[0].prompt, "Debe configurar la consulta para esta tabla");
  EXPECT_EQ(host.MsgBoxes()[0].style, 64);
  EXPECT_EQ(host.MsgBoxes()[0].title, "Aviso al operador");
  EXPECT_TRUE(host.ModalShows().isEmpty());
  EXPECT_EQ(gConsulta->ValorDevuelto.ToString(), "antes");
  EXPECT_EQ(gConsulta->CampoDevuelto, "CODIGO");
  // With a search column given the lookup runs.
  QString campo = "DESCRIPCION", where, sentencia;
  EXPECT_TRUE(gConsulta->ArmarSentencia("MA_CUENTAS", campo, where, {}, sentencia));
}

// A3 is suspended, so SUSPENDIDO = 0 leaves two rows; typing 'torn' in the first box selects
// Tornillo before Accept.
TEST_F(Controlador, ListLookupReturnsTheChosenRowAndEmptiesTheCallersCollection) {
  Articulo("A1", "Tornillo");
  Articulo("A2", "Arandela");
  Articulo("A3", "Suspendido", true);
  QString vista;
  int filas = -1;
  host.OnModal("Lib_FrmCons3", [&](ui::Form& f) {
    auto& d = static_cast<Lib_FrmCons3&>(f);
    vista = d.sql;
    filas = d.ListView1.ListItems().Count();
    d.CmbSearch(0).SetText("torn");
    d.CmdAceptar_Click();
  });
  // Each name asks for that column of the chosen row, matched ignoring case; NoEsColumna matches
  // no column and repeats the value before it, so both entries read Tornillo.
  auto cmps = rt::Collection::New();
  cmps->Add(QString("Descripcion"));
  cmps->Add(QString("NoEsColumna"));
  gConsulta->CampoDevuelto = "IdArticulo";
  gConsulta->Checks = false;
  Buscar("V_MA_ARTICULOS", cmps);
  EXPECT_TRUE(vista.startsWith("SELECT TOP 1000 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS"));
  EXPECT_EQ(filas, 2);
  EXPECT_EQ(gConsulta->ValorDevuelto.ToString(), "A1");
  ASSERT_TRUE(gConsulta->Valores);
  ASSERT_EQ(gConsulta->Valores->Count(), 2);
  EXPECT_EQ(gConsulta->Valores->Item(1).ToString(), "Tornillo");
  EXPECT_EQ(gConsulta->Valores->Item(2).ToString(), "Tornillo");  // unknown name repeats
  ASSERT_TRUE(gConsulta->Cantidades);
  EXPECT_EQ(gConsulta->Cantidades->Count(), 0);
  EXPECT_EQ(cmps->Count(), 0);  // emptied in place
  // The caller's pointer is reset and CampoDevuelto cleared, so the next lookup starts without
  // either.
  EXPECT_FALSE(cmpsPasados);
  EXPECT_TRUE(gConsulta->CampoDevuelto.isEmpty());

  // Cancelling empties the value and leaves no Valores; a check lookup resets Checks.
  host.OnModal("Lib_FrmCons3",
               [](ui::Form& f) { static_cast<Lib_FrmCons3&>(f).CmdCancelar_Click(); });
  gConsulta->Checks = true;
  Buscar("V_MA_ARTICULOS");
  EXPECT_EQ(gConsulta->ValorDevuelto.ToString(), "");
  EXPECT_FALSE(gConsulta->Valores);
  EXPECT_FALSE(gConsulta->Checks);
}

// Although ConsultaSearch gets '|A1|A2|' as its default, the check list opens with neither row
// ticked, and accepting leaves Valores present but empty.
TEST_F(Controlador, ACheckLookupOpensWithNoRowChecked) {
  Articulo("A1", "Tornillo");
  Articulo("A2", "Arandela");
  int filas = -1, marcadas = -1;
  host.OnModal("Lib_FrmCons3", [&](ui::Form& f) {
    auto& d = static_cast<Lib_FrmCons3&>(f);
    filas = d.ListView1.ListItems().Count();
    marcadas = 0;
    for (const auto& it : d.ListView1.Items()) marcadas += it->Checked() ? 1 : 0;
    d.CmdAceptar_Click();
  });
  gConsulta->CampoDevuelto = "IdArticulo";
  gConsulta->Checks = true;
  rt::CollectionPtr cmps;
  QString clave, campo, where, opcional, defecto = "|A1|A2|";
  bool arbol = false;
  gConsulta->ConsultaSearch("V_MA_ARTICULOS", cmps, clave, campo, where, opcional, arbol, defecto);
  EXPECT_EQ(filas, 2);
  EXPECT_EQ(marcadas, 0);
  ASSERT_TRUE(gConsulta->Valores);
  EXPECT_EQ(gConsulta->Valores->Count(), 0);
  EXPECT_FALSE(gConsulta->Checks);
}

// Cantidades is compared by pointer: the tree lookup keeps the very collection the list lookup on
// V_TA_DEPOSITO left behind, while Valores comes back empty.
TEST_F(Controlador, TreeLookupKeepsTheQuantitiesOfTheLastListLookup) {
  Familia("01", "Bebidas");
  Familia("0101", "Gaseosas");
  host.OnModal("Lib_FrmCons3",
               [](ui::Form& f) { static_cast<Lib_FrmCons3&>(f).CmdAceptar_Click(); });
  gConsulta->CampoDevuelto = "IdDeposito";
  Buscar("V_TA_DEPOSITO");
  const rt::CollectionPtr cantidades = gConsulta->Cantidades;
  ASSERT_TRUE(cantidades);
  host.OnModal("Lib_FrmCons3Tree", [](ui::Form& f) {
    auto& d = static_cast<Lib_FrmCons3Tree&>(f);
    // Node keys carry an A before the family code: finding A0101 selects Gaseosas, whose code 0101
    // is returned.
    d.TreeV.SetSelectedItem(d.TreeV.Nodes().Find("A0101"));
    d.CmdAceptar_Click();
  });
  gConsulta->CampoDevuelto = "IDFAMILIA";
  Buscar("SELECT IdFamilia, Descripcion FROM V_TA_FAMILIAS ORDER BY IdFamilia", nullptr, true);
  EXPECT_EQ(gConsulta->ValorDevuelto.ToString(), "0101");
  EXPECT_EQ(gConsulta->Cantidades, cantidades);
  ASSERT_TRUE(gConsulta->Valores);
  EXPECT_EQ(gConsulta->Valores->Count(), 0);
}

// One handler serves all three pickers: it records each row's text and tick, ticks every row when
// the dialog is in check mode, then accepts.
TEST_F(Controlador, PickersListOptionsAndFileLines) {
  QStringList filas;
  QList<bool> marcas;
  host.OnModal("Lib_FrmCons3", [&](ui::Form& f) {
    auto& d = static_cast<Lib_FrmCons3&>(f);
    filas.clear();
    marcas.clear();
    for (const auto& it : d.ListView1.Items()) {
      filas << it->Text();
      marcas << it->Checked();
    }
    if (d.CheckBoxes)
      for (const auto& it : d.ListView1.Items()) it->SetChecked(true);
    d.CmdAceptar_Click();
  });
  // Each option's first character is its starting tick, 1 for ticked and 0 for not, and the rest
  // is its text. The call returns an empty string, and the ticked texts go to Valores.
  EXPECT_EQ(gConsulta->CheckOpciones("Opciones", nullptr, {"1Primera", "0Segunda"}), "");
  EXPECT_EQ(filas, QStringList({"Primera", "Segunda"}));
  EXPECT_EQ(marcas, QList<bool>({true, false}));
  ASSERT_TRUE(gConsulta->Valores);
  ASSERT_EQ(gConsulta->Valores->Count(), 2);
  EXPECT_EQ(gConsulta->Valores->Item(2).ToString(), "Segunda");

  EXPECT_EQ(gConsulta->MenuOpciones("Menu", {"Uno", "Dos"}), "Uno");
  EXPECT_EQ(filas, QStringList({"Uno", "Dos"}));

  // Lines end at CRLF or at a lone CR, and the non-UTF-8 byte in the second line reads as the
  // single character the expected list shows. The first line, selected on accept, is returned.
  testutil::writeBytes(home.file("lista.txt"), "linea 1\r\nl\xednea 2\rtres");
  EXPECT_EQ(gConsulta->ConsultaDesdeArchivo("Archivo", home.file("lista.txt")), "linea 1");
  EXPECT_EQ(filas, QStringList({"linea 1", QString::fromUtf8("línea 2"), "tres"}));

  host.QueueAnswer(ui::Mb::OK);
  EXPECT_EQ(gConsulta->ConsultaDesdeArchivo("Archivo", home.file("no.txt")), "");
  ASSERT_EQ(host.MsgBoxes().size(), 1u);
  EXPECT_EQ(host.MsgBoxes()[0].prompt,
            "No existe el archivo " + home.file("no.txt") + " que desea consultar consulta ");
}

}  // namespace
