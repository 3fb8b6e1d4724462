/*
 * Builds and runs the tree lookup dialog. The constructor lays out the search box, the tree and
 * the button row and hooks their events. Form_Load resets Valores and the tree, keeps sql in
 * SqlBase and calls Cargar, which picks the families builder or the prefix builder by the
 * statement. Both builders read rows through LeerFilas into a Filas and hand key, text and
 * parent-key vectors to AgregarNodos, which inserts each parent before its children. Typing
 * selects the first matching node, F5 narrows sql and reloads, and accepting fills ValorDevuelto
 * or Valores before Terminar.
 */
#include "lookup/lib_frmcons3tree.h"

#include <QHash>
#include <deque>
#include <utility>
#include <vector>

#include "data/db_dll.h"
#include "lookup/busqueda.h"
#include "lookup/pasos_consulta.h"
#include "platform/ado/recordset.h"
#include "platform/maker/funciones.h"
#include "platform/runtime/strings.h"

namespace {

using busqueda::Contiene;
using busqueda::Texto;

// For each family the subquery gives as `relative` the greatest IdFamilia below it whose trimmed
// length is shorter; ArmarTreeVFamilias uses that as the parent, and a null result puts the family
// under the root.
const QString kFamilias = QStringLiteral(
    "SELECT     TOP 100 PERCENT IdFamilia, Descripcion, (SELECT     TOP 1 idfamilia FROM "
    "@Admin_v_ta_familias a   Where a.IdFamilia < b.IdFamilia And "
    "(Len(LTrim(RTrim(a.IdFamilia))) < Len(LTrim(RTrim(b.IdFamilia))))  ORDER BY idfamilia DESC) "
    "AS [relative] FROM dbo.V_TA_FAMILIAS b Where IdFamilia<>'' ORDER BY IdFamilia");

// The rows of a query as text: column 0, column 1 and, when asked, column 2 (null kept).
struct Filas {
  // Parallel vectors with one entry per row read; a missing second column becomes an empty
  // description.
  std::vector<QString> codigos, descripciones;
  // Filled only when three columns are asked for, so only the families builder may index it.
  std::vector<rt::Variant> terceras;
};

}  // namespace

Lib_FrmCons3Tree::Lib_FrmCons3Tree()
    : DialogoConsulta(QStringLiteral("Lib_FrmCons3Tree")),
      picFields(Add<ui::PictureBox>(QStringLiteral("picFields"))),
      lblFieldName(Add<ui::Label>(QStringLiteral("lblFieldName"))),
      CmbSearch(this, QStringLiteral("CmbSearch")),
      TreeV(Add<ui::TreeView>(QStringLiteral("TreeV"))),
      Frame1(Add<ui::Frame>(QStringLiteral("Frame1"))),
      CmdAceptar(Add<ui::CommandButton>(QStringLiteral("CmdAceptar"))),
      CmdCancelar(Add<ui::CommandButton>(QStringLiteral("CmdCancelar"))),
      CmdNueva(Add<ui::CommandButton>(QStringLiteral("CmdNueva"))) {
  SetCaption(QStringLiteral("Consulta..."));
  SetBorderStyle(3);

  picFields.SetBorderStyle(0);
  picFields.Move(0, 0, 6600, 480);
  ui::Font tahoma;
  lblFieldName.SetFont(tahoma);
  lblFieldName.SetContainer(&picFields);
  lblFieldName.Move(120, 120, 0, 255);

  // The only search box is index 0; each of its handlers passes that index on.
  ui::ComboBox& caja = CmbSearch.Add(0);
  caja.SetContainer(&picFields);
  caja.Move(120, 60, 6240, 315);
  busqueda::PrepararCaja(caja);
  caja.OnChange = [this] { CmbSearch_Change(0); };
  caja.OnClick = [this] { CmbSearch_Change(0); };
  caja.OnKeyDown = [this](int& k, int s) { CmbSearch_KeyDown(0, k, s); };

  TreeV.Move(120, 540, 6240, 5400);
  TreeV.SetBackColor(ui::kSysWindowBack);
  TreeV.SetForeColor(ui::kSysWindowText);
  TreeV.SetHideSelection(false);
  TreeV.SetTabIndex(1);
  // A double click accepts the node under the pointer like the Aceptar button does.
  TreeV.OnDblClick = [this] { CmdAceptar_Click(); };
  TreeV.OnNodeCheck = [this](ui::Node& n) { TreeV_NodeCheck(n); };

  Frame1.SetBorderStyle(0);
  Frame1.Move(0, 6000, 6600, 615);
  struct Boton {
    ui::CommandButton* b;
    const char* caption;
    int left;
  };
  // The Nueva button is wider than the other two (1620 against 1440), and the loop gives the
  // buttons tab indexes 2, 3 and 4 after the tree's 1.
  const Boton botones[] = {{&CmdAceptar, "&Aceptar", 120},
                           {&CmdCancelar, "&Cancelar", 2580},
                           {&CmdNueva, "&Nueva Busqueda", 4740}};
  int tab = 2;
  for (const Boton& x : botones) {
    x.b->SetContainer(&Frame1);
    x.b->SetCaption(QString::fromLatin1(x.caption));
    x.b->Move(x.left, 120, x.b == &CmdNueva ? 1620 : 1440, 375);
    x.b->SetTabIndex(tab++);
  }
  CmdCancelar.SetCancel(true);
  CmdAceptar.OnClick = [this] { CmdAceptar_Click(); };
  CmdCancelar.OnClick = [this] { CmdCancelar_Click(); };
  CmdNueva.OnClick = [this] { CmdNueva_Click(); };

  // Empezar runs before Form_Load on every load.
  OnLoad = [this] {
    Empezar();
    Form_Load();
  };
  // The unload is first treated as a cancel, and only then is the tree emptied; an error there is
  // shown to the operator and does not stop the unload.
  OnUnload = [this](int&) {
    CerrarComoCancelar();
    try {
      TreeV.Nodes().Clear();
    } catch (const rt::Error& e) {
      ui::MsgBox(e.Description(), ui::Mb::Critical, QStringLiteral("Aviso al Operador"));
    }
  };
  Move(0, 0, 6720, 7140);
}

