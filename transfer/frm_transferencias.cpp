/*
 * Builds and runs the transfer-between-positions window. The constructor creates the controls in
 * twips, wires the document-type combo, hooks load, resize and unload, and records the window in
 * gfrmQUARNEL_TRANSFERENCIAS. Loading runs one ordered list of steps: the session, the look, the
 * combo's single TRP entry, the active table's recordset, the reset through Inicializa and
 * LimpiarPantalla, then the default warehouse and reason. Inicializa drops any proposal, clears
 * the boxes, makes the Documento new and proposes the next TRP number, which the combo's key,
 * change and click events propose again. On resize, CalcularDisposicion turns the current
 * rectangles, the window's size and the current tab into new rectangles, and only changed controls
 * are moved.
 */
#include "transfer/frm_transferencias.h"

#include <cmath>

#include "app/shell.h"
#include "layout/regimen.h"
#include "platform/maker/globales.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/host.h"
#include "transfer/arranque.h"
#include "transfer/grabacion.h"

// The live window, or null. The constructor sets it; ReiniciarTransferencias clears it outright,
// while the destructor and the unload clear it only while it still points at their own window.
frmQUARNEL_TRANSFERENCIAS* gfrmQUARNEL_TRANSFERENCIAS = nullptr;

// Only forgets the pointer; the window itself is neither closed nor destroyed here.
void ReiniciarTransferencias() {
  gfrmQUARNEL_TRANSFERENCIAS = nullptr;
}

namespace {

using transfer::kSinDescripcion;

// The combo's only entry, added by Form_Load; the trailing space is part of the text.
const QString kDocumentoTRP = QStringLiteral("TRP - Transferencia entre Posiciones ");
// Title of the operator warnings, such as the once-only message that no number is left.
const QString kTituloValidacion = QStringLiteral("Aviso al operador...");

}  // namespace

// ---- Construction ---------------------------------------------------------------------------

frmQUARNEL_TRANSFERENCIAS::frmQUARNEL_TRANSFERENCIAS()
    : ui::Form(QStringLiteral("frmQUARNEL_TRANSFERENCIAS")) {
  // Stored rather than called, so the session starts only when Form_Load runs this as its first
  // step.
  Arranque = [] { IniciarSesionPrograma(); };
  // Sets the member pointers (CmbLista, the grids, trees and frames) that every later method
  // dereferences, so it runs before anything that uses them.
  CrearControles();
  ConectarArbolesYComandos();
  ConectarCajasYArticulo();
  OnLoad = [this] { Form_Load(); };
  OnResize = [this] { Form_Resize(); };
  OnUnload = [this](int& Cancel) { Form_Unload(Cancel); };
  // Registered last, once the controls and handlers are in place.
  gfrmQUARNEL_TRANSFERENCIAS = this;
}

// Cleared only when the pointer is still this window, so a newer window registered since is not
// forgotten.
frmQUARNEL_TRANSFERENCIAS::~frmQUARNEL_TRANSFERENCIAS() {
  if (gfrmQUARNEL_TRANSFERENCIAS == this) gfrmQUARNEL_TRANSFERENCIAS = nullptr;
}

// Adds the box at `index` of TxtFields, bound to `dataField` and tagged with `tag`, with its
// length limit and tab order, in system window colours and always 315 twips high. Callers pass -1
// as `tab` when the container is a frame.
ui::TextBox& frmQUARNEL_TRANSFERENCIAS::CrearCampo(int index, const QString& dataField,
                                                   const QString& tag, int maxLength, int tabIndex,
                                                   ui::Control* contenedor, int tab, int left,
                                                   int top, int width) {
  ui::TextBox& t = TxtFields.Add(index);
  t.SetDataField(dataField);
  t.SetTag(tag);
  t.SetMaxLength(maxLength);
  t.SetTabIndex(tabIndex);
  t.SetContainer(contenedor, tab);
  t.SetBackColor(ui::kSysWindowBack);
  t.SetForeColor(ui::kSysWindowText);
  t.Move(left, top, width, 315);
  return t;
}

// Labels are 255 twips high against the boxes' 315; callers set them 30 twips lower so the texts
// line up, e.g. lblFecha at 600 beside the date box at 570.
ui::Label& frmQUARNEL_TRANSFERENCIAS::CrearEtiqueta(const QString& name, const QString& caption,
                                                    ui::Control* contenedor, int tab, int left,
                                                    int top, int width) {
  ui::Label& l = Add<ui::Label>(name);
  l.SetCaption(caption);
  l.SetContainer(contenedor, tab);
  l.Move(left, top, width, 255);
  return l;
}

