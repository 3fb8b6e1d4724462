/*
 * Runs the dialog that spreads an article's ordered quantity over the positions of a deposit. exec
 * loads the form. Form_Load builds the grid, fills one row per proposed position with its capacity
 * and availability in the article's unit, drops the positions to leave out, merges earlier
 * quantities, lowers availability by quantities already used in the form and proposes the rest.
 * The operator edits only quantities, through the floating txtEdit. Aceptar checks availability
 * and totals and writes the bar lists Posiciones and Cantidades. A row's background colour is also
 * its state: only kColorNormal rows take proposals and edits and are checked.
 */
#include "layout/frmposicionentradas.h"

#include <QHash>
#include <cmath>

#include "app/servicios.h"
#include "data/db_dll.h"
#include "layout/regimen.h"
#include "layout/ssl_rtquarnel.h"
#include "layout/stock.h"
#include "platform/ado/recordset.h"
#include "platform/maker/globales.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/strings.h"

namespace {

using maker::gFunciones;

// Quantities are fixed-point with 4 decimals.
constexpr double kMediaUnidad = 0.00005;

double Redondear4(double d) {
  return rt::Round(d, 4);
}
// Two quantities are equal when they differ by less than half a unit of the fourth decimal: 10 and
// 10.00004 are equal, 10 and 10.0001 are not.
bool Iguales(double a, double b) {
  return std::fabs(a - b) < kMediaUnidad;
}
QString Numero(double d) {
  return rt::FormatGeneral(d);
}
// An availability as the grid shows it: rounded down to 4 decimals, so that neither the cell nor
// a quantity proposed from it ever claims more than the position has.
QString NumeroDisponible(double d) {
  // Example: 83.49995 becomes 83.4999. The 1e-7 nudge keeps a product that should be whole but
  // comes out as, say, 834999.9999999 through binary error from losing a whole unit of the fourth
  // decimal.
  return Numero(std::floor(d * 10000 + 1e-7) / 10000);
}
double Valor(const QString& text) {
  return gFunciones().ValorDoble(text);
}

const QString kAvisoOperador = QStringLiteral("Aviso al operador...");
// Shared by the editor check in CampoValida and the final check in Aceptar.
const QString kSuperaDisponible =
    QStringLiteral("El Valor Ingresado supera la capacidad Disponible de la Posicion ");

// This function-local static holds the installed factory; it stays empty until
// InstalarFabricaPropuestaPosiciones sets it.
FabricaPropuestaPosiciones& Fabrica() {
  static FabricaPropuestaPosiciones f;
  return f;
}

}  // namespace

// ---- Bar lists and the factory ----------------------------------------------------------------

QString ArmarListaBarras(const QStringList& items) {
  // Example: {"A","B"} gives "|A|B|". An empty list gives "" rather than "||".
  if (items.isEmpty()) return QString();
  return QStringLiteral("|") + items.join(u'|') + QStringLiteral("|");
}

QStringList LeerListaBarras(const QString& lista) {
  QString texto = rt::Trim(lista);
  if (texto.isEmpty()) return {};
  // The outer bars are cut off the trimmed text ("|A|B|" gives "A|B"), the rest is split on bars
  // and the split's last piece is dropped. A blank text gives an empty list.
  texto = texto.mid(1, std::max<qsizetype>(0, texto.size() - 2));
  QStringList partes;
  SepararTexto(texto, QStringLiteral("|"), partes);
  partes.removeLast();
  return partes;
}

std::unique_ptr<IPositionProposal> NuevaPropuestaPosiciones() {
  // An installed factory makes the proposal object; without one, the real form is created.
  if (Fabrica()) return Fabrica()();
  return std::make_unique<frmPosicionEntradas>();
}

void InstalarFabricaPropuestaPosiciones(FabricaPropuestaPosiciones fabrica) {
  Fabrica() = std::move(fabrica);
}

// ---- The form ----------------------------------------------------------------------------------