Lib_FrmCons3Tree::~Lib_FrmCons3Tree() = default;

void Lib_FrmCons3Tree::Form_Load() {
  PasosConsulta({
                    [&] { Valores = rt::Collection::New(); },
                    [&] { TreeV.Nodes().Clear(); },
                    [&] { TreeV.SetCheckboxes(CheckBoxes); },
                    [&] { SqlBase = sql; },
                    [&] { Cargar(); },
                },
                QStringLiteral("FORM_LOAD"));
}

void Lib_FrmCons3Tree::Cargar() {
  // The test only looks for the view name in the statement, so any sql that names the families
  // view is replaced by kFamilias and built from its computed parents.
  if (Contiene(sql, QStringLiteral("v_ta_familias")))
    ArmarTreeVFamilias();
  else
    ArmarTreeVAutomatico();
}

namespace {

// Clears the tree, adds the root and reads every row of `consulta`. False when the tree is to
// stay as it is (the procedure was left, or there is no row).
bool LeerFilas(ui::TreeView& tree, const QString& consulta, int columnas, const QString& rutina,
               Filas& filas) {
  ado::Recordset rs;
  // Stays false when the recordset is closed or empty, which makes the caller keep the bare root
  // and add nothing.
  bool hayFilas = false;
  const bool ok = PasosConsulta(
      {
          [&] { tree.Nodes().Clear(); },
          [&] {
            tree.SetLineStyle(1);
            tree.SetStyle(7);
          },
          [&] {
            // The root is added before the query runs, so even an empty result leaves the
            // "Consulta..." node in a cleared tree.
            tree.Nodes().Add(QString(), 0, QStringLiteral("A"), QStringLiteral("Consulta..."));
          },
          [&] { tree.Nodes().Item(QStringLiteral("A")).SetExpanded(true); },
          [&] {
            QString s = consulta;
            gBaseDatos->AbrirRecordset(s, rs, nullptr, 0, 1, -1, true);
          },
          [&] { hayFilas = rs.State() != 0 && !(rs.BOF() && rs.EOF_()); },
          [&] {
            if (!hayFilas) return;
            const long n = rs.Fields().Count();
            while (!rs.EOF_()) {
              filas.codigos.push_back(Texto(rs.Fields(0).Value()));
              filas.descripciones.push_back(n > 1 ? Texto(rs.Fields(1).Value()) : QString());
              // Read raw, not through Texto, so the caller can tell a null parent from a real
              // code.
              if (columnas > 2) filas.terceras.push_back(rs.Fields(2).Value());
              rs.MoveNext();
            }
          },
          [&] { gBaseDatos->CierraRecordset(rs); },
      },
      rutina);
  // A failed step makes PasosConsulta return false, and then the builders add no nodes.
  return ok && hayFilas;
}

}  // namespace