void frmQUARNEL_TRANSFERENCIAS::CrearControles() {
  SetCaption(QStringLiteral("Transferencia entre Posiciones"));
  // The form sees key strokes before the focused control does.
  SetKeyPreview(true);
  // Design client area 9600 x 7890; the form's size is the outer one.
  Move(0, 0, 9600 + kFrameTwips, 7890 + kTitleBarTwips);

  // The toolbar whose lettered buttons Detalleon and Inicializa switch on and off.
  barkon1_ = &Add<maker::Barkon>(QStringLiteral("Barkon1"));
  barkon1_->Move(-120, 0, 9735, 855);
  barkon1_->SetTabIndex(50);

  // ---- Header ----
  FrmEncABEZADO = &Add<ui::Frame>(QStringLiteral("FrmEncABEZADO"));
  FrmEncABEZADO->Move(75, 840, 8655, 975);
  ui::Frame* h = FrmEncABEZADO;
  CmbLista = &Add<ui::ComboBox>(QStringLiteral("CmbLista"));
  CmbLista->SetContainer(h);
  CmbLista->Move(120, 210, 3600, 315);
  CmbLista->SetBackColor(ui::kSysWindowBack);
  CmbLista->SetForeColor(ui::kSysWindowText);
  CmbLista->SetTabIndex(0);
  lblTitulo = &CrearEtiqueta(QStringLiteral("lblTitulo"), QStringLiteral("Nº de Comprobante"), h,
                             -1, 3810, 240, 1725);
  // The indices need not follow screen order (6, 1, 0): Campo finds a box by its data field. The
  // limits of 4 and 8 characters match the four-digit branch and eight-digit number the stored key
  // uses.
  CrearCampo(6, QStringLiteral("SUCURSAL"), {}, 4, 1, h, -1, 5580, 210, 555);
  CrearCampo(1, QStringLiteral("NUMERO"), {}, 8, 2, h, -1, 6165, 210, 1035);
  CrearCampo(0, QStringLiteral("LETRA"), {}, 1, 3, h, -1, 7230, 210, 315);
  CrearEtiqueta(QStringLiteral("lblFecha"), QStringLiteral("Fecha:"), h, -1, 120, 600, 555);
  CrearCampo(3, QStringLiteral("FECHA"), QStringLiteral("Fecha"), 10, 4, h, -1, 690, 570, 1155);
  CrearEtiqueta(QStringLiteral("lblMotivo"), QStringLiteral("Motivo Stock:"), h, -1, 1965, 600,
                1275);
  // The tag names the view the reason's description is looked up in, as PasosValoresIniciales and
  // AsignarDatos do.
  CrearCampo(7, QStringLiteral("IdMotivoStock"), QStringLiteral("V_TA_MotivoStock"), 4, 5, h, -1,
             3270, 570, 555);
  // The descriptions of the reasons and the warehouses take their whole text in the default font.
  lblDescMotivo = &CrearEtiqueta(QStringLiteral("lblDescMotivo"), {}, h, -1, 3870, 600, 1875);
  CrearEtiqueta(QStringLiteral("lblDeposito"), QStringLiteral("Deposito:"), h, -1, 5790, 600, 810);
  CrearCampo(2, QStringLiteral("IdDeposito"), QStringLiteral("V_TA_Deposito"), 4, 6, h, -1, 6630,
             570, 555);
  LblDescDeposito = &CrearEtiqueta(QStringLiteral("LblDescDeposito"), {}, h, -1, 7230, 600, 1410);

  // ---- Tabs ----
  SSTab1 = &Add<ui::TabStrip>(QStringLiteral("SSTab1"));
  SSTab1->Move(75, 1890, 9465, 6015);
  SSTab1->SetTabIndex(8);
  // Inicializa enables tabs 0 and 1 and disables tab 2, the detail of a stored document.
  SSTab1->AddTab(0, {}, QStringLiteral("Por Articulo"));
  SSTab1->AddTab(0, {}, QStringLiteral("Por Posicion"));
  SSTab1->AddTab(0, {}, QStringLiteral("Ver Detalles"));

  // Tab 0: transfer by article and lot.
  frmArticulo = &Add<ui::Frame>(QStringLiteral("frmArticulo"));
  frmArticulo->SetCaption(QStringLiteral("Articulo"));
  frmArticulo->SetContainer(SSTab1, 0);
  frmArticulo->Move(120, 420, 9195, 735);
  CrearEtiqueta(QStringLiteral("lblCodigo"), QStringLiteral("Codigo:"), frmArticulo, -1, 120, 330,
                700);
  // Article codes up to 25 characters.
  CrearCampo(4, QStringLiteral("IdArticulo"), QStringLiteral("v_ma_articulos"), 25, 7, frmArticulo,
             -1, 840, 300, 2415);
  lblDescArticulo =
      &CrearEtiqueta(QStringLiteral("lblDescArticulo"), {}, frmArticulo, -1, 3360, 330, 5700);

  frmPosicion = &Add<ui::Frame>(QStringLiteral("frmPosicion"));
  frmPosicion->SetCaption(QStringLiteral("Posicion Origen"));
  frmPosicion->SetContainer(SSTab1, 0);
  // Every column of the origin grid shows beside the scroll bar of a long list; the lot grid
  // gives up the room it does not use.
  frmPosicion->Move(120, 1200, 4995, 2295);
  GridPosicionOrigen = &Add<ui::FlexGrid>(QStringLiteral("GridPosicionOrigen"));
  GridPosicionOrigen->SetContainer(frmPosicion);
  GridPosicionOrigen->Move(120, 270, 4755, 1560);
  GridPosicionOrigen->SetTabIndex(9);
  CMDVerLotes = &Add<ui::CommandButton>(QStringLiteral("CMDVerLotes"));
  CMDVerLotes->SetCaption(QStringLiteral("Ver &Lotes >"));
  CMDVerLotes->SetToolTipText(QStringLiteral(
      "Si el Articulo Usa Lote, Talle o Es Perecedero debe seleccionar alguno de los lotes que "
      "hay en deposito; si no lo posiciona en la seleccion de posiciones de Destino"));
  CMDVerLotes->SetContainer(frmPosicion);
  CMDVerLotes->Move(3380, 1875, 1495, 330);
  CMDVerLotes->SetTabIndex(10);

  frmLoteOrigen = &Add<ui::Frame>(QStringLiteral("frmLoteOrigen"));
  frmLoteOrigen->SetCaption(QStringLiteral("Lote Origen"));
  frmLoteOrigen->SetContainer(SSTab1, 0);
  // Starts at 5175, 60 twips right of the origin frame (120 + 4995), and ends at 9315, the same
  // right edge as the article frame (120 + 9195).
  frmLoteOrigen->Move(5175, 1200, 4140, 2295);
  GridLoteOrigen = &Add<ui::FlexGrid>(QStringLiteral("GridLoteOrigen"));
  GridLoteOrigen->SetContainer(frmLoteOrigen);
  GridLoteOrigen->Move(120, 270, 3900, 1560);
  GridLoteOrigen->SetTabIndex(11);
  CmdAsignarDestino = &Add<ui::CommandButton>(QStringLiteral("CmdAsignarDestino"));
  CmdAsignarDestino->SetCaption(QStringLiteral("Asignar Destino >"));
  CmdAsignarDestino->SetContainer(frmLoteOrigen);
  CmdAsignarDestino->Move(2380, 1875, 1640, 330);
  CmdAsignarDestino->SetTabIndex(13);

  Frame2 = &Add<ui::Frame>(QStringLiteral("Frame2"));
  Frame2->SetCaption(QStringLiteral("Posiciones Destino"));
  Frame2->SetContainer(SSTab1, 0);
  Frame2->Move(120, 3540, 9195, 2355);
  CrearEtiqueta(QStringLiteral("lblCantidadTitulo"), QStringLiteral("Cantidad:"), Frame2, -1, 120,
                330, 830);
  // Quantity box, up to 11 characters; LimpiarPantalla empties it on every reset.
  CrearCampo(5, QStringLiteral("Cantidad"), {}, 11, 12, Frame2, -1, 960, 300, 1455);
  // Starts at "0".
  lblcantidad = &CrearEtiqueta(QStringLiteral("lblcantidad"), QStringLiteral("0"), Frame2, -1, 2520,
                               330, 1500);
  GridPosicionDestino = &Add<ui::FlexGrid>(QStringLiteral("GridPosicionDestino"));
  GridPosicionDestino->SetContainer(Frame2);
  GridPosicionDestino->Move(120, 720, 7500, 1515);
  GridPosicionDestino->SetTabIndex(14);
  cmdAceptarART = &Add<ui::CommandButton>(QStringLiteral("cmdAceptarART"));
  cmdAceptarART->SetCaption(QStringLiteral("Aceptar >>"));
  cmdAceptarART->SetContainer(Frame2);
  cmdAceptarART->Move(7740, 1905, 1335, 330);
  cmdAceptarART->SetTabIndex(15);

  // Tab 1: the layout trees and the whole-position transfer.
  Label1 = &CrearEtiqueta(QStringLiteral("Label1"), QStringLiteral("Posicion de Origen:"), SSTab1,
                          1, 120, 420, 2895);
  TreeOrigen = &Add<ui::TreeView>(QStringLiteral("TreeOrigen"));
  TreeOrigen->SetContainer(SSTab1, 1);
  TreeOrigen->Move(120, 690, 2895, 5100);
  TreeOrigen->SetTabIndex(38);
  LBLPOSDESTINO =
      &CrearEtiqueta(QStringLiteral("LBLPOSDESTINO"), QStringLiteral("Posicion de Destino:"),
                     SSTab1, 1, 6420, 420, 2895);
  TreeDestino = &Add<ui::TreeView>(QStringLiteral("TreeDestino"));
  TreeDestino->SetContainer(SSTab1, 1);
  TreeDestino->Move(6420, 690, 2895, 5100);
  TreeDestino->SetTabIndex(40);
  ImageList1 = &Add<ui::ImageList>(QStringLiteral("ImageList1"));
  ImageList1->SetContainer(SSTab1, 1);
  // Both trees draw their icons from this one list, which Form_Load fills as its last step.
  TreeOrigen->SetImageList(ImageList1);
  TreeDestino->SetImageList(ImageList1);

  frmPosicionOrigenDestino = &Add<ui::Frame>(QStringLiteral("frmPosicionOrigenDestino"));
  frmPosicionOrigenDestino->SetContainer(SSTab1, 1);
  frmPosicionOrigenDestino->Move(3135, 690, 3165, 1335);
  ui::Frame* p = frmPosicionOrigenDestino;
  CrearEtiqueta(QStringLiteral("lblPosOrigen"), QStringLiteral("Posicion Origen:"), p, -1, 90, 270,
                1425);
  // Tab 1's position boxes; their tag names the positions table.
  CrearCampo(8, QStringLiteral("idPosicionOrigen"), QStringLiteral("ma_posiciones"), 25, 39, p, -1,
             1545, 240, 1515);
  CrearEtiqueta(QStringLiteral("lblPosDestino"), QStringLiteral("Posicion Destino:"), p, -1, 90,
                630, 1425);
  CrearCampo(9, QStringLiteral("idPosicionDestino"), QStringLiteral("ma_posiciones"), 25, 41, p, -1,
             1545, 600, 1515);
  cmdAceptarTree = &Add<ui::CommandButton>(QStringLiteral("cmdAceptarTree"));
  cmdAceptarTree->SetCaption(QStringLiteral("Aceptar"));
  cmdAceptarTree->SetContainer(p);
  cmdAceptarTree->Move(1800, 960, 1260, 330);
  cmdAceptarTree->SetTabIndex(42);

  FrmArticulosTree = &Add<ui::Frame>(QStringLiteral("FrmArticulosTree"));
  FrmArticulosTree->SetCaption(QStringLiteral("Articulos"));
  FrmArticulosTree->SetContainer(SSTab1, 1);
  FrmArticulosTree->Move(3135, 2100, 3165, 3690);
  GridArticulos = &Add<ui::FlexGrid>(QStringLiteral("GridArticulos"));
  GridArticulos->SetContainer(FrmArticulosTree);
  GridArticulos->Move(90, 240, 2985, 3350);
  GridArticulos->SetTabIndex(43);

  // Tab 2: the detail of a stored document.
  frmGrillas = &Add<ui::Frame>(QStringLiteral("frmGrillas"));
  // The detail frame lives on tab 2, which stays disabled for a new document.
  frmGrillas->SetContainer(SSTab1, 2);
  frmGrillas->Move(75, 420, 8990, 5400);
  LblDetalle =
      &CrearEtiqueta(QStringLiteral("LblDetalle"), QStringLiteral("Detalle de la Transferencia"),
                     frmGrillas, -1, 120, 240, 8750);
  GridDetalle = &Add<ui::FlexGrid>(QStringLiteral("GridDetalle"));
  GridDetalle->SetContainer(frmGrillas);
  GridDetalle->Move(120, 540, 8750, 4660);
  GridDetalle->SetTabIndex(44);

  // ---- Events ----
  CmbLista->OnKeyDown = [this](int& k, int s) { CmbLista_KeyDown(k, s); };
  // Except for KeyPress, each of these handlers proposes the comprobante number again.
  CmbLista->OnKeyPress = [this](int& k) { CmbLista_KeyPress(k); };
  CmbLista->OnChange = [this] { CmbLista_Change(); };
  CmbLista->OnClick = [this] { CmbLista_Click(); };
}

