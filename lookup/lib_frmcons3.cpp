/*
 * The list dialog of lookups. Form_Load opens the statement in sql, makes one column and one
 * search box per field (Encolumnar), and copies the rows (Leer), coloured by stock for article
 * lookups. It then applies saved widths from CONSULTASLEN.KVT and sizes the form. The operator
 * narrows the rows locally by typing in a search box, or on the server with F5, which adds a LIKE
 * condition to sql and reloads. Accepting reads cells by column heading into ValorDevuelto and
 * Valores, and unloading saves the column widths.
 */
#include "lookup/lib_frmcons3.h"

#include <filesystem>
#include <optional>

#include "app/configuracion.h"
#include "app/errores.h"
#include "app/servicios.h"
#include "data/db_dll.h"
#include "lookup/busqueda.h"
#include "lookup/pasos_consulta.h"
#include "platform/ado/recordset.h"
#include "platform/maker/funciones.h"
#include "platform/runtime/app.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/files.h"
#include "platform/runtime/format.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/strings.h"

namespace {

using busqueda::Contiene;
using busqueda::kBlanco;
using busqueda::kCyan;
using busqueda::Texto;
using rt::Compare;

// Twips. Box 0 sits at top 60 and the list starts at 420, below the row of boxes.
constexpr int kAlturaCaja = 315;

maker::Funciones& F() {
  return maker::gFunciones();
}

// A quantity cell's number: the workstation's notation, else its leading number.
double LeerCantidad(const QString& texto) {
  if (auto n = rt::ParseNumber(rt::Trim(texto))) return *n;
  return rt::Val(texto);
}

QString RutaAnchos(const QString& nombre) {
  return rt::ResolveFileName(F().AgregarBarra(rt::App::Path()) + nombre);
}

// A width of the widths file in twips, at most `maximo`: a width no screen can show would push
// the boxes after it out of reach and overflow the list's total width. A width of 0 or less
// hides nothing: it counts as missing (nullopt) and the column keeps its width. A text that is
// not a number raises 13.
std::optional<int> AnchoLeido(const QString& texto, int maximo) {
  // Example with maximo 9000: "1500.6" gives 1501, "20000" gives 9000, "0", "-5" and "" give
  // nullopt, and "abc" raises.
  const std::optional<double> n = rt::ParseNumber(texto);
  if (!n && !rt::Trim(texto).isEmpty()) rt::Raise(rt::kErrTypeMismatch);
  const double w = n.value_or(0);
  if (!(w > 0)) return std::nullopt;
  return w >= maximo ? maximo : int(std::lround(w));
}

}  // namespace

Lib_FrmCons3::Lib_FrmCons3()
    : DialogoConsulta(QStringLiteral("Lib_FrmCons3")),
      picFields(Add<ui::PictureBox>(QStringLiteral("picFields"))),
      ListView1(Add<ui::ListView>(QStringLiteral("ListView1"))),
      CmbSearch(this, QStringLiteral("CmbSearch")),
      HScroll1(Add<ui::HScrollBar>(QStringLiteral("HScroll1"))),
      Frame1(Add<ui::Frame>(QStringLiteral("Frame1"))),
      CmdAceptar(Add<ui::CommandButton>(QStringLiteral("CmdAceptar"))),
      CmdTodos(Add<ui::CommandButton>(QStringLiteral("CmdTodos"))),
      CmdNuevo(Add<ui::CommandButton>(QStringLiteral("CmdNuevo"))),
      CmdCancelar(Add<ui::CommandButton>(QStringLiteral("CmdCancelar"))),
      CmdNueva(Add<ui::CommandButton>(QStringLiteral("CmdNueva"))),
      Label1(Add<ui::Label>(QStringLiteral("Label1"))) {
  SetCaption(QStringLiteral("Consulta..."));
  SetKeyPreview(true);

  picFields.SetBorderStyle(0);
  picFields.Move(0, 0, 9000, 4800);
  // Set before box 0 is added, so the wiring handler exists when the array's boxes are created.
  CmbSearch.OnLoaded = [this](ui::ComboBox& box) { WireSearchBox(box); };
  ui::ComboBox& primera = CmbSearch.Add(0);
  primera.SetContainer(&picFields);
  primera.Move(0, 60, 2000, kAlturaCaja);
  busqueda::PrepararCaja(primera);

  ListView1.SetContainer(&picFields);
  ListView1.Move(0, 420, 8980, 4000);
  ListView1.SetView(3);
  ListView1.SetFullRowSelect(true);
  ListView1.SetGridLines(true);
  ListView1.SetHideSelection(false);
  ListView1.SetLabelEdit(false);
  ListView1.SetBackColor(ui::kSysWindowBack);
  ListView1.SetForeColor(ui::kSysWindowText);
  ListView1.SetTabIndex(40);
  ListView1.OnKeyDown = [this](int& k, int s) { ListView1_KeyDown(k, s); };
  ListView1.OnDblClick = [this] { CmdAceptar_Click(); };
  ListView1.OnColumnClick = [this](ui::ColumnHeader& h) { ListView1_ColumnClick(h); };
  // Label edits are always refused: the rows are read-only copies of the statement's result.
  ListView1.OnBeforeLabelEdit = [](int& Cancel) { Cancel = 1; };
  ListView1.OnAfterLabelEdit = [](int& Cancel, QString&) { Cancel = 1; };

  HScroll1.Move(0, 4440, 9000, 255);
  HScroll1.SetTabStop(false);
  // Scrolling moves the picture box that holds both the list and the search boxes, so headings and
  // boxes shift together.
  HScroll1.OnChange = [this] { rt::Try([&] { picFields.SetLeft(-HScroll1.Value()); }); };

  Frame1.SetBorderStyle(0);
  Frame1.Move(0, 4800, 9000, 615);
  struct Boton {
    ui::CommandButton* b;
    const char* caption;
    int left;
    int tab;
  };
  // Cancel and new search share one width: the resize places each by the other's.
  const Boton botones[] = {{&CmdAceptar, "&Aceptar", 100, 41},
                           {&CmdTodos, "&Marcar", 1415, 42},
                           {&CmdNuevo, "N&uevo", 2730, 43},
                           {&CmdCancelar, "&Cancelar", 4300, 44},
                           {&CmdNueva, "&Nueva Busqueda", 7300, 45}};
  for (const Boton& x : botones) {
    x.b->SetContainer(&Frame1);
    x.b->SetCaption(QString::fromLatin1(x.caption));
    x.b->Move(x.left, 120, 1215, 375);
    x.b->SetTabIndex(x.tab);
  }
  // Only after the loop's common 1215 do these two get their wider shared width.
  CmdCancelar.SetWidth(1575);
  CmdNueva.SetWidth(1575);
  CmdCancelar.SetCancel(true);
  CmdAceptar.OnClick = [this] { CmdAceptar_Click(); };
  CmdCancelar.OnClick = [this] { CmdCancelar_Click(); };
  CmdNueva.OnClick = [this] { CmdNueva_Click(); };
  CmdNuevo.OnClick = [this] { CmdNuevo_Click(); };
  CmdTodos.OnClick = [this] { CmdTodos_Click(); };

  Label1.SetCaption(QString());
  // Zero height and hidden; only its width is kept in step by Form_Resize.
  Label1.Move(0, 4560, 7600, 0);
  Label1.SetVisible(false);

  // Empezar runs before every load, so the close-box check of the unload judges this show alone.
  OnLoad = [this] {
    Empezar();
    Form_Load();
    // The dialog opens ready to type: the list takes the keys (Enter accepts, a letter goes to
    // the search box).
    rt::Try([&] { ListView1.SetFocus(); });
  };
  OnResize = [this] { Form_Resize(); };
  OnUnload = [this](int& Cancel) { Form_Unload(Cancel); };
  OnKeyDown = [this](int& k, int s) { Form_KeyDown(k, s); };

  // Only the starting size: CalcularAncho sets the real width once the columns are known.
  Move(0, 0, 9120, 6000);
}