frmPosicionEntradas::frmPosicionEntradas()
    : ui::Form(QStringLiteral("frmPosicionEntradas")),
      MSFlexGrid1(Add<ui::FlexGrid>(QStringLiteral("MSFlexGrid1"))),
      txtEdit(Add<ui::TextBox>(QStringLiteral("txtEdit"))),
      lblEncabezado(Add<ui::Label>(QStringLiteral("lblEncabezado"))),
      ImgHelp(Add<ui::Image>(QStringLiteral("ImgHelp"))),
      FrmHelp(Add<ui::Frame>(QStringLiteral("FrmHelp"))),
      lblColorNormal(Add<ui::Label>(QStringLiteral("lblColorNormal"))),
      lblColorSinEquivalencias(Add<ui::Label>(QStringLiteral("lblColorSinEquivalencias"))),
      lblColorSinUnidadInformada(Add<ui::Label>(QStringLiteral("lblColorSinUnidadInformada"))),
      lblColorPosicionInhabilitada(Add<ui::Label>(QStringLiteral("lblColorPosicionInhabilitada"))),
      lblTextoNormal(Add<ui::Label>(QStringLiteral("lblTextoNormal"))),
      lblTextoSinEquivalencias(Add<ui::Label>(QStringLiteral("lblTextoSinEquivalencias"))),
      lblTextoSinUnidadInformada(Add<ui::Label>(QStringLiteral("lblTextoSinUnidadInformada"))),
      lblTextoPosicionInhabilitada(Add<ui::Label>(QStringLiteral("lblTextoPosicionInhabilitada"))),
      CmdAceptar(Add<ui::CommandButton>(QStringLiteral("CmdAceptar"))),
      CmdCancelar(Add<ui::CommandButton>(QStringLiteral("CmdCancelar"))) {
  SetCaption(QStringLiteral("Seleccione las posiciones"));
  // Key preview lets the form's OnKeyDown see F2 and Esc before the focused control does.
  SetKeyPreview(true);
  SetBorderStyle(3);

  ui::Font negrita;
  negrita.Name = QStringLiteral("Tahoma");
  negrita.Bold = true;
  lblEncabezado.SetFont(negrita);
  lblEncabezado.Move(120, 120, 8400, 285);
  ImgHelp.Move(8760, 90, 330, 330);
  ImgHelp.SetToolTipText(QStringLiteral("Referencias de colores"));
  ImgHelp.SetPicture(QStringLiteral("theme:help-about"));
  ImgHelp.SetStretch(true);

  MSFlexGrid1.SetCols(8);
  MSFlexGrid1.SetRows(2);
  MSFlexGrid1.SetFixedRows(1);
  MSFlexGrid1.SetFixedCols(1);
  MSFlexGrid1.Move(120, 480, 9000, 3840);
  MSFlexGrid1.SetBackColor(ui::kSysWindowBack);
  MSFlexGrid1.SetForeColor(ui::kSysWindowText);
  MSFlexGrid1.SetTabIndex(0);

  txtEdit.SetVisible(false);
  txtEdit.SetTabStop(false);
  txtEdit.SetBackColor(ui::kSysWindowBack);
  txtEdit.SetForeColor(ui::kSysWindowText);

  FrmHelp.Move(5700, 600, 3300, 1560);
  FrmHelp.SetVisible(false);
  // These build the help frame's legend: four colour swatches, each beside its caption and 315
  // units below the pair before it. Their colours are set in Form_Load from the same constants
  // that paint the rows.
  ui::Label* muestras[4] = {&lblColorNormal, &lblColorSinEquivalencias, &lblColorSinUnidadInformada,
                            &lblColorPosicionInhabilitada};
  ui::Label* textos[4] = {&lblTextoNormal, &lblTextoSinEquivalencias, &lblTextoSinUnidadInformada,
                          &lblTextoPosicionInhabilitada};
  const char* leyendas[4] = {"Posicion Habilitada", "Sin Equiv. entre Art y Pos.",
                             "Unidad no informada en Pos.", "Posicion Inhabilitada"};
  for (int i = 0; i < 4; ++i) {
    muestras[i]->SetContainer(&FrmHelp);
    muestras[i]->Move(120, 240 + i * 315, 360, 225);
    muestras[i]->SetBorderStyle(1);
    textos[i]->SetContainer(&FrmHelp);
    textos[i]->Move(600, 255 + i * 315, 2580, 225);
    textos[i]->SetCaption(QString::fromLatin1(leyendas[i]));
  }

  CmdAceptar.SetCaption(QStringLiteral("&Aceptar"));
  CmdAceptar.SetToolTipText(QStringLiteral("(F2) Graba la grilla"));
  CmdAceptar.Move(6540, 4440, 1215, 375);
  CmdAceptar.SetTabIndex(1);
  CmdCancelar.SetCaption(QStringLiteral("&Cancelar"));
  CmdCancelar.SetToolTipText(QStringLiteral("(ESC) Borra la grilla"));
  CmdCancelar.Move(7905, 4440, 1215, 375);
  CmdCancelar.SetTabIndex(2);

  Move(0, 0, 9360, 5400);

  // ---- Events ----
  OnLoad = [this] { Form_Load(); };
  // Unloading clears the result lists, so Posiciones and Cantidades have to be read before the
  // form unloads.
  OnUnload = [this](int&) {
    Posiciones.clear();
    Cantidades.clear();
  };
  OnKeyDown = [this](int& KeyCode, int) {
    // F2 accepts from any control, since key preview routes the key here first.
    if (KeyCode == ui::Key::F2) Aceptar();
    if (KeyCode == ui::Key::Escape) {
      // Esc in the open editor abandons the edit only; the next Esc cancels the dialog.
      if (txtEdit.Visible() && txtEdit.HasFocus()) return;
      Cancelar();
    }
  };
  CmdAceptar.OnClick = [this] { Aceptar(); };
  CmdCancelar.OnClick = [this] { Cancelar(); };
  ImgHelp.OnClick = [this] { FrmHelp.SetVisible(!FrmHelp.Visible()); };
  FrmHelp.OnClick = [this] { OcultarAyuda(); };
  lblEncabezado.OnClick = [this] { OcultarAyuda(); };

  MSFlexGrid1.OnClick = [this] { TextPropiedades(txtEdit, MSFlexGrid1.Col()); };
  // The editor's text is cleared only when the editor is closed, so entering a cell never throws
  // away an edit that is still open.
  MSFlexGrid1.OnEnterCell = [this] {
    if (!txtEdit.Visible()) txtEdit.SetText(QString());
    TextPropiedades(txtEdit, MSFlexGrid1.Col());
  };
  // A click on another cell moves on after the check; the grid taking the focus back keeps the
  // operator on a refused cell.
  MSFlexGrid1.OnLeaveCell = [this] { ConfirmarEditor(false); };
  // TextPropiedades sets the editor's DataField from the current column before ConfirmarEditor
  // runs, and CampoValida validates only when that field is Cantidad.
  MSFlexGrid1.OnGotFocus = [this] {
    OcultarAyuda();
    TextPropiedades(txtEdit, MSFlexGrid1.Col());
    ConfirmarEditor(true);
  };
  MSFlexGrid1.OnKeyDown = [this](int& KeyCode, int) {
    // Delete is handled first, zeroing the quantity; then the editor's limits follow the column
    // the key may have moved to.
    MsflexKey(MSFlexGrid1, KeyCode);
    TextPropiedades(txtEdit, MSFlexGrid1.Col());
  };
  // A typed character opens the editor on an editable cell, starting from that character.
  MSFlexGrid1.OnKeyPress = [this](int& KeyAscii) { MsflexGridEdt(MSFlexGrid1, txtEdit, KeyAscii); };
  // A double-click acts as a space key: codes up to 32 open the editor with the cell's current
  // text.
  MSFlexGrid1.OnDblClick = [this] { MsflexGridEdt(MSFlexGrid1, txtEdit, 32); };
  MSFlexGrid1.OnScroll = [this] { OcultarAyuda(); };

  txtEdit.OnGotFocus = [this] { TextPropiedades(txtEdit, MSFlexGrid1.Col()); };
  txtEdit.OnKeyPress = [this](int& KeyAscii) {
    TextPropiedades(txtEdit, MSFlexGrid1.Col());
    maker::gControles().FiltrarTecla(txtEdit, KeyAscii);
  };
  txtEdit.OnKeyDown = [this](int& KeyCode, int Shift) {
    // Only keys the controls helper treats as accepting keys go on; any other key stays in the
    // editor.
    if (!maker::gControles().EsTeclaAceptar(KeyCode)) return;
    const int tecla = KeyCode;
    // Every statement that fails is passed over.
    rt::PassOver({
        // Esc throws the typed text away, so there is nothing to validate (a refusal would
        // empty the cell the operator meant to keep).
        [&] {
          if (tecla != ui::Key::Escape) CampoValida(txtEdit, true);
        },
        [&] { TextPropiedades(txtEdit, MSFlexGrid1.Col()); },
        [&] { EditKeyCode(MSFlexGrid1, txtEdit, tecla, 0); },
        [&] {
          // On the last row, where Row + 1 equals Rows, the focus moves on to the Aceptar button.
          if (MSFlexGrid1.Rows() == MSFlexGrid1.Row() + 1) CmdAceptar.SetFocus();
        },
    });
  };
}