// Finds the box bound to `dataField` through IndiceCampo over TxtFields; every read or write of a
// header box goes through here.
ui::TextBox& frmQUARNEL_TRANSFERENCIAS::Campo(const QString& dataField) {
  return TxtFields(maker::gControles().IndiceCampo(dataField, TxtFields));
}

// ---- Start-up ---------------------------------------------------------------------------------

void frmQUARNEL_TRANSFERENCIAS::Form_Load() {
  maker::Funciones& f = maker::gFunciones();
  // The steps run in dependency order: Arranque's session before any query, TablaActiva before
  // AbrirRecordset reads it, and Inicializa's cleared boxes before the default warehouse and
  // reason fill them.
  std::vector<rt::Step> pasos{
      [&] { Arranque(); },
      [&] { AplicarSkin(*this); },
      [&] { CmbLista->AddItem(kDocumentoTRP); },
      [&] { CmbLista->SetListIndex(0); },
      [&] { LblDescDeposito->SetCaption(kSinDescripcion); },
      [&] { lblDescMotivo->SetCaption(kSinDescripcion); },
      [&] { lblDescArticulo->SetCaption(kSinDescripcion); },
      [&] { AsignarIconoYBarras(*this); },
      [&] { TablaActiva = QStringLiteral("Stk_Quarnel_Sin_Asignar"); },
      [&] { AbrirRecordset(TablaActiva); },
      [&] { f.PrepararFormulario(*this, 0); },
      [&] { Inicializa(); },
      [&] { LimpiarPantalla(); },
  };
  // The default warehouse and reason, with their descriptions.
  for (rt::Step& paso : PasosValoresIniciales()) pasos.push_back(std::move(paso));
  pasos.push_back([&] { CargarIconosList(*ImageList1); });
  // The whole list runs under the operator regime named "Form_Load".
  rt::RunSteps(pasos, RegimenOperador(QStringLiteral("Form_Load")));
}

