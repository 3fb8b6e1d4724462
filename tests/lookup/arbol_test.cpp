// The tree lookup dialog: both builders (nesting by prefix whatever the row order, duplicate
// codes, families), the F5 filter, search as you type, check propagation and accepting.

#include <gtest/gtest.h>

#include "lookup/lib_frmcons3tree.h"
#include "sesion_consulta.h"

namespace {

// Node keys are "A" followed by the code, and the root's key is "A" alone.
class Arbol : public SesionConsulta {
 protected:
  // "parent key > key" for every node but the root, in node order.
  static QStringList Forma(const ui::TreeView& t) {
    QStringList r;
    // Nodes are numbered from 1. The root has no parent, so it adds no edge.
    for (int i = 1; i <= t.Nodes().Count(); ++i) {
      const ui::Node& n = t.Nodes().Item(i);
      if (n.Parent()) r << n.Parent()->Key() + ">" + n.Key();
    }
    // Sorting the edges makes the comparison independent of the order in which a builder added the
    // nodes.
    r.sort();
    return r;
  }
  // Each code is stored with the description "Cuenta " plus the code, and the node texts in later
  // checks are built from that.
  void Cuentas(const QStringList& codigos) {
    for (const QString& c : codigos)
      ASSERT_TRUE(db->Insert("MA_CUENTAS", {{"CODIGO", c}, {"DESCRIPCION", "Cuenta " + c}}));
  }
};

// The same tree has to come out for all three row orders. Since no code 112 exists, 1121 hangs
// under 11, its longest existing prefix. A node shows "code - description".
TEST_F(Arbol, CodesNestUnderTheirLongestPrefixWhateverTheRowOrder) {
  Cuentas({"1", "11", "111", "2", "1121"});
  const QStringList esperada = {"A11>A111", "A11>A1121", "A1>A11", "A>A1", "A>A2"};
  for (const char* orden : {"CODIGO", "CODIGO DESC", "DESCRIPCION DESC"}) {
    Lib_FrmCons3Tree d;
    d.sql = QString("SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS ORDER BY %1").arg(orden);
    d.Load();
    EXPECT_EQ(Forma(d.TreeV), esperada) << orden;
    EXPECT_EQ(d.TreeV.Nodes().Item(1).Text(), "Consulta...");
    EXPECT_EQ(d.TreeV.Nodes().Find("A11")->Text(), "11 - Cuenta 11");
  }
  // No rows: the root alone.
  Lib_FrmCons3Tree vacio;
  vacio.sql = "SELECT CODIGO, DESCRIPCION FROM TA_CCOSTO";
  vacio.Load();
  EXPECT_EQ(vacio.TreeV.Nodes().Count(), 1);
}

// The UNION adds a second '12'. Adding it fails with error 35602, which is reported in a box
// titled with the builder's routine, and answering Ignore skips the row, so only one A12 stays in
// the tree.
TEST_F(Arbol, DuplicateCodeIsReportedAndSkippedOnIgnore) {
  Cuentas({"1", "12"});
  host.QueueAnswer(ui::Mb::Ignore);
  Lib_FrmCons3Tree d;
  d.sql = "SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS UNION ALL SELECT '12', 'otra' ORDER BY 1";
  d.Load();
  ASSERT_EQ(host.MsgBoxes().size(), 1u);
  EXPECT_TRUE(host.MsgBoxes()[0].prompt.contains("35602")) << host.MsgBoxes()[0].prompt;
  EXPECT_TRUE(host.MsgBoxes()[0].title.contains("ArmarTreeVAutomatico"));
  EXPECT_EQ(Forma(d.TreeV), QStringList({"A1>A12", "A>A1"}));
}

// Family codes nest by the parent that the query computes. After Load the query text holds
// "[relative]", so the builder rewrote the query it was given.
TEST_F(Arbol, FamiliesTakeTheParentTheirQueryComputes) {
  for (auto [c, n] : {std::pair{"01", "Bebidas"},
                      {"0101", "Gaseosas"},
                      {"010101", "Colas"},
                      {"02", "Limpieza"},
                      {"0201", "Jabones"}})
    Familia(c, n);
  Lib_FrmCons3Tree d;
  d.sql = "SELECT IdFamilia, Descripcion FROM V_TA_FAMILIAS";
  d.Load();
  EXPECT_EQ(Forma(d.TreeV),
            QStringList({"A0101>A010101", "A01>A0101", "A02>A0201", "A>A01", "A>A02"}));
  EXPECT_TRUE(d.sql.contains("[relative]"));

  // Single choice returns the family's code from the families view.
  d.CampoDevuelto = "idfamilia";
  d.TreeV.SetSelectedItem(d.TreeV.Nodes().Find("A0201"));
  d.CmdAceptar_Click();
  EXPECT_EQ(d.ValorDevuelto.ToString(), "0201");
}

// F5 puts " where Descripcion like '%text%'" before ORDER BY. A second F5 puts the old and the new
// condition in parentheses joined by and, and doubles the apostrophe. No description matches both,
// so only the root is left.
TEST_F(Arbol, F5AddsADescriptionConditionBeforeTheOrder) {
  Cuentas({"1", "11", "2"});
  Exec("UPDATE MA_CUENTAS SET DESCRIPCION = 'Caja' WHERE CODIGO = '11'");
  Lib_FrmCons3Tree d;
  d.sql = "SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS ORDER BY CODIGO";
  d.Load();
  int f5 = ui::Key::F5;
  d.CmbSearch(0).SetText("aj");
  d.CmbSearch_KeyDown(0, f5, 0);
  EXPECT_EQ(d.sql,
            "SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS  where Descripcion like '%aj%' ORDER BY "
            "CODIGO");
  EXPECT_EQ(Forma(d.TreeV), QStringList({"A>A11"}));
  f5 = ui::Key::F5;
  d.CmbSearch(0).SetText("o'");
  d.CmbSearch_KeyDown(0, f5, 0);
  EXPECT_EQ(d.sql,
            "SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS  where (Descripcion like '%aj%') and "
            "(Descripcion like '%o''%') ORDER BY CODIGO");
  EXPECT_EQ(d.TreeV.Nodes().Count(), 1);
  EXPECT_TRUE(host.Calls().empty());
}

// Code 3 is also 'Caja' but fails the outer OR. Only A2 comes back, so the new condition was
// joined to the whole OR and not to one side of it.
TEST_F(Arbol, F5KeepsAConditionWithOrApart) {
  Cuentas({"1", "2", "3"});
  Exec("UPDATE MA_CUENTAS SET DESCRIPCION = 'Caja' WHERE CODIGO IN ('2', '3')");
  Lib_FrmCons3Tree d;
  // The subquery's own WHERE is left alone.
  d.sql =
      "SELECT CODIGO, DESCRIPCION FROM (SELECT * FROM MA_CUENTAS WHERE CODIGO <> '9') c WHERE "
      "CODIGO = '1' OR CODIGO = '2'";
  d.Load();
  int f5 = ui::Key::F5;
  d.CmbSearch(0).SetText("aj");
  d.CmbSearch_KeyDown(0, f5, 0);
  EXPECT_EQ(Forma(d.TreeV), QStringList({"A>A2"}));
  EXPECT_TRUE(host.Calls().empty());
}

// The search picks the description "Bancos" from "ban" and the code 111 from "111". Empty text and
// the texts with no matching node ("cons", "zz") leave the root selected.
TEST_F(Arbol, SearchAsYouTypeAndChecks) {
  Cuentas({"1", "11", "111", "1111", "11111", "111111", "1111111", "11111111", "2"});
  Exec("UPDATE MA_CUENTAS SET DESCRIPCION = 'Bancos' WHERE CODIGO = '2'");
  Lib_FrmCons3Tree d;
  d.CheckBoxes = true;
  d.CampoDevuelto = "CODIGO";
  d.sql = "SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS ORDER BY CODIGO";
  d.Load();
  // The search box keeps its colour when it takes the focus.
  const ui::Color blanco = d.CmbSearch(0).BackColor();
  d.OperatorFocus(&d.CmbSearch(0));
  EXPECT_EQ(d.CmbSearch(0).BackColor(), blanco);
  const std::pair<const char*, const char*> casos[] = {
      {"ban", "A2"}, {"111", "A111"}, {"", "A"}, {"cons", "A"}, {"zz", "A"}};
  for (auto [texto, clave] : casos) {
    d.CmbSearch(0).SetText(texto);
    ASSERT_TRUE(d.TreeV.SelectedItem());
    EXPECT_EQ(d.TreeV.SelectedItem()->Key(), clave) << texto;
  }
  // Checking a node checks the six levels below it; the seventh keeps its state.
  d.TreeV.OperatorCheckNode(*d.TreeV.Nodes().Find("A1"));
  EXPECT_TRUE(d.TreeV.Nodes().Find("A1111111")->Checked());
  EXPECT_FALSE(d.TreeV.Nodes().Find("A11111111")->Checked());
  EXPECT_FALSE(d.TreeV.Nodes().Find("A2")->Checked());
  d.TreeV.OperatorCheckNode(*d.TreeV.Nodes().Find("A111"));
  EXPECT_FALSE(d.TreeV.Nodes().Find("A1111111")->Checked());
  d.CmdAceptar_Click();
  ASSERT_TRUE(d.Valores);
  QStringList valores;
  for (const auto& v : *d.Valores) valores << v.ToString();
  EXPECT_EQ(valores, QStringList({"1", "11"}));

  // Cancel clears both the single value and the checked list.
  d.CmdCancelar_Click();
  EXPECT_EQ(d.ValorDevuelto.ToString(), "");
  EXPECT_FALSE(d.Valores);
}

// The selected node's code must come back both for 7, which is also in TA_CCOSTO, and for 8, which
// is only an account. The root gives an empty value.
TEST_F(Arbol, CodeAcceptTriesCostCentresThenAccounts) {
  Cuentas({"7", "8"});
  ASSERT_TRUE(db->Insert("TA_CCOSTO", {{"CODIGO", "7"}, {"DESCRIPCION", "Centro"}}));
  Lib_FrmCons3Tree d;
  d.CampoDevuelto = "CODIGO";
  d.sql = "SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS";
  d.Load();
  for (const char* clave : {"A7", "A8", "A"}) {
    d.TreeV.SetSelectedItem(d.TreeV.Nodes().Find(clave));
    // Setting "x" first shows that accepting really overwrote the value, even when the result is
    // empty.
    d.ValorDevuelto = QString("x");
    d.CmdAceptar_Click();
    EXPECT_EQ(d.ValorDevuelto.ToString(), QString(clave).mid(1)) << clave;
  }
  // An unknown column returns nothing.
  d.CampoDevuelto = "OTRA";
  // The root is still selected from the loop when the column name is changed.
  d.CmdAceptar_Click();
  EXPECT_EQ(d.ValorDevuelto.ToString(), "");
}

}  // namespace