// ---- Showing ----------------------------------------------------------------------------------

void frmPosicionEntradas::exec() {
  // terminado_ starts false. Aceptado or Cancelar set it, which is how exec learns that an
  // automatic proposal already finished inside Load.
  terminado_ = false;
  // A load that fails closes what it opened and reports the error.
  auto fallaCarga = [&](const rt::Error& e) {
    maker::gVentanaEspera().Cerrar();
    BorraDatos();
    Unload();
    if (InformarFallaCarga)
      InformarFallaCarga(e);
    else
      gFunciones().TratarError(e, {}, QStringLiteral("CAMPO_VALIDA"));
  };
  try {
    // Load raises OnLoad, so Form_Load and, in automatic mode, Aceptar run inside this call.
    Load();
  } catch (const rt::Error& e) {
    fallaCarga(e);
    return;
  } catch (const std::exception& ex) {
    fallaCarga(rt::ToError(ex));
    return;
  }
  // The automatic proposal accepted while loading: nothing to show.
  if (terminado_ || !IsLoaded()) return;
  Show(1);
}

void frmPosicionEntradas::Form_Load() {
  // A new load starts from the design-time grid.
  MSFlexGrid1.SetRows(1);
  MSFlexGrid1.SetRows(2);
  txtEdit.SetVisible(false);
  OcultarAyuda();

  gFunciones().PrepararFormulario(*this, 0);
  SetCaption(QStringLiteral("Seleccion de Posiciones Deposito: (") + rt::Trim(eIdDeposito) +
             QStringLiteral(") ") + eDepositoDescripcion);
  lblEncabezado.SetCaption(Numero(eCantidadPedida) + QStringLiteral(" (") +
                           rt::Trim(eUnidadArticulo) + QStringLiteral(") ") +
                           rt::Trim(eIdArticulo) + QStringLiteral(" - ") + rt::Trim(eDescripcion));
  AsignarIconoYBarras(*this);
  auto& espera = maker::gVentanaEspera();
  // The wait window is shown, updated and closed only when the operator will see the form.
  if (!eProposicionAutomatica) espera.Mostrar(QStringLiteral("Mostrando Posiciones"), 0);
  ArmarGrilla();
  if (!eProposicionAutomatica) espera.Actualizar(0, QStringLiteral("Proponiendo Posiciones...."));
  {
    // The equivalence cache lives only while the positions load and is destroyed at the end of
    // this block.
    CacheEquivalencias cache;
    CargarPosiciones();
  }
  QuitarPosicionesASacar();
  AsignarDatos();
  if (!eProposicionAutomatica) espera.Actualizar(0, QStringLiteral("Proponiendo Cantidades...."));
  // Quantities are proposed last, because ProponerCantidades covers only what the merged earlier
  // quantities leave of the ordered quantity.
  ProponerCantidades();
  if (!eProposicionAutomatica) espera.Cerrar();
  // In automatic mode Aceptar runs at once, and the grid is never positioned or shown.
  if (eProposicionAutomatica) {
    Aceptar();
    return;
  }
  // The operator starts on the first data row, in the quantity column.
  MSFlexGrid1.SetRow(1);
  MSFlexGrid1.SetCol(kCantidad);
  lblColorNormal.SetBackColor(kColorNormal);
  lblColorSinEquivalencias.SetBackColor(kColorSinEquivalencias);
  lblColorSinUnidadInformada.SetBackColor(kColorSinUnidad);
  lblColorPosicionInhabilitada.SetBackColor(kColorInhabilitada);
}