// Returns the steps instead of running them, so Form_Load can append them to its own list and
// RestablecerValoresIniciales can hand them to rt::PassOver. The steps share rsLocal_: the query
// step opens it and the next one reads it.
std::vector<rt::Step> frmQUARNEL_TRANSFERENCIAS::PasosValoresIniciales() {
  return {
      // A label never names what its box no longer holds.
      [this] { LblDescDeposito->SetCaption(kSinDescripcion); },
      [this] { lblDescMotivo->SetCaption(kSinDescripcion); },
      [this] {
        // The first warehouse of the user's business unit.
        QString sql = QStringLiteral(
                          "Select top 1 v_ta_deposito.iddeposito, v_ta_deposito.DESCRIPCION from "
                          "v_ta_deposito inner join ") +
                      QStringLiteral(
                          "ta_usuarios on v_ta_deposito.unidadnegocio =ta_usuarios.unegocio "
                          "where ta_usuarios.nombre=") +
                      transfer::Texto(gUsuarioSesion);
        // Created on first use; the same recordset serves the warehouse query and the reason
        // lookup.
        if (!rsLocal_) rsLocal_ = std::make_shared<ado::Recordset>();
        gBaseDatos->AbrirRecordset(sql, *rsLocal_, nullptr, 0, 1, -1, true);
      },
      [this] {
        maker::Funciones& f = maker::gFunciones();
        // BOF means the user's business unit has no warehouse: the box keeps its text and the
        // label keeps kSinDescripcion from the first step.
        if (!rsLocal_->BOF()) {
          Campo(QStringLiteral("IdDeposito"))
              .SetText(f.CampoATexto(rsLocal_->Fields(QStringLiteral("IdDeposito")).Value()));
          LblDescDeposito->SetCaption(
              rt::Trim(f.CampoATexto(rsLocal_->Fields(QStringLiteral("Descripcion")).Value())));
        }
      },
      [this] {
        QString aux;
        // The default reason comes from the MOTIVOSTOCKDEFAULT setting of section DATOS.
        Campo(QStringLiteral("Idmotivostock"))
            .SetText(LeerConfiguracion(QStringLiteral("MOTIVOSTOCKDEFAULT"), aux,
                                       QStringLiteral("DATOS")));
      },
      [this] {
        maker::Funciones& f = maker::gFunciones();
        // Created here as well, so this step does not depend on the warehouse step having created
        // it.
        if (!rsLocal_) rsLocal_ = std::make_shared<ado::Recordset>();
        // When the code in the reason box is found in V_TA_MotivoStock, its row is in rsLocal_ and
        // gives the description; otherwise the label shows kSinDescripcion.
        if (gBaseDatos->ExisteEnTabla(
                QStringLiteral("V_TA_MotivoStock"), Campo(QStringLiteral("Idmotivostock")).Text(),
                QStringLiteral("IdMotivoStock"), rsLocal_.get(), rt::Variant(8), QString(), true)) {
          lblDescMotivo->SetCaption(
              rt::Trim(f.CampoATexto(rsLocal_->Fields(QStringLiteral("Descripcion")).Value())));
        } else {
          lblDescMotivo->SetCaption(kSinDescripcion);
        }
      },
  };
}