Lib_FrmCons3::~Lib_FrmCons3() = default;

// The handlers read the box's Index when called, not when wired. Focus records IndiceBusqueda, the
// box ListView1_KeyDown sends typed characters to, and cyan marks that box.
void Lib_FrmCons3::WireSearchBox(ui::ComboBox& box) {
  ui::ComboBox* b = &box;
  box.OnChange = [this, b] { BuscarMientrasEscribe(b->Index()); };
  box.OnClick = [this, b] { BuscarMientrasEscribe(b->Index()); };
  box.OnGotFocus = [this, b] {
    IndiceBusqueda = b->Index();
    b->SetBackColor(kCyan);
  };
  box.OnLostFocus = [b] { b->SetBackColor(kBlanco); };
  box.OnKeyDown = [this, b](int& k, int s) { CmbSearch_KeyDown(b->Index(), k, s); };
}

// ---- Loading ------------------------------------------------------------------------------------

void Lib_FrmCons3::Form_Load() {
  // Runs again on every reload (F5, ordering by date, new search). Each stage runs under
  // PasosConsulta, and a false result stops the load there. Valores and Cantidades are recreated
  // at each load, so a reload drops anything gathered before.
  const QString rutina = QStringLiteral("FORM_LOAD");
  bool abierto = false;
  std::vector<rt::Step> pasos = {
      [&] { EsArticulos = Contiene(sql, QStringLiteral("articulos")); },
      [&] {
        Valores = rt::Collection::New();
        Cantidades = rt::Collection::New();
      },
      [&] {
        ListView1.ListItems().Clear();
        ui::Font f = ListView1.Font();
        f.Bold = true;
        f.Size = 10;
        ListView1.SetFont(f);
      },
  };
  if (!PasosConsulta(pasos, rutina)) return;
  // With no statement the form is prepared empty: no columns, no rows, no widths.
  if (rt::Trim(sql).isEmpty()) {
    F().PrepararFormulario(*this, 0);
    return;
  }
  pasos = {
      [&] { sql += QLatin1Char(' '); },
      [&] {
        const int p = rt::InStr(sql, QStringLiteral("from"), Compare::Text);
        const int q = rt::InStr(p + 5, sql, QStringLiteral(" "));
        TablaConsulta_ = rt::Trim(rt::Mid(sql, p + 4, q - (p + 4)));
      },
      [&] {
        // SqlInicial_ keeps the first statement of this dialog's life for "Nueva Busqueda".
        // SqlBase is what the next F5 filter builds on.
        if (SqlInicial_.isEmpty()) SqlInicial_ = sql;
        SqlBase = sql;
      },
      [&] {
        rsConsulta = std::make_unique<ado::Recordset>();
        QString sentencia = sql;
        // UsarUDBC picks the other connection; Form_Unload turns it back off.
        DB_Dll& db = UsarUDBC ? *gBaseDatosUDBC : *gBaseDatos;
        db.AbrirRecordset(sentencia, *rsConsulta, nullptr, 0, 1, -1, true);
        // A statement the data layer could not open was reported there.
        abierto = rsConsulta->State() != 0;
      },
  };
  if (!PasosConsulta(pasos, rutina)) return;
  // A statement that did not open skips the rows but still gets widths and form preparation.
  if (abierto) {
    pasos = {
        [&] { ListView1.SetCheckboxes(CheckBoxes); },
        [&] { Encolumnar(); },
        [&] { Leer(1, 0); },
        [&] { ListView1.SetSorted(OrdenarPorLwv); },
        [&] {
          // A filled list starts with its first row selected.
          if (ListView1.ListItems().Count() > 0)
            ListView1.SetSelectedItem(&ListView1.ListItems().Item(1));
        },
        [&] {
          if (!rt::Trim(FiltroInicial).isEmpty()) CmbSearch(0).SetText(FiltroInicial);
        },
        [&] {
          // The rows are copied into the list by now, so the recordset is closed here and is not
          // needed later.
          DB_Dll& db = UsarUDBC ? *gBaseDatosUDBC : *gBaseDatos;
          db.CierraRecordset(*rsConsulta);
          rsConsulta.reset();
        },
    };
    if (!PasosConsulta(pasos, rutina)) return;
  }
  rsConsulta.reset();
  pasos = {
      [&] { LeerAnchoColumnas(); },
      [&] { CalcularAncho(); },
      [&] { F().PrepararFormulario(*this, 0); },
  };
  PasosConsulta(pasos, rutina);
}