void frmPosicionEntradas::ArmarGrilla() {
  static const char* const kTitulos[8] = {"Posicion",    "Descripcion", "O.I.",       "U. Pos",
                                          "U. Articulo", "Capacidad",   "Disponible", "Cantidad"};
  // Each column is as wide as a sample text a few characters longer than its title, measured by
  // TextWidth.
  static const char* const kMuestras[8] = {"PosicionXXXXX", "DescripcionXXXXX", "O.I.XX",
                                           "U. PosXX",      "U. ArticuloXX",    "CapacidadX",
                                           "DisponibleX",   "CantidadX"};
  MSFlexGrid1.Clear();
  for (int c = 0; c < 8; ++c) {
    MSFlexGrid1.SetTextMatrix(0, c, QString::fromLatin1(kTitulos[c]));
    MSFlexGrid1.SetColWidth(c, TextWidth(QString::fromLatin1(kMuestras[c])));
  }
}

// ---- Loading the proposal ---------------------------------------------------------------------

void frmPosicionEntradas::CargarPosiciones() {
  QStringList lista;
  // Nothing is left out yet: the positions to leave out still count as reserved (no free
  // positions replace them); QuitarPosicionesASacar removes their rows afterwards.
  ProponerPosiciones(eIdArticulo, eIdDeposito, lista, QString());

  // Each upper-cased code maps to its first place in the proposal, so a record lands on row place
  // + 1. Rows therefore follow the proposal order, not the query's ORDER BY, and a later duplicate
  // code keeps the first place.
  QHash<QString, int> indice;
  QStringList literales;
  for (int i = 0; i < lista.size(); ++i) {
    const QString clave = rt::UCase(lista[i]);
    if (!indice.contains(clave)) indice.insert(clave, i);
    literales << TextoSQL(lista[i]);
  }
  const QString deposito = LiteralDeposito(eIdDeposito);
  // The query takes the deposit's non-title positions that were proposed. A missing unit reads as
  // '' and a missing capacity as 0. The position's balance is summed over the deposit's layout
  // balances and is 0 when there are none.
  QString sql =
      QStringLiteral(
          " SELECT MA_POSICIONES.idposicion,MA_POSICIONES.descripcion,"
          " MA_POSICIONES.ORDENINGRESO,isnull(MA_POSICIONES.idunidad,'') as "
          "idunidad,MA_POSICIONES.habilitado,"
          " isnull(MA_POSICIONES.CAPACIDAD,0)as capacidad, "
          " isnull((  select sum(saldoPOSICION) from ac_saldoslayout   where iddeposito=") +
      deposito +
      QStringLiteral(
          "   and idposicion=MA_POSICIONES.idposicion  ),0)As SaldoPosicion "
          " From MA_POSICIONES  WHERE MA_POSICIONES.IDDEPOSITO=") +
      deposito + QStringLiteral("  AND MA_POSICIONES.TITULO=0  AND(MA_POSICIONES.IDPOSICION IN (") +
      literales.join(u',') +
      QStringLiteral("))  ORDER BY ma_posiciones.ordeningreso,ma_posiciones.idposicion ");
  ado::Recordset rs;
  gBaseDatos->AbrirRecordset(sql, rs, nullptr, 0, 1, -1, true);
  // A recordset that did not open raises kErrObjectClosed.
  if (rs.State() != ado::adStateOpen) rt::Raise(rt::kErrObjectClosed);
  // With no records, the single blank row from Form_Load stays.
  if (rs.EOF_()) {
    gBaseDatos->CierraRecordset(rs);
    return;
  }
  ui::FlexGrid& grid = MSFlexGrid1;
  // Rows are one fixed row, one per record and one more.
  grid.SetRows(int(rs.RecordCount()) + 2);
  const QString unidadArticulo = eUnidadArticulo;
  // Convertibility is judged against the unit the quantities are shown in.
  QString unidadDestino = rt::Trim(unidadArticulo);
  if (unidadDestino.isEmpty()) unidadDestino = ObtenerUnidadArticulo(eIdArticulo);

  while (!rs.EOF_()) {
    const QString codigo = rt::Trim(rs.Fields(QStringLiteral("IdPosicion")).Value().Text());
    auto it = indice.constFind(rt::UCase(codigo));
    // A returned code that is missing from the proposal raises Subscript (9).
    if (it == indice.constEnd()) rt::Raise(rt::kErrSubscript);
    const int r = *it + 1;
    grid.SetRow(r);
    const QString unidad = rs.Fields(QStringLiteral("idunidad")).Value().Text();
    grid.SetTextMatrix(r, kPosicion, codigo);
    grid.SetTextMatrix(r, kDescripcion,
                       rt::Trim(rs.Fields(QStringLiteral("Descripcion")).Value().Text()));
    grid.SetTextMatrix(r, kOrdenIngreso,
                       rt::Trim(rs.Fields(QStringLiteral("ORDENINGRESO")).Value().Text()));
    grid.SetTextMatrix(r, kUnidadPosicion, unidad);
    grid.SetTextMatrix(r, kUnidadArticulo, unidadArticulo);
    // Capacity and balance go through ConvertirCantidad between the position's unit and the
    // article's. Availability is the capacity as shown, already rounded to 4 decimals, minus the
    // converted balance, then floored: 120 minus 36.50005 shows 83.4999.
    const double capacidad = Valor(rs.Fields(QStringLiteral("capacidad")).Value().Text());
    grid.SetTextMatrix(
        r, kCapacidad,
        Numero(Redondear4(ConvertirCantidad(eIdArticulo, unidadArticulo, capacidad, unidad))));
    const double saldo = Valor(rs.Fields(QStringLiteral("SaldoPosicion")).Value().Text());
    grid.SetTextMatrix(
        r, kDisponible,
        NumeroDisponible(Valor(grid.TextMatrix(r, kCapacidad)) -
                         ConvertirCantidad(eIdArticulo, unidadArticulo, saldo, unidad)));

    ui::Color color;
    const QString unidadPos = rt::Trim(unidad);
    QString operador;
    double coeficiente = 0;
    const rt::Variant habilitado = rs.Fields(QStringLiteral("habilitado")).Value();
    // The first matching state wins: no unit on the position, then no equivalence to the target
    // unit (looked up only when the units differ), then disabled. A Null or Empty habilitado
    // counts as enabled. Only kColorNormal rows are later editable, proposed into and checked in
    // Aceptar.
    if (unidadPos.isEmpty()) {
      color = kColorSinUnidad;
    } else if (!rt::TextEquals(unidadPos, unidadDestino) &&
               !BuscarEquivalencia(eIdArticulo, unidadPos, operador, unidadDestino, coeficiente)) {
      color = kColorSinEquivalencias;
    } else if (!habilitado.IsNull() && !habilitado.IsEmpty() && !habilitado.ToBool()) {
      color = kColorInhabilitada;
    } else {
      color = kColorNormal;
    }
    // Painting moves the grid's current cell through the row.
    PintarFila(grid, r, true, color);
    rs.MoveNext();
  }
  gBaseDatos->CierraRecordset(rs);
}