// Puts back the default warehouse and reason, resets the screen and, on tab 1 only, clears the
// position selection as well.
void frmQUARNEL_TRANSFERENCIAS::RestablecerValoresIniciales() {
  rt::PassOver(PasosValoresIniciales());
  LimpiarPantalla();
  if (SSTab1->CurrentTab() == 1) rt::Try([&] { LimpiarPosiciones(true); });
}

void frmQUARNEL_TRANSFERENCIAS::LimpiarPantalla() {
  rt::PassOver({
      [&] {
        // A tab Inicializa has just disabled cannot stay current: showing tab 2 when it is
        // disabled returns the window to tab 0, "Por Articulo".
        if (!SSTab1->TabEnabled(SSTab1->CurrentTab())) SSTab1->SetCurrentTab(0);
      },
      [&] { lblDescArticulo->SetCaption(kSinDescripcion); },
      [&] { LimpiarGrillas(); },
      [&] { ArmarGrillaArticulos(); },
      [&] { ArmarGrillaDetalle(); },
      // The quantity box as the reset of the boxes leaves it.
      [&] { Campo(QStringLiteral("Cantidad")).SetText(QString()); },
  });
}

void frmQUARNEL_TRANSFERENCIAS::AbrirRecordset(const QString& lTablaActiva) {
  rt::RunSteps({[&] {
                 // E.g. "SELECT TOP 1 * FROM Stk_Quarnel_Sin_Asignar", opened into RsDocumento on
                 // the main connection gCnn; AsignarDatos later reads its row and closes it.
                 QString sql = QStringLiteral("SELECT TOP 1 * FROM ") + lTablaActiva;
                 gBaseDatos->AbrirRecordset(sql, *RsDocumento, gBaseDatos->gCnn.Get(), 2, 3, -1,
                                            true);
               }},
               RegimenOperador(QStringLiteral("Abrir Recordset")));
}

