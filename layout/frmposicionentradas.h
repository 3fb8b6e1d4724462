#pragma once
// frmPosicionEntradas: the modal dialog in which the operator distributes a quantity of one
// article over destination positions of one warehouse.
//
// Loading builds the grid from the proposal (one row per proposed position in proposal order,
// painted by state, then a spare empty row), removes the positions to leave out, re-applies a
// previous selection and distributes the ordered quantity greedily over the usable (white)
// rows. The operator edits the Cantidad column with a floating editor and accepts (F2,
// "&Aceptar") or cancels (Esc, "&Cancelar"). Quantities compare at 4 decimals.

#include <QString>

#include "layout/propuesta.h"
#include "platform/ui/ui.h"

class frmPosicionEntradas : public ui::Form, public IPositionProposal {
 public:
  frmPosicionEntradas();

  // Row colours (BGR).
  static constexpr ui::Color kColorNormal = 0xFFFFFF;
  static constexpr ui::Color kColorSinEquivalencias = 0xE0E0E0;
  static constexpr ui::Color kColorSinUnidad = 0xC0C0C0;
  static constexpr ui::Color kColorInhabilitada = 0x54FF;
  // Grid columns.
  enum Columna {
    kPosicion = 0,
    kDescripcion,
    kOrdenIngreso,
    kUnidadPosicion,
    kUnidadArticulo,
    kCapacidad,
    kDisponible,
    kCantidad
  };

  // ---- IPositionProposal ----
  // Loads and shows the dialog. A failure while loading is reported once (through the
  // installed report, else the library's error routine with label "CAMPO_VALIDA"), the dialog
  // unloads and both lists stay empty. In automatic mode the dialog accepts while loading and
  // is not displayed.
  void exec() override;
  void unload() override {
    Unload();
    Posiciones.clear();
    Cantidades.clear();
  }
  // How a loading failure is reported (tests and callers may replace it).
  std::function<void(const rt::Error&)> InformarFallaCarga;

  // ---- Public operations ----
  void AsignarDatos();
  // The sum of the Cantidad of every row with a position.
  double CantidadEnGrilla() const;
  // Writes Posiciones and Cantidades from the rows with a position and a quantity above 0
  // (rounded to 4 decimals).
  void TomarDatos();
  // Both lists empty, eCantidadPedida 0.
  void BorraDatos();
  // Validates the editor's text for the Cantidad column: a number by the workstation's rules
  // without group separators, not negative, and within the row's Disponible when it has a
  // Capacidad. Returns false when the value was rejected: the editor is emptied, the grid moves
  // one row up (committing the empty text into the cell) and a message tells why.
  bool CampoValida(ui::TextBox& Texto, bool xNumero);
  void MsflexKey(ui::FlexGrid& MsFlexGrid, int KeyCode);
  void EditKeyCode(ui::FlexGrid& MsFlexGrid, ui::TextBox& Edt, int KeyCode, int Shift);
  void MsflexGridEdt(ui::FlexGrid& MsFlexGrid, ui::TextBox& Edt, int KeyAscii);
  bool ColEdit(int Col, int Row);
  void TextPropiedades(ui::TextBox& Texto, int Columna);
  // The first data row other than `Fila` whose trimmed position equals the trimmed `Valor`
  // (exact comparison); FilaEncontrada is left alone when there is none.
  bool ExisteEnGrid(const QString& Valor, int Fila, int& FilaEncontrada) const;

  // Aceptar and Cancelar as the buttons and F2 / Esc run them. Aceptar first commits the open
  // editor through CampoValida, and refuses while a usable row holds more than its position has
  // available.
  void Aceptar();
  void Cancelar();
  // The total of the quantities TomarDatos would return, rounded to 4 decimals.
  double TotalInformado() const;

  // ---- Controls ----
  ui::FlexGrid& MSFlexGrid1;
  ui::TextBox& txtEdit;
  ui::Label& lblEncabezado;
  ui::Image& ImgHelp;
  ui::Frame& FrmHelp;
  ui::Label& lblColorNormal;
  ui::Label& lblColorSinEquivalencias;
  ui::Label& lblColorSinUnidadInformada;
  ui::Label& lblColorPosicionInhabilitada;
  ui::Label& lblTextoNormal;
  ui::Label& lblTextoSinEquivalencias;
  ui::Label& lblTextoSinUnidadInformada;
  ui::Label& lblTextoPosicionInhabilitada;
  ui::CommandButton& CmdAceptar;
  ui::CommandButton& CmdCancelar;

 private:
  void Form_Load();
  void ArmarGrilla();
  void CargarPosiciones();
  void QuitarPosicionesASacar();
  void AgregarCantidadPosicion(const QString& posicion, const QString& cantidad);
  void ProponerCantidades();
  void PintarFila(ui::FlexGrid& grid, int fila, bool bFlag, ui::Color color);
  // The editor's text goes into the current cell once CampoValida takes it, and the editor
  // hides. A refused text leaves the cell empty; with `quedarse` the grid goes back to that cell.
  // Returns false when the text was refused.
  bool ConfirmarEditor(bool quedarse);
  // Row `fila` has a capacity and `cantidad` is above what it still has available (compared at
  // 4 decimals).
  bool SuperaDisponible(int fila, double cantidad) const;
  void OcultarAyuda() { FrmHelp.SetVisible(false); }
  void Aceptado();

  bool terminado_ = false;  // accepted or cancelled since the last load
};