void frmPosicionEntradas::QuitarPosicionesASacar() {
  if (rt::Trim(PosicionesASACAR).isEmpty()) return;
  PosicionesASACAR = rt::Trim(PosicionesASACAR);
  for (const QString& item : LeerListaBarras(PosicionesASACAR)) {
    int fila = -1;
    // Listed positions that are not in the grid are passed over. The match is on the trimmed code
    // and is case-sensitive.
    if (ExisteEnGrid(item, -1, fila)) MSFlexGrid1.RemoveItem(fila);
  }
}

void frmPosicionEntradas::AsignarDatos() {
  // Earlier quantities in Posiciones and Cantidades are added to the grid. The two lists must be
  // the same length, or Subscript (9) is raised.
  if (!Posiciones.isEmpty()) {
    Posiciones = rt::Trim(Posiciones);
    Cantidades = rt::Trim(Cantidades);
    const QStringList posiciones = LeerListaBarras(Posiciones);
    const QStringList cantidades = LeerListaBarras(Cantidades);
    if (posiciones.size() != cantidades.size()) rt::Raise(rt::kErrSubscript);
    for (int i = 0; i < posiciones.size(); ++i)
      AgregarCantidadPosicion(posiciones[i], cantidades[i]);
  }
  // Quantities already used elsewhere in the form are not placed. They only lower the availability
  // of the positions shown, floored to 4 decimals, and positions not in the grid are skipped.
  if (PosicionesEnELFORMULARIO.isEmpty()) return;
  PosicionesEnELFORMULARIO = rt::Trim(PosicionesEnELFORMULARIO);
  CantidadesEnELFORMULARIO = rt::Trim(CantidadesEnELFORMULARIO);
  const QStringList posiciones = LeerListaBarras(PosicionesEnELFORMULARIO);
  const QStringList cantidades = LeerListaBarras(CantidadesEnELFORMULARIO);
  if (posiciones.size() != cantidades.size()) rt::Raise(rt::kErrSubscript);
  for (int i = 0; i < posiciones.size(); ++i) {
    int fila = -1;
    if (!ExisteEnGrid(posiciones[i], -1, fila)) continue;
    MSFlexGrid1.SetTextMatrix(fila, kDisponible,
                              NumeroDisponible(Valor(MSFlexGrid1.TextMatrix(fila, kDisponible)) -
                                               rt::CDbl(cantidades[i])));
  }
}

void frmPosicionEntradas::AgregarCantidadPosicion(const QString& posicion,
                                                  const QString& cantidad) {
  ui::FlexGrid& grid = MSFlexGrid1;
  int fila = -1;
  // An existing row gets the quantity added to what it already holds. Otherwise the lone blank row
  // is filled, or a new row is appended with only its code and quantity, without capacity and
  // without a colour set.
  if (ExisteEnGrid(posicion, -1, fila)) {
    grid.SetTextMatrix(fila, kCantidad,
                       Numero(rt::CDbl(cantidad) + Valor(grid.TextMatrix(fila, kCantidad))));
    return;
  }
  if (grid.Rows() == 2 && grid.TextMatrix(1, kPosicion).isEmpty()) {
    grid.SetTextMatrix(1, kPosicion, posicion);
    grid.SetTextMatrix(1, kCantidad, cantidad);
    return;
  }
  grid.SetRows(grid.Rows() + 1);
  grid.SetTextMatrix(grid.Rows() - 1, kPosicion, posicion);
  grid.SetTextMatrix(grid.Rows() - 1, kCantidad, cantidad);
}

void frmPosicionEntradas::ProponerCantidades() {
  ui::FlexGrid& grid = MSFlexGrid1;
  const double pedida = eCantidadPedida;
  // The grid's total is kept up to date as rows change, instead of summing the grid again
  // after every row.
  double total = CantidadEnGrilla();
  // There is nothing to propose when the grid already holds the ordered quantity.
  if (Iguales(total, pedida)) return;
  double resto = pedida - total;
  // With no positions, only the blank row exists, and the whole remainder goes into it.
  if (grid.Rows() == 2 && rt::Trim(grid.TextMatrix(1, kPosicion)).isEmpty()) {
    grid.SetTextMatrix(1, kCantidad, Numero(Redondear4(resto)));
    return;
  }
  // Rows are filled in grid order. Example: ordered 100, with empty rows holding 30, 50 and 40
  // available. The first row gets 30, the second 50, the third 20, and the loop stops. A negative
  // remainder, from a grid holding more than ordered, is added to the first row that takes part.
  for (int i = 1; i < grid.Rows(); ++i) {
    const double disponible = Valor(grid.TextMatrix(i, kDisponible));
    const bool participa = !rt::Trim(grid.TextMatrix(i, kPosicion)).isEmpty() && disponible >= 0 &&
                           grid.CellBackColorAt(i, kCantidad) == std::optional(kColorNormal);
    if (participa) {
      const double q = Valor(grid.TextMatrix(i, kCantidad));
      // The half-unit tolerance lets a remainder that matches the availability up to rounding go
      // in whole.
      if (q + resto <= disponible + kMediaUnidad) {
        grid.SetTextMatrix(i, kCantidad, Numero(Redondear4(q + resto)));
        resto = 0;
      } else {
        // Rounded down, so that the cell never claims more than the position has.
        const QString texto = NumeroDisponible(disponible);
        grid.SetTextMatrix(i, kCantidad, texto);
        // The running total is updated with the row's change, measured from the text actually
        // written.
        total += Valor(texto) - q;
        resto = pedida - total;
      }
    }
    if (std::fabs(resto) < kMediaUnidad) break;
  }
}