// ---- Header, numbering and modes -----------------------------------------------------------

void frmQUARNEL_TRANSFERENCIAS::Inicializa() {
  rt::PassOver({
      // A proposal goes with the document: the reset of the boxes below is no change of the
      // operator's, and "Aceptar >>" has nothing to say about it afterwards.
      [&] { DescartarPropuesta(); },
      [&] {
        // A new document, not a deleted one.
        EsNuevo = true;
        EsBorrado = false;
      },
      [&] { maker::gControles().LimpiarCampos(TxtFields, TablaActiva, gBaseDatos->gConnString); },
      [&] { Detalleon(false); },
      [&] { SSTab1->SetTabEnabled(0, true); },
      [&] { SSTab1->SetTabEnabled(1, true); },
      [&] { SSTab1->SetTabEnabled(2, false); },
      [&] { Campo(QStringLiteral("Fecha")).SetText(rt::FormatDateGeneral(rt::Today())); },
      [&] { Documento.Nuevo(); },
      [&] { AsignarNumeroComprobante(); },
      [&] { GridDetalle->Clear(); },
      [&] { barkon1_->SetBotonA(true); },
      [&] { CmbLista->SetFocus(); },
  });
}

// The window shows the same message the Documento's save uses.
QString frmQUARNEL_TRANSFERENCIAS::TextoSinNumero() {
  return transfer::TextoSinNumero();
}

// Empties the number box every time, but warns only once: avisoSinNumero_ stays set until a number
// is proposed again, so the repeated proposals from the combo's key events do not raise a box each
// time.
void frmQUARNEL_TRANSFERENCIAS::SinNumero() {
  rt::Try([&] { Campo(QStringLiteral("NUMERO")).SetText(QString()); });
  if (avisoSinNumero_) return;
  avisoSinNumero_ = true;
  ui::MsgBox(TextoSinNumero(), ui::Mb::OKOnly | ui::Mb::Exclamation, kTituloValidacion);
}

void frmQUARNEL_TRANSFERENCIAS::AsignarNumeroComprobante() {
  // Nothing is proposed again once NumeroAsignado() holds.
  if (NumeroAsignado()) return;
  // The last number of all TRP documents, whatever their branch and letter: one sequence. It is
  // read as a 32-bit number; a query that fails, or a last number that leaves no room in eight
  // digits, proposes nothing rather than a number that a stored document may already have.
  long long siguiente = -1;
  rt::Try([&] {
    QString sql = QStringLiteral(
        "SELECT TOP 1 CONVERT(INT,NUMERO) AS NUMERO FROM V_MV_STOCK_QUARNEL WHERE TC='TRP' "
        "ORDER BY CONVERT(INT,NUMERO) DESC");
    if (!rsNumero_) rsNumero_ = std::make_shared<ado::Recordset>();
    gBaseDatos->AbrirRecordset(sql, *rsNumero_, nullptr, 0, 1, -1, true);
    // No row, or a null number, counts as 0, so the first TRP document is proposed as 1.
    long long ultimo = 0;
    if (!rsNumero_->BOF()) {
      const rt::Variant v = rsNumero_->Fields(QStringLiteral("Numero")).Value();
      if (!v.IsNull()) ultimo = v.ToLong();
    }
    // E.g. a last number of 41 gives 42; a last number of 99999999 (kUltimoNumero) gives no value,
    // hence -1.
    siguiente = transfer::Documento::NumeroSiguiente(ultimo).value_or(-1);
  });
  rt::PassOver({
      [&] { Campo(QStringLiteral("SUCURSAL")).SetText(rt::Format(1.0, QStringLiteral("0000"))); },
      [&] {
        // SinNumero leaves the number box empty; the branch and letter steps still run.
        if (siguiente < 0) return SinNumero();
        avisoSinNumero_ = false;
        // E.g. 42 is written as "00000042", the eight-digit form the key is stored in.
        Campo(QStringLiteral("NUMERO"))
            .SetText(rt::Format(static_cast<double>(siguiente), QStringLiteral("00000000")));
      },
      [&] { Campo(QStringLiteral("LETRA")).SetText(QStringLiteral("X")); },
  });
}