// Each field becomes a heading whose width is its defined size in characters, capped at 60. Field
// types 6 and 131 and fields without a size count as 12.
void Lib_FrmCons3::Encolumnar() {
  try {
    ListView1.ColumnHeaders().Clear();
    int t = CmbSearch(0).TabIndex();
    const bool articulos = Contiene(sql, QStringLiteral("V_MA_ARTICULOS")) ||
                           Contiene(sql, QStringLiteral("STK_MA_ARTICULOS"));
    ado::Fields& campos = rsConsulta->Fields();
    for (long j = 0; j < campos.Count(); ++j) {
      ado::Field& campo = campos.Item(j);
      long w = campo.DefinedSize();
      if (campo.Type() == 6 || campo.Type() == 131) w = 12;
      // A size the provider cannot tell (an expression) is taken as a number's.
      if (w < 1) w = 12;
      // Boxes beyond 0 are loaded as needed. A box left loaded by an earlier load is reused, and
      // its tab index continues after box 0's.
      if (j > 0) {
        try {
          CmbSearch.Load(int(j));
        } catch (const rt::Error& e) {
          if (e.Number() != rt::kErrAlreadyLoaded) throw;
        }
        CmbSearch(int(j)).SetTabIndex(t + 1);
        ++t;
      }
      ui::ComboBox& caja = CmbSearch(int(j));
      // The tag keeps the field name: F5 uses it as the column of its condition even when the
      // heading shows another text.
      caja.SetTag(campo.Name());
      caja.SetVisible(true);
      if (w >= 60) w = 60;
      QString titulo = campo.Name();
      // For article views, PRECIO1 to PRECIO8 show the configured class names. LeerCelda then
      // finds those columns by the new text, not by the field name.
      if (articulos) {
        for (int n = 1; n <= 8; ++n) {
          if (rt::TextEquals(titulo, QStringLiteral("PRECIO%1").arg(n))) {
            QString aux;
            titulo = LeerConfiguracion(QStringLiteral("NOM_PCLASE%1").arg(n), aux,
                                       QStringLiteral("DATOS"));
            break;
          }
        }
      } else if (ValoresDefault == QLatin1String("@10")) {
        w += 10;
      }
      // Never narrower than its heading: a code of 4 characters would cut "iddeposito".
      ListView1.ColumnHeaders().Add(
          0, QString(), titulo,
          std::max(TextWidth(rt::String(w, QStringLiteral("X"))),
                   ui::CurrentHost().TextWidth(titulo + QStringLiteral("XX"), ListView1.Font())));
    }
  } catch (const rt::Error& e) {
    ui::MsgBox(e.Description(), ui::Mb::OKOnly);
  }
}

// Both parameters are ignored; rows come from the current record to the end. The indexes of
// PUNTOPEDIDO, Stock and CampoDevuelto are looked up once, first match, and stay -1 when absent.
void Lib_FrmCons3::Leer(long, int) {
  ado::Recordset& rs = *rsConsulta;
  if (rs.BOF() && rs.EOF_()) return;
  ado::Fields& campos = rs.Fields();
  const int n = int(campos.Count());
  int iPunto = -1, iStock = -1, iDevuelto = -1;
  for (int j = 0; j < n; ++j) {
    const QString nombre = campos.Item(j).Name();
    if (iPunto < 0 && rt::TextEquals(nombre, QStringLiteral("PUNTOPEDIDO"))) iPunto = j;
    if (iStock < 0 && rt::TextEquals(nombre, QStringLiteral("Stock"))) iStock = j;
    if (iDevuelto < 0 && rt::TextEquals(nombre, CampoDevuelto)) iDevuelto = j;
  }
  // The colour is worked out for every article row but painted only when MuestraStock is "SI".
  const bool colorear = rt::TextEquals(MuestraStock, QStringLiteral("SI")) && EsArticulos;
  const QString rutina = QStringLiteral("FORM_LOAD");
  while (!rs.EOF_()) {
    rt::Variant color;
    std::vector<rt::Step> pasos = {
        [&] {
          if (!EsArticulos || iPunto < 0 || iStock < 0) return;
          auto moneda = [&](int j) {
            const rt::Variant v = campos.Item(j).Value();
            return v.IsNull() || v.IsEmpty() ? 0.0 : v.ToCurrency().ToDouble();
          };
          const double pp = moneda(iPunto), st = moneda(iStock);
          // Example: reorder point 0 and stock 5 gives StkNivel1. Point 10 and stock 15 gives
          // StkNivel2, and point 10 and stock 5 gives StkNivel3. Stock equal to the point, or both
          // 0, gives StkNivel4.
          if (pp == 0 && st > 0)
            color = StkNivel1;
          else if (pp > 0 && st > pp)
            color = StkNivel2;
          else if (pp > 0 && st < pp)
            color = StkNivel3;
          else
            color = StkNivel4;
        },
        [&] {
          ItemActual = &ListView1.ListItems().Add();
          // The first field is the row's text; the others become subitems 1..n-1 in field order.
          ItemActual->SetText(rt::Trim(Texto(campos.Item(0).Value())));
        },
        [&] {
          // Rows whose returned field is in ValoresDefault start checked, which lets the caller
          // pre-mark earlier choices.
          if (CheckBoxes && iDevuelto >= 0 &&
              EnValoresDefault(rt::Trim(Texto(campos.Item(iDevuelto).Value()))))
            ItemActual->SetChecked(true);
        },
        [&] {
          const bool conColor = colorear && !color.IsEmpty() && !color.IsNull() &&
                                !rt::Trim(color.ToString()).isEmpty();
          for (int k = 1; k < n; ++k) {
            ItemActual->SetSubItems(k, F().FormatearCodigo(Texto(campos.Item(k).Value())));
            if (conColor) {
              rt::Try([&] {
                // A colour that does not convert to a number fails inside Try, and that cell stays
                // plain.
                const ui::Color c = color.ToLong();
                ItemActual->SetBold(true);
                ItemActual->SetForeColor(c);
                ItemActual->SetSubItemForeColor(k, c);
                ItemActual->SetSubItemBold(k, true);
              });
            }
          }
        },
        [&] { rs.MoveNext(); },
    };
    // A failed stage stops the reading; rows already added stay in the list.
    if (!PasosConsulta(pasos, rutina)) return;
  }
}

