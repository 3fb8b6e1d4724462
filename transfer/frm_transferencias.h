#pragma once
// The main window: the transfer document's header, its numbering and modes, the tabs of the two
// ways of transferring and of the detail view, the toolbar. Its Load event starts the program:
// the session, the window's recordset, a new document with the default warehouse and reason.

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/servicios.h"
#include "data/auto_new.h"
#include "platform/ado/recordset.h"
#include "platform/maker/barkon.h"
#include "platform/maker/skin.h"
#include "platform/runtime/currency.h"
#include "platform/ui/ui.h"
#include "transfer/disposicion.h"
#include "transfer/documento.h"

class frmQUARNEL_TRANSFERENCIAS : public ui::Form, public ControlesVentana {
 public:
  frmQUARNEL_TRANSFERENCIAS();
  ~frmQUARNEL_TRANSFERENCIAS() override;

  // ---- Controls ----
  maker::Barkon* Barkon1() override { return barkon1_; }
  maker::SkinFramework* SkinFramework1() override { return &skin_; }

  ui::Frame* FrmEncABEZADO;
  ui::ComboBox* CmbLista;
  ui::Label* lblTitulo;
  ui::Label* lblDescMotivo;
  ui::Label* LblDescDeposito;
  ui::TabStrip* SSTab1;
  // Tab 0 "Por Articulo".
  ui::Frame* frmArticulo;
  ui::Label* lblDescArticulo;
  ui::Frame* frmPosicion;
  ui::FlexGrid* GridPosicionOrigen;
  ui::CommandButton* CMDVerLotes;
  ui::Frame* frmLoteOrigen;
  ui::FlexGrid* GridLoteOrigen;
  ui::CommandButton* CmdAsignarDestino;
  ui::Frame* Frame2;
  ui::Label* lblcantidad;
  ui::FlexGrid* GridPosicionDestino;
  ui::CommandButton* cmdAceptarART;
  // Tab 1 "Por Posicion".
  ui::Label* Label1;
  ui::Label* LBLPOSDESTINO;
  ui::TreeView* TreeOrigen;
  ui::TreeView* TreeDestino;
  ui::ImageList* ImageList1;
  ui::Frame* FrmArticulosTree;
  ui::FlexGrid* GridArticulos;
  ui::Frame* frmPosicionOrigenDestino;
  ui::CommandButton* cmdAceptarTree;
  // Tab 2 "Ver Detalles".
  ui::Frame* frmGrillas;
  ui::Label* LblDetalle;
  ui::FlexGrid* GridDetalle;
  // The entry boxes 0..9, always found by DataField through Controles.IndiceCampo.
  ui::ControlArray<ui::TextBox> TxtFields{this, QStringLiteral("TxtFields")};

  // The number was taken by a save and does not change until the next reset.
  bool NumeroAsignado() const { return Documento.Numerado(); }

  // The session start-up that Form_Load runs first. By default the shell's start-up, which ends
  // the program when no session can be opened; tests put their own session in its place.
  std::function<void()> Arranque;

  // ---- Procedures ----
  void Form_Load();
  // Opens RsDocumento on the first row of the table or view.
  void AbrirRecordset(const QString& lTablaActiva);
  // Resets the window to a new document.
  void Inicializa();
  // The steps that put the start-up's default warehouse and reason, with their descriptions,
  // into the header (the labels say "..." when there is none).
  std::vector<rt::Step> PasosValoresIniciales();
  // After a reset by the operator (NUEVO, CANCELAR, a delete): the start-up's defaults again,
  // the body of the window as the start-up leaves it (LimpiarPantalla), and the position trees
  // of that warehouse when their tab is showing.
  void RestablecerValoresIniciales();
  // The body of the window as the start-up leaves it: no article description, every grid empty
  // with its headings, no quantity, and a current tab that can be used (a disabled one gives way
  // to "Por Articulo").
  void LimpiarPantalla();
  // Proposes the next document number unless the number is fixed. When no number can be
  // proposed (the query fails, or the last number leaves no room in eight digits) the number
  // box is emptied and the operator is told once.
  void AsignarNumeroComprobante();
  // OFF true locks the entry, false unlocks it; sets the toolbar switches.
  void Detalleon(bool OFF);
  // Shows the header of the stored document in RsDocumento and locks the entry.
  void AsignarDatos();
  void Form_Resize();
  // Closes the session and ends the program; never refused, and runs once.
  void Form_Unload(int& Cancel);