// OFF true shows a stored document: the boxes and the combo are locked and toolbar button C is
// enabled. OFF false unlocks them with C disabled. In both cases A, F, G and H end up enabled and
// B and D disabled.
void frmQUARNEL_TRANSFERENCIAS::Detalleon(bool OFF) {
  for (ui::TextBox* t : TxtFields.Elements()) {
    // A box bound to DepositoCD keeps its enabled state either way.
    if (!rt::TextEquals(t->DataField(), QStringLiteral("DepositoCD"))) t->SetEnabled(!OFF);
  }
  CmbLista->SetEnabled(!OFF);
  maker::Barkon& b = *barkon1_;
  if (!OFF) {
    b.SetBotonH(true);
    b.SetBotonG(true);
    b.SetBotonB(false);
    b.SetBotonC(false);
  } else {
    b.SetBotonH(true);
    b.SetBotonC(true);
    b.SetBotonG(true);
    b.SetBotonB(false);
  }
  b.SetBotonA(true);
  b.SetBotonD(false);
  b.SetBotonF(true);
}

void frmQUARNEL_TRANSFERENCIAS::AsignarDatos() {
  maker::Funciones& f = maker::gFunciones();
  ado::Recordset& rs = *RsDocumento;
  auto rsExiste = std::make_shared<ado::Recordset>();
  bool hayFila = false;
  // Fills `etiqueta` with the description of `codigo` from `tabla`, or kSinDescripcion when the
  // code is not found there; rsExiste holds the found row.
  auto descripcion = [&](const QString& tabla, const QString& codigo, const QString& campo,
                         ui::Label* etiqueta) {
    if (gBaseDatos->ExisteEnTabla(tabla, codigo, campo, rsExiste.get(), rt::Variant(8), QString(),
                                  true)) {
      etiqueta->SetCaption(
          rt::Trim(f.CampoATexto(rsExiste->Fields(QStringLiteral("Descripcion")).Value())));
    } else {
      etiqueta->SetCaption(kSinDescripcion);
    }
  };
  rt::RunSteps(
      {
          [&] { hayFila = !rs.BOF(); },
          [&] {
            if (hayFila)
              Campo(QStringLiteral("iddeposito"))
                  .SetText(f.CampoATexto(rs.Fields(QStringLiteral("IdDeposito")).Value()));
          },
          [&] {
            // Looks up the text the box was just given, so it must run after the step that fills
            // the box; the same goes for the reason below.
            if (hayFila)
              descripcion(QStringLiteral("V_TA_Deposito"),
                          Campo(QStringLiteral("iddeposito")).Text(), QStringLiteral("IdDeposito"),
                          LblDescDeposito);
          },
          [&] {
            if (hayFila)
              Campo(QStringLiteral("IdMotivoStock"))
                  .SetText(f.CampoATexto(rs.Fields(QStringLiteral("IdMotivoStock")).Value()));
          },
          [&] {
            if (hayFila)
              descripcion(QStringLiteral("V_TA_MotivoStock"),
                          Campo(QStringLiteral("IdMotivoStock")).Text(),
                          QStringLiteral("IdMotivoStock"), lblDescMotivo);
          },
          [&] {
            if (hayFila)
              Campo(QStringLiteral("Fecha"))
                  .SetText(f.CampoATexto(rs.Fields(QStringLiteral("Fecha")).Value()));
          },
          [&] { gBaseDatos->CierraRecordset(rs); },
          [&] { Detalleon(true); },
      },
      RegimenOperador(QStringLiteral("Asignar Datos")));
}

// ---- The document-type combo -----------------------------------------------------------------

void frmQUARNEL_TRANSFERENCIAS::CmbLista_KeyDown(int& KeyCode, int Shift) {
  // Every key except Return and the arrows is swallowed, so the combo's single entry cannot be
  // typed over or erased. Return moves the focus to the next control.
  switch (KeyCode) {
    case ui::Key::Back:
    case 12:  // clear
    case ui::Key::Delete:
      KeyCode = 0;
      break;
    case ui::Key::Return:
      maker::gControles().SiguienteControl(ui::Key::Return, *CmbLista);
      break;
    case ui::Key::Left:
    case ui::Key::Up:
    case ui::Key::Right:
    case ui::Key::Down:
      break;
    default:
      KeyCode = 0;
      break;
  }
  // Runs after every key down, including swallowed ones.
  AsignarNumeroComprobante();
}