// Example: with "A12, B7|C" the tokens are "A12", "B7" and "C". "b7" is checked, since case is
// ignored, while "B" is not.
bool Lib_FrmCons3::EnValoresDefault(const QString& valor) const {
  // The values are a list separated by "|" or ","; a row is checked when its value is one of
  // them (not merely a part of one).
  if (rt::Trim(ValoresDefault).isEmpty() || ValoresDefault == QLatin1String("@10")) return false;
  QString lista = ValoresDefault;
  lista.replace(QLatin1Char(','), QLatin1Char('|'));
  for (const QString& parte : lista.split(QLatin1Char('|'))) {
    const QString v = rt::Trim(parte);
    if (!v.isEmpty() && rt::TextEquals(v, valor)) return true;
  }
  return false;
}

// Each search box sits over its column, 50 twips narrower. The list and the picture box get the
// total plus 360 for the vertical scroll bar.
void Lib_FrmCons3::CalcularAncho() {
  const int n = ListView1.ColumnHeaders().Count();
  int total = 0;
  for (int i = 1; i <= n; ++i) {
    const ui::ColumnHeader& c = ListView1.ColumnHeaders().Item(i);
    if (ui::ComboBox* caja = CmbSearch.Find(i - 1)) {
      caja->SetLeft(c.Left());
      caja->SetWidth(std::max(0, c.Width() - 50));
    }
    total += c.Width();
  }
  ListView1.SetWidth(total + 360);
  picFields.SetWidth(total + 360);
  HScroll1.SetWidth(total);
  // Example: a total of 8000 makes the picture 8360 and the maximum CInt(8840 * 0.6) = 5304. A
  // picture wider than 32700 is capped at 32700.
  HScroll1.SetMax(picFields.Width() > 32700 ? 32700 : rt::CInt((picFields.Width() + 480) * 0.6));
  const int pantalla = ui::CurrentHost().ScreenWidth();
  // The form never exceeds the screen less 480, but it stays wide enough for the buttons.
  if (ListView1.Width() + 360 >= pantalla)
    SetWidth(pantalla - 480);
  else
    SetWidth(std::max(ListView1.Width() + 280, AnchoBotones()));
}

// Example with all three visible at 100, 1415 and 2730, width 1215: fin is 3945, so 2 * 4095 +
// 1575 = 9765.
int Lib_FrmCons3::AnchoBotones() const {
  // The resize centres "Cancelar" and puts "Nueva Busqueda" on the right: the buttons at fixed
  // places on the left must end before the centred one begins.
  int fin = 0;
  for (const ui::CommandButton* b : {&CmdAceptar, &CmdTodos, &CmdNuevo})
    if (b->Visible()) fin = std::max(fin, b->Left() + b->Width());
  return 2 * (fin + 150) + CmdCancelar.Width();
}

void Lib_FrmCons3::Form_Resize() {
  // Each step runs on its own under PassOver. The list's height needs the picture's, so heights go
  // first.
  rt::PassOver({
      [&] { picFields.SetHeight(Height() - Frame1.Height() - 480); },
      [&] { ListView1.SetHeight(picFields.Height() - Frame1.Height() - 600); },
      [&] { picFields.SetWidth(Width() - 120); },
      [&] { ListView1.SetWidth(picFields.Width() - 20); },
      [&] { Frame1.SetTop(Height() - Frame1.Height() - 520); },
      [&] { HScroll1.SetTop(picFields.Height() - HScroll1.Height() - 120); },
      [&] { HScroll1.SetWidth(Width() - 120); },
      [&] { Frame1.SetLeft(0); },
      [&] { Frame1.SetWidth(Width()); },
      [&] { CmdAceptar.SetLeft(Frame1.Left() + 100); },
      [&] { CmdCancelar.SetLeft((Frame1.Width() - CmdCancelar.Width()) / 2); },
      [&] { CmdNueva.SetLeft(Frame1.Width() - (CmdCancelar.Width() + 150)); },
      [&] {
        // Only when CmdNueva is hidden are the buttons rearranged. On a narrow frame, for example
        // 2500 against 1215 + 1575 + 400, Aceptar and Cancelar shrink to 607 each and Cancelar
        // moves right. Otherwise Cancelar takes Nueva's place.
        if (CmdNueva.Visible()) return;
        if (CmdAceptar.Width() + CmdCancelar.Width() + 400 > Frame1.Width()) {
          CmdAceptar.SetWidth(CmdAceptar.Width() / 2);
          CmdCancelar.SetWidth(CmdAceptar.Width());
          CmdAceptar.SetLeft(Frame1.Left() + 100);
          CmdCancelar.SetLeft(Frame1.Width() - (CmdCancelar.Width() + 150));
          CmdNueva.SetLeft(CmdCancelar.Left());
        } else {
          CmdCancelar.SetLeft(CmdNueva.Left());
        }
      },
      [&] { Label1.SetWidth(ListView1.Width() - CmdNuevo.Width()); },
  });
}