  void CmbLista_KeyDown(int& KeyCode, int Shift);
  void CmbLista_KeyPress(int& KeyAscii);
  void CmbLista_Change();
  void CmbLista_Click();

  // The box of a DataField (ignoring case); raises 9 for an unknown name.
  ui::TextBox& Campo(const QString& dataField);

  // The current places of the laid-out controls, and their application.
  transfer::Disposicion DisposicionActual() const;
  void AplicarDisposicion(const transfer::Disposicion& d);

  // The text the window shows when it cannot propose a number.
  static QString TextoSinNumero();

  // Trees, whole-position transfer, detail view, toolbar commands.
  // Loads the four layout level icons (Nave, Calle, Posicion, Nivel) into the image list.
  void CargarIconosList(ui::ImageList& ImgLstTree);
  // The 1-based position of the first image whose Tag, trimmed, equals the name (ignoring
  // case); 0 when none.
  static int IndiceImagen(const ui::ImageList& ImgLstTree, const QString& QueNombre);
  // Rebuilds the tree from the positions of the warehouse in the warehouse box.
  void ArmarTreeVAutomatico(ui::TreeView& TreeV);
  void TreeOrigen_NodeClick(ui::Node& Node);
  void TreeDestino_NodeClick(ui::Node& Node);
  void SSTab1_Click(int PreviousTab);
  // Resets the "Por Posicion" tab; with true the position trees are rebuilt too.
  void LimpiarPosiciones(bool reconstruirArboles);
  // Fills GridDetalle with the stored rows of the document the window holds (numbered or shown),
  // or else of the key the header shows.
  void CargarTransferencia();
  // Rebuilds GridDetalle empty: its headings and one empty row.
  void ArmarGrillaDetalle();
  // Moves every balance held in the origin position, or below it, into the destination.
  void cmdAceptarTree_Click();
  void Barkon1_Click(QString& word);
  void Form_KeyDown(int& KeyCode, int Shift);
  // Hooks the events of the above to their controls; run once by the constructor.
  void ConectarArbolesYComandos();
  // The message of a whole-position transfer with no balance to move.
  static QString TextoSinArticulos() {
    return QStringLiteral("NO hay articulos en la posicion de origen!");
  }
  // End of trees, whole-position transfer, detail view, toolbar commands.

  // Validation, entry boxes, transfer by article, save and delete.
  // Checks one box by its DataField and completes the window; the outcome is HayError, and a
  // failure shows one message.
  void CampoValida(ui::TextBox& Texto, bool xNumero);
  // Checks the six header boxes in order, stopping at the first invalid one.
  bool ValidarEncabezado();
  // Checks every entry box in index order, stopping at the first invalid one; true when all
  // pass.
  bool DatosValidos(bool xNumero);
  void TxtFields_GotFocus(int Index);
  void TxtFields_LostFocus(int Index);
  void TxtFields_KeyDown(int Index, int& KeyCode, int Shift);
  void TxtFields_KeyPress(int Index, int& KeyAscii);
  void TxtFields_MouseDown(int Index, int Button, int Shift, double X, double Y);
  // The lookup of the box that last had the focus or was clicked.
  void CmdConsultar();
  void LimpiarGrillas();
  void ArmarGrillaPosicionOrigen();
  void ArmarGrillaLoteOrigen();
  void ArmarGrillaPosicionDestino();
  void ArmarGrillaArticulos();
  void CargarPosicionesOrigen();
  void CargarLotesOrigen();
  void CargarArticulosPosicion();
  void CMDVerLotes_Click();
  void CmdAsignarDestino_Click();
  void cmdAceptarART_Click();
  // The quantity rule's proposal: the dialog, then the destination grid and the proposal kept.
  void ProponerDestinos(rt::Currency pedida);
  // Saves the proposed article transfer under the document's key (its number taken inside the
  // write transaction for a new document); the outcome is HayError.
  void GrabarTransferencia();
  // Deletes every row of the document whose key the window holds; the outcome is HayError.
  void BorrarTransferencia();