// ---- Grid operations --------------------------------------------------------------------------

double frmPosicionEntradas::CantidadEnGrilla() const {
  // Sums the raw Cantidad of rows with a code, negatives included. It is used only to find what is
  // still to propose.
  double total = 0;
  for (int i = 1; i < MSFlexGrid1.Rows(); ++i) {
    if (rt::Trim(MSFlexGrid1.TextMatrix(i, kPosicion)).isEmpty()) continue;
    total += Valor(MSFlexGrid1.TextMatrix(i, kCantidad));
  }
  return total;
}

// Unlike CantidadEnGrilla, this rounds each row to 4 decimals and counts only positive quantities.
// These are the same rows TomarDatos writes, so the total compared in Aceptar matches the lists
// returned.
double frmPosicionEntradas::TotalInformado() const {
  double total = 0;
  for (int i = 1; i < MSFlexGrid1.Rows(); ++i) {
    if (rt::Trim(MSFlexGrid1.TextMatrix(i, kPosicion)).isEmpty()) continue;
    const double q = Redondear4(Valor(MSFlexGrid1.TextMatrix(i, kCantidad)));
    if (q > 0) total += q;
  }
  return Redondear4(total);
}

void frmPosicionEntradas::TomarDatos() {
  QStringList posiciones, cantidades;
  // Rows without a code, or with a rounded quantity of 0 or less, are left out. For example, P1 5,
  // P2 0 and P3 2.5 give the positions "|P1|P3|".
  for (int i = 1; i < MSFlexGrid1.Rows(); ++i) {
    const QString posicion = rt::Trim(MSFlexGrid1.TextMatrix(i, kPosicion));
    if (posicion.isEmpty()) continue;
    const double q = Redondear4(Valor(MSFlexGrid1.TextMatrix(i, kCantidad)));
    if (q <= 0) continue;
    posiciones << posicion;
    cantidades << Numero(q);
  }
  Posiciones = ArmarListaBarras(posiciones);
  Cantidades = ArmarListaBarras(cantidades);
}

// Used on cancel and on a failed load: the caller then sees empty lists and an ordered quantity of
// 0.
void frmPosicionEntradas::BorraDatos() {
  Posiciones.clear();
  Cantidades.clear();
  eCantidadPedida = 0;
}

// Fila names a row to skip, or -1 for none. The first row whose trimmed code equals the trimmed
// value wins, and FilaEncontrada is left untouched when nothing matches.
bool frmPosicionEntradas::ExisteEnGrid(const QString& Valor, int Fila, int& FilaEncontrada) const {
  const QString buscado = rt::Trim(Valor);
  for (int i = 1; i < MSFlexGrid1.Rows(); ++i) {
    if (i == Fila) continue;
    if (rt::Trim(MSFlexGrid1.TextMatrix(i, kPosicion)) == buscado) {
      FilaEncontrada = i;
      return true;
    }
  }
  return false;
}

// bFlag true paints backgrounds and false paints text. Column 0 stays unpainted, and the grid is
// left on the row's last column.
void frmPosicionEntradas::PintarFila(ui::FlexGrid& grid, int fila, bool bFlag, ui::Color color) {
  if (grid.Row() != fila) grid.SetRow(fila);
  for (int c = 1; c < grid.Cols(); ++c) {
    grid.SetCol(c);
    if (bFlag)
      grid.SetCellBackColor(color);
    else
      grid.SetCellForeColor(color);
  }
}

// ---- Aceptar and Cancelar ---------------------------------------------------------------------