void Lib_FrmCons3Tree::ArmarTreeVFamilias() {
  const QString rutina = QStringLiteral("ArmarTreeVFamilias");
  // The statement built by the controller is replaced here, so CmdNueva and later reloads run
  // kFamilias.
  sql = kFamilias;
  Filas filas;
  if (!LeerFilas(TreeV, sql, 3, rutina, filas)) return;
  const size_t n = filas.codigos.size();
  std::vector<QString> claves(n), textos(n), padres(n);
  for (size_t i = 0; i < n; ++i) {
    claves[i] = QLatin1Char('A') + filas.codigos[i];
    textos[i] = filas.codigos[i] + QStringLiteral(" - ") + filas.descripciones[i];
    const rt::Variant& r = filas.terceras[i];
    // A family with no computed parent goes under the root key "A"; any other hangs under "A" plus
    // the parent's code.
    padres[i] = r.IsNull() || r.IsEmpty() ? QStringLiteral("A") : QLatin1Char('A') + Texto(r);
  }
  AgregarNodos(claves, textos, padres, rutina);
}

void Lib_FrmCons3Tree::ArmarTreeVAutomatico() {
  const QString rutina = QStringLiteral("ArmarTreeVAutomatico");
  Filas filas;
  if (!LeerFilas(TreeV, sql, 2, rutina, filas)) return;
  const size_t n = filas.codigos.size();
  // Each code hangs under the longest code of the whole result that begins it (ignoring case),
  // so the tree does not depend on the order of the rows.
  QHash<QString, QString> codigos;  // folded code -> the code as first seen
  codigos.reserve(qsizetype(n));
  for (const QString& c : filas.codigos) {
    const QString clave = c.toCaseFolded();
    // With codes that differ only by case, the first one read wins, and it is its spelling that
    // goes into the parent key.
    if (!codigos.contains(clave)) codigos.insert(clave, c);
  }
  std::vector<QString> claves(n), textos(n), padres(n);
  for (size_t i = 0; i < n; ++i) {
    const QString& c = filas.codigos[i];
    claves[i] = QLatin1Char('A') + c;
    textos[i] = c + QStringLiteral(" - ") + filas.descripciones[i];
    padres[i] = QStringLiteral("A");
    const QString plegado = c.toCaseFolded();
    // Tries ever shorter proper prefixes. Example: for codes 01, 0102 and 010203, 010203 tries
    // 01020 (not found) and then 0102, so its parent is A0102; 01 finds no prefix and stays under
    // A.
    for (qsizetype largo = plegado.size() - 1; largo > 0; --largo) {
      auto it = codigos.constFind(plegado.left(largo));
      if (it != codigos.constEnd()) {
        padres[i] = QLatin1Char('A') + it.value();
        break;
      }
    }
  }
  AgregarNodos(claves, textos, padres, rutina);
}