// ---- Column widths file -------------------------------------------------------------------------

void Lib_FrmCons3::LeerAnchoColumnas() {
  // The file holds pairs of lines: a table key, then widths as "w1|w2|...|". Every pair of the
  // table is applied in turn, so the last one wins.
  try {
    const QString ruta = RutaAnchos(QStringLiteral("CONSULTASLEN.KVT"));
    if (!rt::FileExists(ruta)) return;
    // Stk_ma_articulos lookups share the VT_MA_ARTICULOS widths. The renamed key is also the one
    // GrabarAnchoColumnas saves under.
    if (rt::TextEquals(TablaConsulta_, QStringLiteral("Stk_ma_articulos")))
      TablaConsulta_ = QStringLiteral("VT_MA_ARTICULOS");
    // No column wider than the widest the dialog gets (CalcularAncho).
    const int maximo = std::max(0, ui::CurrentHost().ScreenWidth() - 480);
    rt::InputFile f(ruta);
    while (!f.Eof()) {
      const QString clave = f.Input();
      QString anchos = f.Input();
      if (!rt::TextEquals(clave, TablaConsulta_)) continue;
      for (int i = 1; i <= ListView1.ColumnHeaders().Count(); ++i) {
        // Example: "1500|2200|" gives 1500 for column 1 and leaves "2200|" for the next.
        const int p = rt::InStr(anchos, QStringLiteral("|"));
        ui::ColumnHeader& c = ListView1.ColumnHeaders().Item(i);
        if (const std::optional<int> w = AnchoLeido(rt::Left(anchos, p - 1), maximo))
          c.SetWidth(*w);
        if (ui::ComboBox* caja = CmbSearch.Find(i - 1)) {
          caja->SetLeft(c.Left());
          // Set to the full width here; CalcularAncho, run next by Form_Load, narrows each box by
          // 50 again.
          caja->SetWidth(c.Width());
        }
        anchos = rt::Mid(anchos, p + 1);
      }
    }
  } catch (const rt::Error&) {
    // A short or unreadable record ends the reading; widths applied so far stay.
  }
}

// The other tables' pairs are copied unchanged, and the current table's old pairs are dropped. Its
// one new pair goes last, in the "w|" form LeerAnchoColumnas splits.
void Lib_FrmCons3::GrabarAnchoColumnas() {
  if (!GrabarCfg) return;
  const QString ruta = RutaAnchos(QStringLiteral("CONSULTASLEN.KVT"));
  const QString aux = F().AgregarBarra(rt::App::Path()) + QStringLiteral("CONSULTASLEN.AUX");
  std::vector<std::pair<QString, QString>> otros;
  if (rt::FileExists(ruta)) {
    rt::InputFile f(ruta);
    while (!f.Eof()) {
      QString clave = f.Input();
      // A key on the last line with no widths after it is kept with empty widths.
      QString anchos = f.Eof() ? QString() : f.Input();
      if (!rt::TextEquals(clave, TablaConsulta_)) otros.emplace_back(clave, anchos);
    }
  }
  QString anchos;
  for (int i = 1; i <= ListView1.ColumnHeaders().Count(); ++i)
    anchos += rt::FormatGeneral(ListView1.ColumnHeaders().Item(i).Width()) + QLatin1Char('|');
  {
    rt::OutputFile o(aux, rt::OutputFile::kOutput);
    for (const auto& [clave, a] : otros) o.Write({clave, a});
    o.Write({TablaConsulta_, anchos});
    o.Close();
  }
  // The new file takes the old one's place in one step: no moment without either.
  std::error_code ec;
  std::filesystem::rename(rt::NativePath(aux).toStdString(), rt::NativePath(ruta).toStdString(),
                          ec);
  // A failed replace is raised as a file access error, and Form_Unload shows it.
  if (ec) rt::Raise(rt::kErrFileAccess);
}

// The cancel comes first, so a close by the box clears the results before anything else. Errors
// while saving widths become a message rather than stopping the unload.
void Lib_FrmCons3::Form_Unload(int&) {
  CerrarComoCancelar();
  try {
    UsarUDBC = false;
    GrabarAnchoColumnas();
  } catch (const rt::Error& e) {
    ui::MsgBox(e.Description(), ui::Mb::Critical, QStringLiteral("Aviso al Operador"));
  }
  rt::Try([&] { ListView1.ListItems().Clear(); });
}

// ---- Accepting ----------------------------------------------------------------------------------

int Lib_FrmCons3::IndiceColumna(const QString& Columna) const {
  // Returns the 1-based position of the first heading equal to the trimmed name ignoring case, or
  // 0.
  const QString buscada = rt::Trim(Columna);
  const ui::ColumnHeaders& cols = ListView1.ColumnHeaders();
  for (int i = 1; i <= cols.Count(); ++i)
    if (rt::TextEquals(rt::Trim(cols.Item(i).Text()), buscada)) return i;
  return 0;
}

void Lib_FrmCons3::LeerCelda(const ui::ListItem& item, const QString& columna,
                             QString& valor) const {
  const int c = IndiceColumna(columna);
  // Column 1 is the row's text and column n is subitem n-1. A name with no column leaves valor
  // unchanged.
  if (c == 1)
    valor = item.Text();
  else if (c > 1)
    valor = item.SubItems(c - 1);
}

