// The list lookup dialog: loading columns and rows, pre-checked values, stock colours, the
// server filter of the search boxes, local search and ordering, accepting, the list keys, the
// missing-stock note and the column widths file.

#include <gtest/gtest.h>

#include "lookup/lib_frmcons3.h"
#include "platform/runtime/strings.h"
#include "sesion_consulta.h"

namespace {

// Three articles whose codes A1, A2 and A12 sort as text to A1, A12, A2, an order many checks
// below rely on.
class Lista : public SesionConsulta {
 protected:
  void SetUp() override {
    SesionConsulta::SetUp();
    Articulo("A1", "Tornillo");
    Articulo("A2", "Arandela");
    Articulo("A12", "Bulon");
  }
  // Loads the dialog on a statement, as the controller's Show does.
  Lib_FrmCons3& Cargar(const QString& sql) {
    // The statement must be set before Load, which runs it and builds the columns, search boxes
    // and rows from the result.
    d.sql = sql;
    d.Load();
    return d;
  }
  QStringList Columna(int col) const {
    QStringList r;
    for (const auto& it : d.ListView1.Items()) r << it->CellText(col);
    return r;
  }
  Lib_FrmCons3 d;
};

TEST_F(Lista, LoadsColumnsBoxesAndRows) {
  Cargar("SELECT IdArticulo, Descripcion, IdUnidad FROM V_MA_ARTICULOS ORDER BY IdArticulo");
  ASSERT_EQ(d.ListView1.ColumnHeaders().Count(), 3);
  EXPECT_EQ(d.ListView1.ColumnHeaders().Item(2).Text(), "Descripcion");
  EXPECT_EQ(d.CmbSearch.Count(), 3);
  // Search boxes count from 0 and headers from 1; a box's Tag names its column, and TabIndex rises
  // by one per box.
  EXPECT_EQ(d.CmbSearch(1).Tag(), "Descripcion");
  EXPECT_EQ(d.CmbSearch(2).TabIndex(), d.CmbSearch(0).TabIndex() + 2);
  // Widths: 25 characters, a text of 100 capped at 60 (90 twips a character).
  EXPECT_EQ(d.ListView1.ColumnHeaders().Item(1).Width(), 25 * 90);
  EXPECT_EQ(d.ListView1.ColumnHeaders().Item(2).Width(), 60 * 90);
  // A box starts where its column does, after the first column's 25 × 90 = 2250, and is 50
  // narrower than its column: 5400 − 50 = 5350.
  EXPECT_EQ(d.CmbSearch(1).Left(), 25 * 90);
  EXPECT_EQ(d.CmbSearch(1).Width(), 60 * 90 - 50);
  EXPECT_EQ(Columna(0), QStringList({"A1", "A12", "A2"}));
  EXPECT_EQ(d.ListView1.SelectedItem(), d.ListView1.Items()[0].get());
  EXPECT_EQ(d.TablaConsulta(), "V_MA_ARTICULOS");
  EXPECT_TRUE(d.SqlInicial().endsWith("IdArticulo "));

  // A blank statement: no columns, no rows; an empty result: columns only.
  Lib_FrmCons3 vacio;
  vacio.Load();
  EXPECT_EQ(vacio.ListView1.ColumnHeaders().Count(), 0);
  Lib_FrmCons3 sinFilas;
  // '@10' in ValoresDefault asks for wider columns; the empty result still yields its one column.
  sinFilas.ValoresDefault = "@10";
  sinFilas.sql = "SELECT Descripcion FROM V_MA_ARTICULOS WHERE 1 = 0";
  sinFilas.Load();
  EXPECT_EQ(sinFilas.ListView1.ColumnHeaders().Count(), 1);
  EXPECT_EQ(sinFilas.ListView1.ColumnHeaders().Item(1).Width(), 60 * 90);  // articles: no +10
  EXPECT_EQ(sinFilas.ListView1.ListItems().Count(), 0);
  // A number column is 12 wide whatever its size; "@10" widens the others of a lookup that is
  // not of articles.
  Lib_FrmCons3 numeros;
  numeros.ValoresDefault = "@10";
  numeros.sql = "SELECT CAPACIDAD, IdPosicion FROM MA_POSICIONES";
  numeros.Load();
  ASSERT_EQ(numeros.ListView1.ColumnHeaders().Count(), 2);
  // 22 × 90 is a number column's fixed 12 plus the 10 of '@10'.
  EXPECT_EQ(numeros.ListView1.ColumnHeaders().Item(1).Width(), 22 * 90);
  EXPECT_EQ(numeros.ListView1.ColumnHeaders().Item(2).Width(), 35 * 90);
}

// The database rejects the statement: one message names the missing table and is answered with
// Ignore, and the list keeps no columns.
TEST_F(Lista, StatementTheDatabaseRejectsIsReportedOnce) {
  host.QueueAnswer(ui::Mb::Ignore);
  Cargar("SELECT X FROM NO_EXISTE");
  ASSERT_EQ(host.MsgBoxes().size(), 1u);
  EXPECT_TRUE(host.MsgBoxes()[0].prompt.contains("NO_EXISTE")) << host.MsgBoxes()[0].prompt;
  EXPECT_EQ(d.ListView1.ColumnHeaders().Count(), 0);
  d.CmdAceptar_Click();  // nothing selected: hides, returns nothing
  EXPECT_TRUE(d.ValorDevuelto.IsEmpty());
}

// A NULL cell shows empty and raises no prompt. ValoresDefault ticks a row only when its whole
// IdArticulo stands between bars, so '|A12|' ticks A12 and not A1.
TEST_F(Lista, NullCellsShowEmptyAndDefaultValuesCheckWholeValues) {
  Exec("UPDATE V_MA_ARTICULOS SET Descripcion = NULL WHERE IdArticulo = 'A2'");
  d.CheckBoxes = true;
  d.CampoDevuelto = "IdArticulo";
  d.ValoresDefault = "|A12|";
  Cargar("SELECT Presentacion, IdArticulo, Descripcion FROM V_MA_ARTICULOS ORDER BY IdArticulo");
  EXPECT_TRUE(host.Calls().empty());
  EXPECT_EQ(Columna(2), QStringList({"Tornillo", "Bulon", ""}));
  QList<bool> marcas;
  for (const auto& it : d.ListView1.Items()) marcas << it->Checked();
  EXPECT_EQ(marcas, QList<bool>({false, true, false}));  // A1 is part of "A12" but not it
}

// Joining VT_MA_ARTICULOS makes this an article lookup, so with MuestraStock set each row is bold
// and its Stock cell takes one of StkNivel1 to 4. The (PUNTOPEDIDO, Stock) pairs (0,3), (5,9),
// (5,4), (5,5), (-1,9) and (0,0) give 1, 2, 3, 4, 4 and 4.
TEST_F(Lista, ArticleRowsTakeTheStockLevelColour) {
  d.MuestraStock = "si";
  d.StkNivel1 = QString("1");
  d.StkNivel2 = QString("2");
  d.StkNivel3 = QString("3");
  d.StkNivel4 = QString("4");
  Cargar(
      "SELECT x.* FROM (SELECT 'A' AS c, 0 AS PUNTOPEDIDO, 3 AS Stock UNION ALL SELECT 'B', "
      "5, 9 UNION ALL SELECT 'C', 5, 4 UNION ALL SELECT 'D', 5, 5 UNION ALL SELECT 'E', -1, 9 "
      "UNION ALL SELECT 'F', 0, 0) x, VT_MA_ARTICULOS a WHERE a.IdArticulo = 'A1' ORDER BY c");
  std::vector<int> colores;
  for (const auto& it : d.ListView1.Items()) {
    EXPECT_TRUE(it->Bold());
    colores.push_back(it->Format(2).foreColor);
  }
  EXPECT_EQ(colores, (std::vector<int>{1, 2, 3, 4, 4, 4}));
}

TEST_F(Lista, F5AddsConditionsThatAccumulateAndNewSearchDropsThem) {
  Cargar("SELECT IdArticulo, Descripcion FROM V_MA_ARTICULOS ORDER BY IdArticulo");
  int f5 = ui::Key::F5;
  // 'tor*' becomes like 'tor%%': the star turns into % and a % is added at the end. The condition
  // goes before ORDER BY, the rows reload to A1 alone, and the box is emptied.
  d.CmbSearch(1).SetText("tor*");
  d.CmbSearch_KeyDown(1, f5, 0);
  EXPECT_EQ(d.sql,
            "SELECT IdArticulo, Descripcion FROM V_MA_ARTICULOS  where Descripcion like 'tor%%' "
            "ORDER BY IdArticulo  ");
  EXPECT_EQ(Columna(0), QStringList({"A1"}));
  EXPECT_EQ(d.CmbSearch(1).Text(), "");

  // The LIKE form: blanks become wildcards; an apostrophe stays inside the literal.
  d.CfgUsaConsultaLIKE = true;
  // The second condition is joined to the first with and, each in parentheses, and the text gets %
  // at both ends; no article matches both.
  f5 = ui::Key::F5;
  d.CmbSearch(0).SetText("o'a x");
  d.CmbSearch_KeyDown(0, f5, 0);
  EXPECT_EQ(d.sql,
            "SELECT IdArticulo, Descripcion FROM V_MA_ARTICULOS  where (Descripcion like "
            "'tor%%') and (IdArticulo like '%o''a%x%') ORDER BY IdArticulo   ");
  EXPECT_TRUE(host.Calls().empty());
  EXPECT_EQ(d.ListView1.ListItems().Count(), 0);

  // New search drops every added condition: the statement returns to the initial one plus a blank,
  // and all three rows come back.
  d.CmdNueva_Click();
  EXPECT_EQ(d.sql, d.SqlInicial() + " ");
  EXPECT_EQ(d.ListView1.ListItems().Count(), 3);
}

TEST_F(Lista, LocalSearchSortingAndDateOrdering) {
  Cargar(
      "SELECT a.IdArticulo, a.Descripcion, FechaHora FROM V_MA_ARTICULOS a LEFT JOIN "
      "V_MV_FALTANTES f ON f.IdArticulo = a.IdArticulo");
  struct Caso {
    int caja;
    const char* texto;
    const char* elegido;
  };
  // Typing searches the loaded rows: the text is trimmed and matched, in any case, against the
  // start of the box's column. 'zzz' matches nothing and leaves A12 selected, and an empty box
  // goes back to the first row.
  const Caso casos[] = {{1, " aRAN ", "A2"}, {0, "a12", "A12"}, {1, "zzz", "A12"}, {1, "", "A1"}};
  for (const Caso& c : casos) {
    d.CmbSearch(c.caja).SetText(c.texto);
    ASSERT_TRUE(d.ListView1.SelectedItem()) << c.texto;
    EXPECT_EQ(d.ListView1.SelectedItem()->Text(), c.elegido) << c.texto;
  }
  // Every header click flips the one sort order.
  d.ListView1.OperatorClickColumn(2);
  EXPECT_EQ(d.ListView1.SortOrder(), 1);
  EXPECT_EQ(Columna(1), QStringList({"Tornillo", "Bulon", "Arandela"}));
  d.ListView1.OperatorClickColumn(1);
  EXPECT_EQ(d.ListView1.SortOrder(), 0);
  EXPECT_EQ(Columna(0), QStringList({"A1", "A12", "A2"}));
  // A date column reloads in server order and leaves the statement as it was.
  const QString antes = d.sql;
  d.ListView1.OperatorClickColumn(3);
  EXPECT_EQ(d.sql, antes);
  EXPECT_FALSE(d.ListView1.Sorted());
  EXPECT_FALSE(d.OrdenarPorLwv);
  EXPECT_EQ(d.ListView1.ListItems().Count(), 3);
}

// The collection's ' descripcion ' and the lower-case returned column both match, ignoring case
// and surrounding blanks; 'Bul' in the first box, Descripcion, selects Bulon, code A12.
TEST_F(Lista, AcceptAndCancel) {
  d.CmpsDevueltos = rt::Collection::New();
  d.CmpsDevueltos->Add(QString("  descripcion "));
  d.CampoDevuelto = "idarticulo";
  Cargar("SELECT Descripcion, Presentacion, IdArticulo FROM V_MA_ARTICULOS ORDER BY 1");
  d.CmbSearch(0).SetText("Bul");
  d.CmdAceptar_Click();
  EXPECT_EQ(d.ValorDevuelto.ToString(), "A12");
  ASSERT_EQ(d.Valores->Count(), 1);
  EXPECT_EQ(d.Valores->Item(1).ToString(), "Bulon");
  // No selection: nothing new.
  d.Form_Load();
  d.ListView1.SetSelectedItem(nullptr);
  d.CmdAceptar_Click();
  EXPECT_EQ(d.ValorDevuelto.ToString(), "A12");
  EXPECT_EQ(d.Valores->Count(), 0);
  // Check mode with no returned column: the first column of every checked row.
  d.CheckBoxes = true;
  d.CampoDevuelto.clear();
  d.Form_Load();
  // Rows are ordered by Descripcion, so unticking the second row drops Bulon and leaves Arandela
  // and Tornillo; with no returned column, the first column's name becomes CampoDevuelto.
  d.CmdTodos_Click();
  d.ListView1.Items()[1]->SetChecked(false);
  d.CmdAceptar_Click();
  EXPECT_EQ(d.CampoDevuelto, "Descripcion");
  ASSERT_EQ(d.Valores->Count(), 2);
  EXPECT_EQ(d.Valores->Item(2).ToString(), "Tornillo");
  d.CmdCancelar_Click();
  EXPECT_EQ(d.ValorDevuelto.ToString(), "");
  EXPECT_FALSE(d.Valores);
  EXPECT_FALSE(d.CmpsDevueltos);
}

// A key pressed in the list goes to the first search box, which takes the focus, and the selection
// follows that box's text; backspace deletes from it too.
TEST_F(Lista, ListKeysTypeIntoTheSearchBoxAndEditQuantities) {
  d.UsaCantidades = true;
  Cargar("SELECT IdArticulo, '2' AS Cantidad FROM V_MA_ARTICULOS ORDER BY IdArticulo");
  auto tecla = [&](int k, int shift = 0) {
    d.ListView1.SetFocus();
    d.ListView1.OperatorKey(k, shift);
  };
  tecla('A');
  tecla('1');
  tecla(98);  // the keypad's 2
  EXPECT_EQ(d.CmbSearch(0).Text(), "A12");
  EXPECT_TRUE(d.CmbSearch(0).HasFocus());
  tecla(ui::Key::Back);
  EXPECT_EQ(d.CmbSearch(0).Text(), "A1");
  EXPECT_EQ(d.ListView1.SelectedItem()->Text(), "A1");
  ui::ListItem& fila = *d.ListView1.SelectedItem();

  // Insert adds one to the quantity in the second column, 2 to 3.0, and ticks the row; Ctrl+Insert
  // and Shift+Delete change nothing.
  tecla(ui::Key::Insert);
  EXPECT_EQ(fila.SubItems(1), "3.0");
  EXPECT_TRUE(fila.Checked());
  tecla(ui::Key::Insert, ui::kCtrlMask);
  tecla(ui::Key::Delete, ui::kShiftMask);
  EXPECT_EQ(fila.SubItems(1), "3.0");
  // Shift+Insert asks for the quantity with the current one as the default; 7.5 is stored with two
  // decimals, and an empty answer leaves it as it was.
  host.QueueInput("7.5");
  tecla(ui::Key::Insert, ui::kShiftMask);
  EXPECT_EQ(fila.SubItems(1), "7.50");
  host.QueueInput("");  // cancelled: nothing changes
  tecla(ui::Key::Insert, ui::kShiftMask);
  EXPECT_EQ(fila.SubItems(1), "7.50");
  fila.SetSubItems(1, "1");
  // Delete takes one off, 1 to 0.00, and unticks the row at zero; it does not go below zero.
  tecla(ui::Key::Delete);
  EXPECT_EQ(fila.SubItems(1), "0.00");
  EXPECT_FALSE(fila.Checked());
  tecla(ui::Key::Delete);
  EXPECT_EQ(fila.SubItems(1), "0.00");
  EXPECT_EQ(host.Calls()[0].prompt, "Ingrese la Cantidad del Articulo...");
  EXPECT_EQ(host.Calls()[0].title, "Carga de Datos");
  EXPECT_EQ(host.Calls()[0].defaultText, "3.0");
}

TEST_F(Lista, TypingInTheListThenInTheBoxKeepsTheOrderOfTheKeys) {
  Cargar("SELECT IdArticulo, Descripcion FROM V_MA_ARTICULOS ORDER BY IdArticulo");
  // The box focused last is the one the list types into. The handed-over key goes in first with
  // the caret at its end, so the following keys come after it.
  ui::ComboBox& caja = d.CmbSearch(1);
  caja.SetFocus();  // the description box becomes the one the list types into
  d.ListView1.SetFocus();
  d.ListView1.OperatorKey('B', 0, 'b');
  ASSERT_TRUE(caja.HasFocus());
  caja.OperatorKey('U', 0, 'u');
  caja.OperatorKey('L', 0, 'l');
  EXPECT_TRUE(rt::TextEquals(caja.Text(), "bul")) << caja.Text().toStdString();
  EXPECT_EQ(d.ListView1.SelectedItem()->Text(), "A12");
  // A backspace handed over from the list leaves the caret at the end too.
  d.ListView1.SetFocus();
  d.ListView1.OperatorKey(ui::Key::Back, 0, 8);
  caja.OperatorKey('L', 0, 'l');
  EXPECT_TRUE(rt::TextEquals(caja.Text(), "bul")) << caja.Text().toStdString();
}

// The first F12 is answered No and writes nothing; the second, answered Yes, writes one row. The
// apostrophe is kept both in the message and in the stored description.
TEST_F(Lista, F12NotesTheSelectedArticleAsMissingStock) {
  Exec("UPDATE V_MA_ARTICULOS SET Descripcion = 'Bulon 1/2''' WHERE IdArticulo = 'A12'");
  Cargar("SELECT IdArticulo, Descripcion FROM V_MA_ARTICULOS ORDER BY IdArticulo");
  d.CmbSearch(0).SetText("A12");
  host.QueueAnswers({ui::Mb::No, ui::Mb::Yes});
  for (int i = 0; i < 2; ++i) {
    d.ListView1.SetFocus();
    d.ListView1.OperatorKey(ui::Key::F12, 0);
  }
  ASSERT_EQ(host.MsgBoxes().size(), 2u);
  EXPECT_EQ(host.MsgBoxes()[0].prompt,
            "Desea informar el articulo A12 Bulon 1/2'\r\ncomo un faltante de stock?");
  EXPECT_EQ(host.MsgBoxes()[0].style, 36);
  EXPECT_EQ(host.MsgBoxes()[0].title, QString::fromUtf8("Atención!"));
  EXPECT_EQ(db->Scalar("SELECT COUNT(*) FROM V_MV_FALTANTES").toInt(), 1);
  EXPECT_EQ(db->Scalar("SELECT Descripcion || '|' || Usuario || '|' || FechaHora FROM "
                       "V_MV_FALTANTES")
                .toString(),
            "Bulon 1/2'|EMP|2026-03-14 15:09:26");

  // Not an article lookup: F12 asks nothing.
  Lib_FrmCons3 otra;
  otra.sql = "SELECT CODIGO FROM MA_CUENTAS";
  otra.Load();
  otra.ListView1.SetFocus();
  otra.ListView1.OperatorKey(ui::Key::F12, 0);
  EXPECT_EQ(host.MsgBoxes().size(), 2u);
}

// Lanzar is replaced so New records the program and argument instead of starting anything. Clients
// and suppliers share one program with 1 or 0, articles in any case take no argument, and any
// other table opens the tables program with its own name.
TEST_F(Lista, MaintenanceProgramOfTheTable) {
  std::vector<std::pair<QString, QString>> lanzados;
  const std::pair<const char*, std::pair<const char*, const char*>> casos[] = {
      {"VT_CLIENTES", {"SHELL:V_MA_CLIENTES", "1"}},
      {"VT_PROVEEDORES", {"SHELL:V_MA_CLIENTES", "0"}},
      {"vt_ma_articulos", {"SHELL:V_MA_ARTICULOS", ""}},
      {"MA_CUENTAS", {"SHELL:V_TA_TABLAS", "MA_CUENTAS"}},
  };
  for (const auto& [tabla, esperado] : casos) {
    Exec(QString("CREATE TABLE IF NOT EXISTS %1 (X INT)").arg(tabla));
    Lib_FrmCons3 f;
    f.Lanzar = [&](const QString& p, const QString& a) { lanzados.emplace_back(p, a); };
    f.sql = QString("SELECT * FROM %1").arg(tabla);
    f.Load();
    f.CmdNuevo_Click();
    ASSERT_FALSE(lanzados.empty());
    EXPECT_EQ(lanzados.back().first, esperado.first) << tabla;
    EXPECT_EQ(lanzados.back().second, esperado.second) << tabla;
  }
}

// The warehouse and reason lookups have short codes: each heading is read whole above a search
// box as wide, and the button row is not drawn over itself.
TEST_F(Lista, NarrowLookupsKeepTheirHeadingsAndButtons) {
  for (const char* sql : {"SELECT descripcion, iddeposito FROM V_TA_DEPOSITO",
                          "SELECT IDMOTIVOSTOCK,DESCRIPCION FROM V_TA_MotivoStock"}) {
    SCOPED_TRACE(sql);
    Lib_FrmCons3 f;
    f.sql = sql;
    f.Load();
    f.Show();
    for (int i = 1; i <= f.ListView1.ColumnHeaders().Count(); ++i) {
      const ui::ColumnHeader& c = f.ListView1.ColumnHeaders().Item(i);
      // Each heading fits with one character to spare, and each box is at least as wide as its
      // heading.
      EXPECT_GE(c.Width(), f.TextWidth(c.Text() + "X")) << c.Text().toStdString();
      EXPECT_GE(f.CmbSearch(i - 1).Width(), f.TextWidth(c.Text())) << c.Text().toStdString();
    }
    int fin = 0;
    for (ui::CommandButton* b : {&f.CmdAceptar, &f.CmdTodos, &f.CmdNuevo}) {
      if (b->Visible()) fin = std::max(fin, b->Left() + b->Width());
    }
    // Cancel starts to the right of the furthest visible of Accept, All and New, and New search
    // starts to the right of Cancel.
    EXPECT_GT(f.CmdCancelar.Left(), fin);
    if (f.CmdNueva.Visible()) {
      EXPECT_GT(f.CmdNueva.Left(), f.CmdCancelar.Left() + f.CmdCancelar.Width());
    }
    f.Hide();
  }
}

TEST_F(Lista, ColumnWidthsFile) {
  const QString ruta = home.file("CONSULTASLEN.KVT");
  // Each line is a quoted table name followed by its quoted widths between bars. Of the two lines
  // for this table, the upper-case one, written last, is applied, and its third width goes unused
  // with only two columns.
  testutil::writeBytes(ruta,
                       "\"OTRA\",\"1|2|\"\r\n"
                       "\"v_ma_articulos\",\"1000|2000|\"\r\n"
                       "\"V_MA_ARTICULOS\",\"1500|2500|9|\"\r\n");
  Cargar("SELECT IdArticulo, Descripcion FROM V_MA_ARTICULOS");
  EXPECT_EQ(d.ListView1.ColumnHeaders().Item(1).Width(), 1500);
  EXPECT_EQ(d.ListView1.ColumnHeaders().Item(2).Width(), 2500);
  EXPECT_EQ(d.CmbSearch(1).Left(), 1500);
  EXPECT_EQ(d.CmbSearch(1).Width(), 2450);

  // Saving replaces only this table's record, written last.
  d.GrabarCfg = true;
  d.ListView1.ColumnHeaders().Item(1).SetWidth(1200);
  // Unload writes the file when GrabarCfg is set; the lower-case line goes too, so the record is
  // matched ignoring case.
  d.Unload();
  EXPECT_EQ(testutil::readBytes(ruta),
            "\"OTRA\",\"1|2|\"\r\n\"V_MA_ARTICULOS\",\"1200|2500|\"\r\n");
  EXPECT_FALSE(QFile::exists(home.file("CONSULTASLEN.AUX")));

  // A short record applies what it has; Stk_ma_articulos reads VT_MA_ARTICULOS.
  testutil::writeBytes(ruta, "\"VT_MA_ARTICULOS\",\"700|\"\r\n");
  Lib_FrmCons3 stk;
  stk.sql = "SELECT IdArticulo AS x, Descripcion FROM Stk_ma_articulos";
  Exec("CREATE VIEW Stk_ma_articulos AS SELECT * FROM V_MA_ARTICULOS");
  stk.Load();
  EXPECT_EQ(stk.TablaConsulta(), "VT_MA_ARTICULOS");
  // The short record sets only the first width; the second keeps its own 60 × 90.
  EXPECT_EQ(stk.ListView1.ColumnHeaders().Item(1).Width(), 700);
  EXPECT_EQ(stk.ListView1.ColumnHeaders().Item(2).Width(), 60 * 90);
}

// Widths from the file are capped at the screen width less 480, and a width the file leaves
// unusable gives way to the dialog's own.
TEST_F(Lista, WidthsFromTheFileStayWithinTheScreenAndNeverHideAColumn) {
  // The widths the dialog gives without the file.
  int propia = 0;
  {
    Lib_FrmCons3 f;
    f.sql = "SELECT IdArticulo, Descripcion FROM V_MA_ARTICULOS";
    f.Load();
    propia = f.ListView1.ColumnHeaders().Item(1).Width();
    ASSERT_GT(propia, 0);
  }
  // The widest the dialog gets is the screen less its border.
  const int maximo = host.screenWidth - 480;
  struct Caso {
    const char* anchos;
    int primera, segunda;
  };
  const Caso casos[] = {
      {"99999999999|1000|", maximo, 1000},
      {"1500000000|1500000000|", maximo, maximo},  // their sum overflowed
      // A width of 0 or less, or none, would hide the column: it keeps its own.
      {"-500|1000|", propia, 1000},
      {"0|1000|", propia, 1000},
      {"|1000|", propia, 1000},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.anchos);
    testutil::writeBytes(home.file("CONSULTASLEN.KVT"),
                         QByteArray("\"V_MA_ARTICULOS\",\"") + c.anchos + "\"\r\n");
    Lib_FrmCons3 f;
    f.sql = "SELECT IdArticulo, Descripcion FROM V_MA_ARTICULOS";
    f.Load();
    EXPECT_TRUE(host.Calls().empty());
    ASSERT_EQ(f.ListView1.ColumnHeaders().Count(), 2);
    EXPECT_EQ(f.ListView1.ColumnHeaders().Item(1).Width(), c.primera);
    EXPECT_EQ(f.ListView1.ColumnHeaders().Item(2).Width(), c.segunda);
    EXPECT_EQ(f.CmbSearch(1).Left(), f.ListView1.ColumnHeaders().Item(2).Left());
    EXPECT_LE(f.Width(), host.screenWidth);
    // The scroll bar brings every box into the window.
    for (int i = 0; i < 2; ++i) EXPECT_LT(f.CmbSearch(i).Left() - f.HScroll1.Max(), f.Width());
  }
}

}  // namespace