void frmQUARNEL_TRANSFERENCIAS::CmbLista_KeyPress(int& KeyAscii) {
  // Backspace arriving as character 8 is swallowed too.
  if (KeyAscii == 8) KeyAscii = 0;
}

void frmQUARNEL_TRANSFERENCIAS::CmbLista_Change() {
  AsignarNumeroComprobante();
}

void frmQUARNEL_TRANSFERENCIAS::CmbLista_Click() {
  AsignarNumeroComprobante();
}

// ---- Layout and closing ----------------------------------------------------------------------

namespace {

// CalcularDisposicion works in single precision; the controls' whole twips convert exactly.
transfer::Rect RectDe(const ui::Control& c) {
  return {static_cast<float>(c.Left()), static_cast<float>(c.Top()), static_cast<float>(c.Width()),
          static_cast<float>(c.Height())};
}

// Twips are whole numbers on the controls; the single-precision result is rounded.
int Twips(float v) {
  // Rounds to the nearest twip rather than truncating, e.g. 1234.6 gives 1235, not 1234.
  return static_cast<int>(std::lround(v));
}

void Aplicar(ui::Control& c, const transfer::Rect& r) {
  const int left = Twips(r.Left), top = Twips(r.Top), width = Twips(r.Width),
            height = Twips(r.Height);
  // A control whose rounded rectangle equals its current one is left alone.
  if (left != c.Left() || top != c.Top() || width != c.Width() || height != c.Height())
    c.Move(left, top, width, height);
}

}  // namespace

// The twelve controls that resizing repositions; the frames and grids of tab 0 keep their design
// rectangles.
transfer::Disposicion frmQUARNEL_TRANSFERENCIAS::DisposicionActual() const {
  transfer::Disposicion d;
  d.Barkon1 = RectDe(*barkon1_);
  d.FrmEncABEZADO = RectDe(*FrmEncABEZADO);
  d.SSTab1 = RectDe(*SSTab1);
  d.TreeOrigen = RectDe(*TreeOrigen);
  d.TreeDestino = RectDe(*TreeDestino);
  d.LBLPOSDESTINO = RectDe(*LBLPOSDESTINO);
  d.FrmArticulosTree = RectDe(*FrmArticulosTree);
  d.GridArticulos = RectDe(*GridArticulos);
  d.frmPosicionOrigenDestino = RectDe(*frmPosicionOrigenDestino);
  d.frmGrillas = RectDe(*frmGrillas);
  d.GridDetalle = RectDe(*GridDetalle);
  d.LblDetalle = RectDe(*LblDetalle);
  return d;
}

void frmQUARNEL_TRANSFERENCIAS::AplicarDisposicion(const transfer::Disposicion& d) {
  // Each container is moved before the controls inside it: SSTab1 before the trees,
  // FrmArticulosTree before GridArticulos, frmGrillas before GridDetalle and LblDetalle.
  Aplicar(*SSTab1, d.SSTab1);
  Aplicar(*FrmEncABEZADO, d.FrmEncABEZADO);
  Aplicar(*barkon1_, d.Barkon1);
  Aplicar(*TreeOrigen, d.TreeOrigen);
  Aplicar(*TreeDestino, d.TreeDestino);
  Aplicar(*LBLPOSDESTINO, d.LBLPOSDESTINO);
  Aplicar(*FrmArticulosTree, d.FrmArticulosTree);
  Aplicar(*GridArticulos, d.GridArticulos);
  Aplicar(*frmPosicionOrigenDestino, d.frmPosicionOrigenDestino);
  Aplicar(*frmGrillas, d.frmGrillas);
  Aplicar(*GridDetalle, d.GridDetalle);
  Aplicar(*LblDetalle, d.LblDetalle);
}

void frmQUARNEL_TRANSFERENCIAS::Form_Resize() {
  rt::Try([&] {
    // The current tab is passed along, so the computed layout may differ by tab.
    AplicarDisposicion(
        transfer::CalcularDisposicion(DisposicionActual(), static_cast<float>(Width()),
                                      static_cast<float>(Height()), SSTab1->CurrentTab()));
  });
}

void frmQUARNEL_TRANSFERENCIAS::Form_Unload(int& Cancel) {
  // The toolbar's CERRAR and the window's close box both come here; the session is closed and
  // the program ended once.
  if (descargado_) return;
  // Set before any step runs, so a second close request returns at once even while the steps are
  // still running.
  descargado_ = true;
  rt::RunSteps({
                   [&] { CerrarSesion(); },
                   [&] { Hide(); },
                   [&] {
                     if (gfrmQUARNEL_TRANSFERENCIAS == this) gfrmQUARNEL_TRANSFERENCIAS = nullptr;
                   },
                   [&] { rt::End(0); },
               },
               RegimenOperador(QStringLiteral("Form_Unload")));
}