void Lib_FrmCons3::CmdAceptar_Click() {
  const QString rutina = QStringLiteral("HScroll1_Change");
  QString valor;
  // With check boxes, every checked row adds its CampoDevuelto cell to Valores. CampoDevuelto
  // defaults to the first heading, and ValorDevuelto is not set.
  if (CheckBoxes) {
    std::vector<rt::Step> pasos = {
        [&] {
          if (CampoDevuelto.isEmpty()) CampoDevuelto = ListView1.ColumnHeaders().Item(1).Text();
        },
        [&] {
          if (!Valores) Valores = rt::Collection::New();
          for (const auto& item : ListView1.Items()) {
            if (!item->Checked()) continue;
            LeerCelda(*item, CampoDevuelto, valor);
            Valores->Add(valor);
          }
        },
        [&] { Terminar(); },
    };
    PasosConsulta(pasos, rutina);
    return;
  }
  ui::ListItem* sel = ListView1.SelectedItem();
  // No selected row ends the dialog with nothing read.
  if (!sel) {
    Terminar();
    return;
  }
  std::vector<rt::Step> pasos = {
      [&] {
        if (!CmpsDevueltos) return;
        if (!Valores) Valores = rt::Collection::New();
        // Cells go into Valores in the order CmpsDevueltos names them.
        for (int i = 1; i <= CmpsDevueltos->Count(); ++i) {
          LeerCelda(*sel, CmpsDevueltos->Item(i).ToString(), valor);
          Valores->Add(valor);
        }
      },
      [&] {
        // valor carries over between steps: with CampoDevuelto blank, ValorDevuelto takes the last
        // cell read for CmpsDevueltos, or "" when none.
        if (!rt::Trim(CampoDevuelto).isEmpty()) LeerCelda(*sel, CampoDevuelto, valor);
      },
      [&] { ValorDevuelto = valor; },
      [&] { Terminar(); },
  };
  PasosConsulta(pasos, rutina);
}

// ---- Server filter ------------------------------------------------------------------------------

void Lib_FrmCons3::CmbSearch_KeyDown(int Index, int& KeyCode, int Shift) {
  // F5 filters on the server. The statement is split into base and tail, the focused box's column
  // gets a LIKE condition on the base, the tail goes back on, and the list reloads.
  if (KeyCode == ui::Key::F5) {
    KeyCode = 0;
    ui::ComboBox& caja = CmbSearch(Index);
    QString prefijo, columna;
    rt::PassOver({
        [&] { SqlCola.clear(); },
        [&] { busqueda::SepararOrden(sql, SqlBase, SqlCola); },
        [&] {
          // A GROUP BY part moves into the tail, so the new condition lands before it.
          if (!Contiene(sql, QStringLiteral("group by"))) return;
          const int p = rt::InStr(sql, QStringLiteral("group by"), Compare::Text);
          const QString t = rt::Mid(sql, p);
          if (!rt::Trim(t).isEmpty()) SqlCola = t;
          SqlBase = rt::Left(sql, p - 1);
        },
        [&] {
          if (Contiene(SqlBase, QStringLiteral("stk_ma_articulos.")))
            prefijo = QStringLiteral("stk_ma_articulos.");
          // Checked second, so v_ma_articulos wins when both prefixes appear.
          if (Contiene(SqlBase, QStringLiteral("v_ma_articulos.")))
            prefijo = QStringLiteral("v_ma_articulos.");
        },
        [&] { columna = caja.Tag(); },
        [&] {
          // The wildcards typed ("*", blanks) are the operator's; apostrophes are doubled so
          // that the text stays one literal.
          QString condicion;
          // Example with LIKE on: "rojo gran" matches '%rojo%gran%', anywhere in the column. With
          // it off, "ro*jo" matches 'ro%jo%', a prefix match, and the box shows the replaced text
          // until cleared.
          if (CfgUsaConsultaLIKE) {
            QString texto = caja.Text();
            texto.replace(QLatin1Char(' '), QLatin1Char('%'));
            texto = busqueda::Literal(texto);
            condicion =
                prefijo + columna + QStringLiteral(" like '%") + texto + QStringLiteral("%'");
          } else {
            caja.SetText(F().Reemplazar(caja.Text(), QStringLiteral("*"), QStringLiteral("%")));
            const QString texto = busqueda::Literal(caja.Text());
            condicion =
                prefijo + columna + QStringLiteral(" like '") + texto + QStringLiteral("%'");
          }
          sql = busqueda::Unir(sql, SqlBase, condicion) + QLatin1Char(' ') + SqlCola;
        },
        [&] { caja.SetText(QString()); },
        [&] { SqlBase = sql; },
    });
    Form_Load();
    return;
  }
  if (KeyCode == ui::Key::Down || KeyCode == ui::Key::Up || KeyCode == ui::Key::PageDown ||
      KeyCode == ui::Key::PageUp) {
    // The arrow and page keys move the list's selection while the focus stays on the box for
    // typing.
    int codigo = KeyCode;
    KeyCode = 0;
    rt::PassOver({
        [&] {
          int k = codigo;
          ListView1_KeyDown(k, 0);
        },
        [&] {
          const auto& items = ListView1.Items();
          if (items.empty()) return;
          ui::ListItem* sel = ListView1.SelectedItem();
          const int actual = sel ? sel->Index() - 1 : -1;
          // A page is the list height over 255 twips per row, less one: a height of 4000 gives 14
          // rows.
          const int pagina = std::max(1, ListView1.Height() / 255 - 1);
          int destino = actual;
          if (codigo == ui::Key::Down) destino = actual + 1;
          if (codigo == ui::Key::Up) destino = actual - 1;
          if (codigo == ui::Key::PageDown) destino = actual + pagina;
          if (codigo == ui::Key::PageUp) destino = actual - pagina;
          // With no selection actual is -1: Down goes to row 0 and Up is clamped to 0 as well.
          destino = std::clamp(destino, 0, int(items.size()) - 1);
          ListView1.SetSelectedItem(items[size_t(destino)].get());
          items[size_t(destino)]->EnsureVisible();
        },
        [&] { ListView1.SetFocus(); },
    });
  }
}