void frmPosicionEntradas::Aceptar() {
  OcultarAyuda();
  // A value still in the editor counts: it is validated and committed first.
  if (!ConfirmarEditor(true)) {
    // A refused edit keeps the dialog open with the grid focused.
    rt::Try([&] { MSFlexGrid1.SetFocus(); });
    return;
  }
  // Whatever way a quantity got into the grid, none above what its position can still take
  // leaves the dialog.
  for (int i = 1; i < MSFlexGrid1.Rows(); ++i) {
    if (rt::Trim(MSFlexGrid1.TextMatrix(i, kPosicion)).isEmpty()) continue;
    // Rows not painted normal are skipped, and SuperaDisponible also passes positions with no
    // positive capacity.
    if (MSFlexGrid1.CellBackColorAt(i, kCantidad) != std::optional(kColorNormal)) continue;
    if (!SuperaDisponible(i, Valor(MSFlexGrid1.TextMatrix(i, kCantidad)))) continue;
    rt::Try([&] {
      MSFlexGrid1.SetFocus();
      MSFlexGrid1.SetRow(i);
      MSFlexGrid1.SetCol(kCantidad);
    });
    ui::MsgBox(kSuperaDisponible, ui::Mb::OKOnly + ui::Mb::Critical, kAvisoOperador);
    return;
  }
  const double total = TotalInformado();
  const double pedida = eCantidadPedida;
  // In automatic mode any total is accepted, and the ordered quantity follows the total when the
  // two differ.
  if (eProposicionAutomatica) {
    if (!Iguales(total, pedida)) eCantidadPedida = total;
    Aceptado();
    return;
  }
  if (Iguales(total, pedida)) {
    Aceptado();
    return;
  }
  // A different total is accepted only after a Yes, and only when changes in that direction are
  // allowed. Otherwise the operator is shown both totals and the dialog stays open.
  const bool superan = total > pedida;
  const QString primera =
      superan ? QStringLiteral("Las Cantidades informadas superan a las pedidas en el formulario.")
              : QStringLiteral(
                    "Las Cantidades informadas son inferiores a las pedidas en el formulario.");
  const bool permitido =
      superan ? ePermiteModificarCantidadesParaArriba : ePermiteModificarCantidadesParaAbajo;
  const QString titulo = ui::CurrentHost().AppTitle();
  if (permitido) {
    const int r =
        ui::MsgBox(primera + QStringLiteral("\r\nDesea modificar las cantidades del formulario?"),
                   ui::Mb::YesNo + ui::Mb::Question + ui::Mb::DefaultButton2, titulo);
    if (r == ui::Mb::Yes) {
      eCantidadPedida = total;
      Aceptado();
    }
    return;
  }
  ui::MsgBox(primera +
                 QStringLiteral("\r\nAjuste la Cantidades Informadas !\r\nCantidad Pedida= ") +
                 Numero(pedida) + QStringLiteral("\r\nCantidad Informada= ") + Numero(total),
             ui::Mb::OKOnly + ui::Mb::Exclamation, titulo);
}

void frmPosicionEntradas::Aceptado() {
  // The lists are written before the form hides, and terminado_ tells exec not to show a form that
  // has already finished.
  TomarDatos();
  terminado_ = true;
  Hide();
}

void frmPosicionEntradas::Cancelar() {
  OcultarAyuda();
  // Cancelling empties the results and zeroes the ordered quantity through BorraDatos.
  BorraDatos();
  terminado_ = true;
  Hide();
}

// ---- The floating editor ----------------------------------------------------------------------

bool frmPosicionEntradas::ConfirmarEditor(bool quedarse) {
  // Returns true when no edit is open or the edit passes. Row and column are taken before
  // CampoValida runs, because its refusal moves the grid one row up.
  if (!txtEdit.Visible()) return true;
  const int fila = MSFlexGrid1.Row();
  const int columna = MSFlexGrid1.Col();
  if (CampoValida(txtEdit, true)) {
    // The accepted text goes into the grid's current cell.
    MSFlexGrid1.SetText(txtEdit.Text());
    txtEdit.SetVisible(false);
    return true;
  }
  // The refusal's move one row up committed the emptied editor into the cell; should that move
  // have failed, the cell is emptied here.
  if (txtEdit.Visible()) {
    MSFlexGrid1.SetTextMatrix(fila, columna, QString());
    txtEdit.SetVisible(false);
  }
  // Only with quedarse is the refused cell made current again.
  if (quedarse) {
    rt::Try([&] {
      MSFlexGrid1.SetRow(fila);
      MSFlexGrid1.SetCol(columna);
    });
  }
  return false;
}

// A position with no positive capacity is never over. Both sides are rounded to 4 decimals, so
// 5.00004 against 5 available is not over.
bool frmPosicionEntradas::SuperaDisponible(int fila, double cantidad) const {
  return Valor(MSFlexGrid1.TextMatrix(fila, kCapacidad)) > 0 &&
         Redondear4(Valor(MSFlexGrid1.TextMatrix(fila, kDisponible))) < Redondear4(cantidad);
}

void frmPosicionEntradas::TextPropiedades(ui::TextBox& Texto, int Columna) {
  // DataField "Cantidad" is the mark CampoValida goes by. Quantity entries get 11 characters and
  // every other column gets 25.
  Texto.SetMaxLength(25);
  if (Columna == kCantidad) {
    Texto.SetDataField(QStringLiteral("Cantidad"));
    Texto.SetMaxLength(11);
  } else {
    Texto.SetDataField(QString());
  }
}

// Only the Cantidad cell of a row with a code and the normal background is editable. The current
// column is restored after the colour is read.
bool frmPosicionEntradas::ColEdit(int Col, int Row) {
  if (Col != kCantidad) return false;
  ui::FlexGrid& grid = MSFlexGrid1;
  if (rt::Trim(grid.TextMatrix(Row, kPosicion)).isEmpty()) return false;
  const int anterior = grid.Col();
  grid.SetCol(kCantidad);
  const bool blanca = grid.CellBackColorAt(Row, kCantidad) == std::optional(kColorNormal);
  grid.SetCol(anterior);
  return blanca;
}