  // What the destinations were proposed for: the save writes exactly this.
  const std::optional<transfer::PropuestaArticulo>& Propuesta() const {
    return Documento.Propuesta();
  }
  // Drops the proposal and empties the destination grid. `porCambio`: the operator changed what
  // it was made for (a box or an origin row), so "Aceptar >>" tells why it has nothing to save.
  void DescartarPropuesta(bool porCambio = false);
  // The message of "Aceptar >>" once a change dropped the proposal.
  static QString TextoPropuestaDescartada() {
    return QStringLiteral(
        "Los destinos asignados se descartaron porque cambio el articulo, el deposito, la "
        "cantidad o el origen. No se grabo nada: confirme la cantidad con Enter para volver a "
        "asignar los destinos.");
  }
  // Hooks the boxes, the grids and the buttons of the article tab; run once by the constructor.
  void ConectarCajasYArticulo();
  // The message of a delete that found no row.
  static QString TextoNadaBorrado() {
    return QStringLiteral("La Transferencia no tiene movimientos: no se elimino nada.");
  }
  // End of validation, entry boxes, transfer by article, save and delete.

 private:
  // The tests, the stress program and the benchmarks look at the state below through it.
  friend struct VentanaPrueba;

  bool EsNuevo = false;    // no stored document is on show: the key is a new document's
  bool EsBorrado = false;  // a delete is under way: BorrarTransferencia acts only then
  bool HayError = false;   // the outcome of the last check, save or delete
  // The document the window edits: its key, its proposal, its save and delete.
  transfer::Documento Documento;
  bool EnProceso = false;  // a command drives the window: the rules that complete it wait
  ui::TextBox* CampoActivo = nullptr;  // the box a lookup is for
  QString TablaActiva;
  AutoNew<ado::Recordset> RsDocumento;  // the window's table, then the document found by its key
  QString NombreReporte;

  // Shows a document key in the header boxes.
  void MostrarClave(const transfer::ClaveDocumento& clave);
  void CrearControles();
  ui::TextBox& CrearCampo(int index, const QString& dataField, const QString& tag, int maxLength,
                          int tabIndex, ui::Control* contenedor, int tab, int left, int top,
                          int width);
  ui::Label& CrearEtiqueta(const QString& name, const QString& caption, ui::Control* contenedor,
                           int tab, int left, int top, int width);
  void SinNumero();

  maker::Barkon* barkon1_ = nullptr;
  maker::SkinFramework skin_;
  std::shared_ptr<ado::Recordset> rsNumero_;
  std::shared_ptr<ado::Recordset> rsLocal_;
  bool avisoSinNumero_ = false;     // the operator was told; cleared by the next proposal
  bool propuestaCambiada_ = false;  // a change dropped the last proposal; none made since
  int filaLotes_ = 0;               // the origin row the lot grid was read for; 0 when empty
  bool descargado_ = false;         // Form_Unload ran
};

// The global reference to the main window, set while it exists and released when it closes.
extern frmQUARNEL_TRANSFERENCIAS* gfrmQUARNEL_TRANSFERENCIAS;

// Puts the transfer window's state back as a fresh process has it: no global reference to a
// window. The test fixtures call it beside ReiniciarSesion, once their window is gone.
void ReiniciarTransferencias();