// ---- Local search and ordering ------------------------------------------------------------------

long Lib_FrmCons3::Busqueda(long Clave, const QString& QueValor) {
  // Returns the 1-based position of the first row whose cell starts with the text ignoring case,
  // or 0. Clave 0 means the row text and n means subitem n, so box j searches column j+1. An empty
  // text matches the first row.
  const QString buscado = rt::Trim(QueValor);
  const int largo = buscado.size();
  const auto& items = ListView1.Items();
  for (size_t i = 0; i < items.size(); ++i) {
    ui::ListItem* item = items[i].get();
    ItemActual = item;
    QString valor;
    // A row whose cell cannot be read is skipped, not treated as the end.
    if (!rt::Try([&] { valor = Clave < 1 ? item->Text() : item->SubItems(int(Clave)); })) continue;
    valor = rt::Trim(valor);
    if (rt::TextEquals(valor.left(largo), buscado)) return long(i) + 1;
  }
  return 0;
}

void Lib_FrmCons3::BuscarMientrasEscribe(int Index) {
  rt::Try([&] {
    const long pos = Busqueda(Index, rt::Trim(CmbSearch(Index).Text()));
    if (pos == 0) return;
    ui::ListItem* item = ListView1.Items()[size_t(pos - 1)].get();
    ListView1.SetSelectedItem(item);
    item->EnsureVisible();
  });
}

// Each click sorts the list by that column and flips the order. A heading with "fecha" or
// "VENCIMIENTO" is also reloaded from the server with an ORDER BY.
void Lib_FrmCons3::ListView1_ColumnClick(ui::ColumnHeader& header) {
  rt::PassOver({
      [&] { ListView1.SetSorted(true); },
      [&] { ListView1.SetSortKey(header.Index() - 1); },
      [&] { ListView1.SetSortOrder(ListView1.SortOrder() == 0 ? 1 : 0); },
      [&] {
        const QString t = header.Text();
        if (Contiene(t, QStringLiteral("fecha")) || Contiene(t, QStringLiteral("VENCIMIENTO")))
          OrdenarPorFecha(t);
      },
  });
}

void Lib_FrmCons3::OrdenarPorFecha(const QString& Cual) {
  const QString copia = sql;
  // Only a statement without "order" gets one. The list's own sort is turned off so the server's
  // order shows.
  if (!Contiene(sql, QStringLiteral("order"))) {
    ListView1.SetSorted(false);
    ListView1.SetSortKey(0);
    OrdenarPorLwv = false;
    if (rt::TextEquals(Cual, QStringLiteral("fechahorafinromaneo")))
      sql += QStringLiteral(" order by ") + Cual + QStringLiteral(" desc ");
    else
      sql += QStringLiteral(" order by ") + Cual;
  }
  Form_Load();
  // sql is restored after the reload, so later reloads and filters use the unordered statement.
  sql = copia;
}

// ---- Keyboard, quantities, marks ----------------------------------------------------------------

void Lib_FrmCons3::CantidadCelda(ui::ListItem& item, int p, const QString& texto) {
  if (p == 1)
    item.SetText(texto);
  else
    item.SetSubItems(p - 1, texto);
}

void Lib_FrmCons3::ListView1_KeyDown(int& KeyCode, int Shift) {
  const QString rutina = QStringLiteral("ListView1_KeyDown");
  // With check boxes, Space is left to the list to toggle the row.
  if (KeyCode == ui::Key::Space && CheckBoxes) return;
  if (KeyCode == ui::Key::Return) {
    KeyCode = 0;
    CmdAceptar_Click();
    return;
  }
  const bool insertar = KeyCode == ui::Key::Insert, borrar = KeyCode == ui::Key::Delete;
  // With quantities on, Shift+Insert asks for a value, Insert adds 1 and Delete subtracts 1, all
  // in the "Cantidad" column of the selected row.
  if (UsaCantidades &&
      ((insertar && (Shift == ui::kShiftMask || Shift == 0)) || (borrar && Shift == 0))) {
    KeyCode = 0;
    int p = 0;
    ui::ListItem* sel = nullptr;
    auto celda = [&]() -> QString {
      // Without a selected row this raises, so the step fails under PasosConsulta.
      if (!sel) rt::Raise(rt::kErrObjectNotSet);
      return p == 1 ? sel->Text() : sel->SubItems(p - 1);
    };
    std::vector<rt::Step> pasos = {
        [&] { p = IndiceColumna(QStringLiteral("Cantidad")); },
        [&] { sel = ListView1.SelectedItem(); },
    };
    if (insertar && Shift == ui::kShiftMask) {
      pasos.push_back([&] {
        const QString actual = celda();
        const QString respuesta =
            ui::InputBox(QStringLiteral("Ingrese la Cantidad del Articulo..."),
                         QStringLiteral("Carga de Datos"), actual);
        // An answer that reads as no quantity (or a cancelled box) leaves the row as it was.
        const double cantidad = LeerCantidad(respuesta);
        if (cantidad == 0) return;
        CantidadCelda(*sel, p, rt::Format(cantidad, QStringLiteral("########0.00")));
        sel->SetChecked(true);
      });
    } else if (insertar) {
      pasos.push_back([&] {
        // Example: an empty cell reads as 0 and becomes "1.0", and the row is checked.
        const double cantidad = LeerCantidad(celda()) + 1;
        CantidadCelda(*sel, p, rt::Format(cantidad, QStringLiteral("########0.0")));
        sel->SetChecked(true);
      });
    } else {
      pasos.push_back([&] {
        const double cantidad = LeerCantidad(celda()) - 1;
        CantidadCelda(*sel, p, rt::Format(cantidad, QStringLiteral("########0.0")));
        // Example: "1.0" steps to 0, so the row is unchecked and shows "0.00".
        if (LeerCantidad(celda()) <= 0) {
          sel->SetChecked(false);
          CantidadCelda(*sel, p, QStringLiteral("0.00"));
        }
      });
    }
    PasosConsulta(pasos, rutina);
    return;
  }
  // Typing in the list goes on in the search box that had the focus last.
  QString caracter;
  const int k = KeyCode;
  // Example: keypad code 99 becomes "3". Backspace leaves caracter empty and removes the box's
  // last character.
  if (k == ui::Key::Space || (k >= '0' && k <= '9') || (k >= 'A' && k <= 'Z'))
    caracter = QChar(k);
  else if (k >= 96 && k <= 105)  // the numeric keypad's digits
    caracter = QChar('0' + (k - 96));
  else if (k != ui::Key::Back)
    return;
  KeyCode = 0;
  std::vector<rt::Step> pasos = {[&] {
    ui::ComboBox& caja = CmbSearch(IndiceBusqueda);
    if (caracter.isEmpty())
      caja.SetText(caja.Text().left(caja.Text().size() - 1));
    else
      caja.SetText(caja.Text() + caracter);
    caja.SetFocus();
    // Setting the text puts the caret first; the next keys typed in the box follow this one.
    caja.SetSelStart(caja.Text().size());
  }};
  PasosConsulta(pasos, rutina);
}