void Lib_FrmCons3Tree::AgregarNodos(const std::vector<QString>& claves,
                                    const std::vector<QString>& textos,
                                    const std::vector<QString>& padres, const QString& rutina) {
  ui::TreeNodes& nodos = TreeV.Nodes();
  // Rows whose parent row has not been added yet, grouped by that missing key, so rows in any
  // order still end up with their parent first.
  QHash<QString, std::vector<size_t>> esperando;  // parent key -> rows waiting for it
  bool seguir = true;
  // Adds row i and then every row that was waiting for it, in their order.
  auto agregar = [&](size_t i) {
    std::deque<size_t> cola{i};
    while (seguir && !cola.empty()) {
      const size_t f = cola.front();
      cola.pop_front();
      // When the add fails its waiting rows are not released; they stay in `esperando` and are
      // tried again as orphans.
      bool agregado = false;
      seguir = PasosConsulta({[&] {
                               nodos.Add(padres[f], ui::tvwChild, claves[f], textos[f]);
                               agregado = true;
                             }},
                             rutina);
      // PasosConsulta returning false sets seguir, which ends this queue and the outer loop.
      if (!agregado) continue;
      auto it = esperando.find(claves[f]);
      if (it == esperando.end()) continue;
      for (size_t h : it.value()) cola.push_back(h);
      esperando.erase(it);
    }
  };
  for (size_t i = 0; seguir && i < claves.size(); ++i) {
    if (nodos.Find(padres[i]))
      agregar(i);
    else
      esperando[padres[i]].push_back(i);
  }
  // Rows whose parent never came: the parent key is unknown.
  std::vector<size_t> huerfanas;
  for (auto it = esperando.cbegin(); it != esperando.cend(); ++it)
    huerfanas.insert(huerfanas.end(), it.value().begin(), it.value().end());
  // Sorting restores the rows' own order, since the hash does not keep the order in which rows
  // began to wait.
  std::sort(huerfanas.begin(), huerfanas.end());
  for (size_t f : huerfanas) {
    if (!seguir) break;
    seguir =
        PasosConsulta({[&] { nodos.Add(padres[f], ui::tvwChild, claves[f], textos[f]); }}, rutina);
  }
}

void Lib_FrmCons3Tree::TreeV_NodeCheck(ui::Node& node) {
  // The nodes down to six levels below take the clicked node's state; deeper ones keep theirs.
  constexpr int kNiveles = 6;
  const bool marcado = node.Checked();
  std::vector<std::pair<ui::Node*, int>> pila;
  // Children are pushed in reverse so that they are popped, and checked, in their shown order.
  for (auto it = node.ChildNodes().rbegin(); it != node.ChildNodes().rend(); ++it)
    pila.emplace_back(*it, 1);
  while (!pila.empty()) {
    const auto [n, nivel] = pila.back();
    pila.pop_back();
    n->SetChecked(marcado);
    // Level 6 nodes are set but their children are not pushed, so a deeper subtree keeps its
    // state.
    if (nivel == kNiveles) continue;
    for (auto it = n->ChildNodes().rbegin(); it != n->ChildNodes().rend(); ++it)
      pila.emplace_back(*it, nivel + 1);
  }
}

// ---- Search box ---------------------------------------------------------------------------------

void Lib_FrmCons3Tree::CmbSearch_KeyDown(int Index, int& KeyCode, int) {
  if (KeyCode == ui::Key::F5) {
    // Clearing KeyCode swallows F5 so the box does not handle it too.
    KeyCode = 0;
    ui::ComboBox& caja = CmbSearch(Index);
    rt::PassOver({
        [&] { SqlCola.clear(); },
        [&] { caja.SetTag(QStringLiteral("Descripcion")); },
        [&] { busqueda::SepararOrden(sql, SqlBase, SqlCola); },
        [&] {
          const QString condicion = caja.Tag() + QStringLiteral(" like '%") +
                                    busqueda::Literal(caja.Text()) + QStringLiteral("%'");
          // Conditions pile up: the narrowed sql becomes SqlBase again on the next step, and the
          // next F5 adds to it.
          sql = busqueda::Unir(sql, SqlBase, condicion) + QLatin1Char(' ') + SqlCola;
        },
        [&] { caja.SetText(QString()); },
        [&] { SqlBase = sql; },
        [&] { Form_Load(); },
    });
    return;
  }
  // The navigation keys hand focus to the tree so that the user can move through the nodes.
  if (KeyCode == ui::Key::Down || KeyCode == ui::Key::Up || KeyCode == ui::Key::PageDown ||
      KeyCode == ui::Key::PageUp)
    rt::Try([&] { TreeV.SetFocus(); });
}

void Lib_FrmCons3Tree::CmbSearch_Change(int Index) {
  rt::Try([&] {
    const QString t = CmbSearch(Index).Text();
    const int largo = t.size();
    const ui::TreeNodes& nodos = TreeV.Nodes();
    // Nodes are walked by collection index, not in tree order, and the first match ends the walk.
    for (int i = 1; i <= nodos.Count(); ++i) {
      ui::Node& n = nodos.Item(i);
      const QString& texto = n.Text();
      // For node text "0102 - Bebidas" the text before the dash, "0102", and the text after it,
      // "Bebidas", are both trimmed, so "beb" or "01" can match when TextEquals accepts the case
      // difference.
      const int p = texto.indexOf(QLatin1Char('-'));
      bool coincide;
      if (p < 0) {
        // Nodes with no dash, such as the root, are compared on their whole text.
        coincide = rt::TextEquals(texto.left(largo), t);
      } else {
        coincide = rt::TextEquals(rt::Trim(texto.left(p)).left(largo), t) ||
                   rt::TextEquals(rt::Trim(texto.mid(p + 1)).left(largo), t);
      }
      if (coincide) {
        n.SetSelected(true);
        n.EnsureVisible();
        return;
      }
    }
  });
}