void frmPosicionEntradas::MsflexGridEdt(ui::FlexGrid& MsFlexGrid, ui::TextBox& Edt, int KeyAscii) {
  bool editable = true;
  rt::RunSteps({
                   [&] { editable = ColEdit(MsFlexGrid.Col(), MsFlexGrid.Row()); },
                   [&] {
                     // A cell that is not editable moves the grid one row down, or from the last
                     // row to the Aceptar button.
                     if (editable) return;
                     if (MsFlexGrid.Row() < MsFlexGrid.Rows() - 1)
                       MsFlexGrid.SetRow(MsFlexGrid.Row() + 1);
                     else
                       CmdAceptar.SetFocus();
                   },
                   [&] {
                     if (!editable) return;
                     // The editor is laid over the cell, at the grid's position plus the cell's
                     // offset.
                     Edt.Move(MsFlexGrid.Left() + MsFlexGrid.CellLeft(),
                              MsFlexGrid.Top() + MsFlexGrid.CellTop(), MsFlexGrid.CellWidth(),
                              MsFlexGrid.CellHeight());
                     Edt.SetVisible(true);
                     TextPropiedades(Edt, MsFlexGrid.Col());
                   },
                   [&] {
                     if (!editable) return;
                     // Codes 0 to 32 (control keys, space and the double-click's 32) keep the
                     // cell's text with the caret past its end. Any other character replaces the
                     // text.
                     if (KeyAscii >= 0 && KeyAscii <= 32) {
                       Edt.SetText(MsFlexGrid.Text());
                       Edt.SetSelStart(1000);
                     } else {
                       Edt.SetText(QString(QChar(KeyAscii)));
                       Edt.SetSelStart(1);
                     }
                   },
                   [&] {
                     if (!editable) return;
                     // When the cell runs past the grid's bottom, the grid scrolls by one row.
                     if (MsFlexGrid.Height() < MsFlexGrid.CellTop() + MsFlexGrid.CellHeight())
                       MsFlexGrid.SetTopRow(MsFlexGrid.TopRow() + 1);
                   },
                   [&] {
                     if (editable) Edt.SetFocus();
                   },
               },
               RegimenPasaError5(QStringLiteral("MSFLEXGRIDEDT")));
}

bool frmPosicionEntradas::CampoValida(ui::TextBox& Texto, bool xNumero) {
  bool valido = true;
  rt::RunSteps({[&] {
                 // Only text in a Cantidad field is checked; an empty text passes.
                 const QString texto = rt::Trim(Texto.Text());
                 if (rt::Trim(Texto.DataField()) != QLatin1String("Cantidad") || texto.isEmpty())
                   return;
                 ui::FlexGrid& grid = MSFlexGrid1;
                 // Only the first failing check is reported, and the availability compared is that
                 // of the grid's current row.
                 QString mensaje;
                 // A group separator is refused: "8.0" pasted under a comma-decimal
                 // workstation would otherwise read as 80.
                 if (!EsCantidadNumerica(texto)) {
                   mensaje = QStringLiteral("Debe Ingresar un Valor Numerico");
                 } else if (Valor(texto) < 0) {
                   mensaje = QStringLiteral("Debe Ingresar un Valor Positivo");
                 } else if (SuperaDisponible(grid.Row(), Valor(texto))) {
                   mensaje = kSuperaDisponible;
                 }
                 if (mensaje.isEmpty()) return;
                 valido = false;
                 Texto.SetText(QString());
                 grid.SetRow(grid.Row() - 1);
                 ui::MsgBox(mensaje, ui::Mb::OKOnly + ui::Mb::Critical, kAvisoOperador);
               }},
               RegimenOperador(QStringLiteral("CAMPO_VALIDA")));
  return valido;
}

void frmPosicionEntradas::EditKeyCode(ui::FlexGrid& MsFlexGrid, ui::TextBox& Edt, int KeyCode,
                                      int Shift) {
  rt::RunSteps({
                   [&] {
                     switch (KeyCode) {
                       // Return moves down to the next row's quantity cell and skips the scroll
                       // step.
                       case ui::Key::Return:
                         MsFlexGrid.SetFocus();
                         if (MsFlexGrid.Row() < MsFlexGrid.Rows() - 1) {
                           MsFlexGrid.SetRow(MsFlexGrid.Row() + 1);
                           MsFlexGrid.SetCol(kCantidad);
                         }
                         ui::DoEvents();
                         return;
                       // Esc hides the editor without writing its text into the cell.
                       case ui::Key::Escape:
                         Edt.SetVisible(false);
                         MsFlexGrid.SetFocus();
                         break;
                       // Up and Down first give the grid the focus, which runs its OnGotFocus
                       // check of the open edit, and let events run before moving. Up stops at the
                       // first data row, and Down lands in column 0.
                       case ui::Key::Up:
                         MsFlexGrid.SetFocus();
                         ui::DoEvents();
                         if (MsFlexGrid.Row() > MsFlexGrid.FixedRows())
                           MsFlexGrid.SetRow(MsFlexGrid.Row() - 1);
                         break;
                       case ui::Key::Down:
                         MsFlexGrid.SetFocus();
                         ui::DoEvents();
                         if (MsFlexGrid.Row() < MsFlexGrid.Rows() - 1) {
                           MsFlexGrid.SetRow(MsFlexGrid.Row() + 1);
                           MsFlexGrid.SetCol(0);
                         }
                         break;
                       default:
                         break;
                     }
                   },
                   [&] {
                     if (KeyCode == ui::Key::Return) return;
                     if (MsFlexGrid.Height() < MsFlexGrid.CellTop() + MsFlexGrid.CellHeight())
                       MsFlexGrid.SetTopRow(MsFlexGrid.TopRow() + 1);
                   },
               },
               RegimenPasaError5(QStringLiteral("EditKeyCode")));
}

void frmPosicionEntradas::MsflexKey(ui::FlexGrid& MsFlexGrid, int KeyCode) {
  rt::RunSteps({[&] {
                 // Delete writes 0 into the quantity of a row with a code, and TomarDatos then
                 // leaves that position out.
                 if (KeyCode != ui::Key::Delete) return;
                 if (rt::Trim(MsFlexGrid.TextMatrix(MsFlexGrid.Row(), kPosicion)).isEmpty()) return;
                 MsFlexGrid.SetTextMatrix(MsFlexGrid.Row(), kCantidad, QStringLiteral("0"));
               }},
               RegimenOperador(QStringLiteral("MSFlexGrid1_KeyDown")));
}