void Lib_FrmCons3::Form_KeyDown(int& KeyCode, int) {
  // F12 works only in article lookups: it offers to record the selected article as a stock
  // shortage.
  if (KeyCode != ui::Key::F12 || !EsArticulos) return;
  KeyCode = 0;
  ui::ListItem* sel = ListView1.SelectedItem();
  if (!sel) return;
  QString codigo, descripcion;
  LeerCelda(*sel, QStringLiteral("idarticulo"), codigo);
  LeerCelda(*sel, QStringLiteral("Descripcion"), descripcion);
  const int r = ui::MsgBox(QStringLiteral("Desea informar el articulo ") + rt::Trim(codigo) +
                               QLatin1Char(' ') + rt::Trim(descripcion) +
                               QStringLiteral("\r\ncomo un faltante de stock?"),
                           ui::Mb::YesNo | ui::Mb::Question, QStringLiteral("Atención!"));
  if (r != ui::Mb::Yes) return;
  DB_Dll& db = *gBaseDatos;
  // Every value goes through the data layer's quoting with apostrophes before it joins the
  // statement.
  auto literal = [&](const QString& v) { return db.SQLValue(rt::Variant(v), "'").ToString(); };
  QString sentencia = QStringLiteral(
                          "INSERT INTO V_MV_FALTANTES (FechaHora,IdArticulo,Descripcion,Usuario) "
                          "values(") +
                      literal(rt::DateTimeSql(rt::Now())) + QLatin1Char(',') +
                      literal(F().FormatearCodigo(codigo, 25)) + QLatin1Char(',') +
                      literal(rt::Trim(descripcion)) + QLatin1Char(',') + literal(db.gUsuario) +
                      QLatin1Char(')');
  // The insert always uses gBaseDatos, even when the list came from the other connection.
  if (!db.EjecutaConsultaSQL(sentencia))
    MostrarErrorOperador(rt::Err(), ui::Mb::OKOnly | ui::Mb::Critical,
                         QStringLiteral("Form_KeyDown"));
}

void Lib_FrmCons3::CmdTodos_Click() {
  // Inverts each row's mark rather than marking all: a second press restores the first state.
  for (const auto& item : ListView1.Items()) item->SetChecked(!item->Checked());
}

void Lib_FrmCons3::CmdNuevo_Click() {
  QString programa, parametro;
  rt::PassOver({
      [&] {
        const QString t = rt::Trim(TablaConsulta_);
        auto es = [&](const char* n) { return rt::TextEquals(t, QString::fromLatin1(n)); };
        // Picks the program that creates a record of the lookup's table. Clients and providers
        // share one program, told apart by "1" and "0", and any other table opens the tables
        // program with its name.
        if (es("V_TA_RUBROS") || es("V_TA_UNIDAD")) {
          programa = QStringLiteral("SHELL:V_TA_TABLAS");
          parametro = TablaConsulta_;
        } else if (es("VT_CLIENTES")) {
          programa = QStringLiteral("SHELL:V_MA_CLIENTES");
          parametro = QStringLiteral("1");
        } else if (es("VT_PROVEEDORES")) {
          programa = QStringLiteral("SHELL:V_MA_CLIENTES");
          parametro = QStringLiteral("0");
        } else if (es("V_TA_Tecnicos")) {
          programa = QStringLiteral("SHELL:V_TA_Tecnicos");
        } else if (es("V_TA_VENDEDORES")) {
          programa = QStringLiteral("SHELL:V_TA_VENDEDORES");
        } else if (es("V_MA_ARTICULOS") || es("VT_MA_ARTICULOS")) {
          programa = QStringLiteral("SHELL:V_MA_ARTICULOS");
        } else {
          programa = QStringLiteral("SHELL:V_TA_TABLAS");
          parametro = TablaConsulta_;
        }
      },
      [&] {
        // A Lanzar handler, when set, replaces running the program.
        if (Lanzar) {
          Lanzar(programa, parametro);
          return;
        }
        long id = 0;
        EjecutarPrograma(programa, parametro, id);
      },
  });
}

void Lib_FrmCons3::CmdNueva_Click() {
  // Returns to the dialog's first statement, dropping every F5 filter, and reloads.
  rt::PassOver({
      [&] { sql = SqlInicial_; },
      [&] { Form_Load(); },
      [&] { CmbSearch(0).SetFocus(); },
  });
}