// ---- Accept, cancel, new search -----------------------------------------------------------------

void Lib_FrmCons3Tree::CmdAceptar_Click() {
  const QString rutina = QStringLiteral("HScroll1_Change");
  auto es = [&](const char* n) { return rt::TextEquals(CampoDevuelto, QString::fromLatin1(n)); };
  // The returned column of the row of `tabla` whose `columna` is the code; "" when none.
  auto buscar = [&](const QString& tabla, const QString& codigo, const QString& columna,
                    QString& valor) {
    ado::Recordset rs;
    // Success leaves rs open, and this closure closes it after reading the returned column; on
    // failure `valor` is left as it was.
    if (!gBaseDatos->ExisteEnTabla(tabla, codigo, columna, &rs, rt::Variant(int32_t(8)), QString(),
                                   true))
      return false;
    valor = Texto(rs.Fields(CampoDevuelto).Value());
    gBaseDatos->CierraRecordset(rs);
    return true;
  };
  // With checkboxes each checked node adds one value to Valores; otherwise the selected node gives
  // ValorDevuelto.
  if (CheckBoxes) {
    std::vector<rt::Step> pasos;
    pasos.push_back([&] {
      if (!Valores) Valores = rt::Collection::New();
    });
    const ui::TreeNodes& nodos = TreeV.Nodes();
    for (int i = 1; i <= nodos.Count(); ++i) {
      pasos.push_back([&, i] {
        const ui::Node& n = nodos.Item(i);
        if (!n.Checked()) return;
        // The key without its leading "A" is the row's code; for the root this is empty.
        const QString codigo = n.Key().mid(1);
        if (es("IDFAMILIA") || es("CODIGO")) {
          Valores->Add(rt::Trim(codigo));
        } else if (es("IDPOSICION")) {
          QString valor;
          // A position code not found in MA_POSICIONES adds nothing.
          if (buscar(QStringLiteral("MA_POSICIONES"), codigo, QStringLiteral("IDPOSICION"), valor))
            Valores->Add(valor);
        }
      });
    }
    pasos.push_back([&] { Terminar(); });
    PasosConsulta(pasos, rutina);
    return;
  }
  QString codigo;
  PasosConsulta(
      {
          [&] {
            ui::Node* sel = TreeV.SelectedItem();
            // Having no selection raises an error inside the step, so PasosConsulta handles it and
            // Terminar is not reached.
            if (!sel) rt::Raise(rt::kErrObjectNotSet);
            codigo = sel->Key().mid(1);
          },
          [&] {
            QString valor;
            if (es("IDFAMILIA")) {
              buscar(QStringLiteral("@admin_V_TA_FAMILIAS"), codigo, QStringLiteral("IDFAMILIA"),
                     valor);
              ValorDevuelto = valor;
            } else if (es("IDPOSICION")) {
              buscar(QStringLiteral("MA_POSICIONES"), codigo, QStringLiteral("IDPOSICION"), valor);
              ValorDevuelto = valor;
            } else if (es("CODIGO")) {
              // A code is looked up first as a cost centre and then as an account; if both lookups
              // fail, ValorDevuelto is empty.
              if (!buscar(QStringLiteral("TA_CCOSTO"), codigo, QStringLiteral("CODIGO"), valor))
                buscar(QStringLiteral("MA_CUENTAS"), codigo, QStringLiteral("CODIGO"), valor);
              ValorDevuelto = valor;
            }
          },
          [&] { Terminar(); },
      },
      rutina);
}

void Lib_FrmCons3Tree::CmdNueva_Click() {
  // Rebuilds the tree from the current sql, including any conditions F5 has added.
  rt::Try([&] { Cargar(); });
}
