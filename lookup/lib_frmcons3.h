#pragma once
// Lib_FrmCons3, the list lookup dialog: runs one statement on the session database, shows every
// column of the result in ListView1 with one search box per column above it, and hands the
// chosen value(s) back to the lookup controller. Typing in a box selects the first row that
// starts with the text; F5 in a box narrows the statement on the server (conditions pile up
// until "&Nueva Busqueda"); a header click sorts the loaded rows. Enter or a double click
// accepts, Esc or the close box cancel. The list is a snapshot: no recordset stays open while
// the dialog is shown.
//
// The controller sets the public variables, shows the dialog modally, reads ValorDevuelto,
// Valores and Cantidades after it hides itself, and unloads it.

#include <QString>
#include <functional>
#include <memory>

#include "lookup/dialogo_consulta.h"
#include "platform/runtime/collection.h"
#include "platform/runtime/variant.h"
#include "platform/ui/ui.h"

namespace ado {
class Recordset;
}

class Lib_FrmCons3 : public DialogoConsulta {
 public:
  Lib_FrmCons3();
  ~Lib_FrmCons3() override;

  // ---- Public variables of the list alone (the rest of the contract: ContratoConsulta) ----
  rt::Variant StkNivel1, StkNivel2, StkNivel3, StkNivel4;
  QString MuestraStock;
  QString ValoresDefault;
  bool CfgUsaConsultaLIKE = false;
  bool GrabarCfg = false;
  bool UsarUDBC = false;

  // ---- Public operations ----
  // The loading sequence; run by the first Show and again by every reload.
  void Form_Load();
  void Encolumnar();
  void Leer(long Cdesde, int Cuantas);
  void CalcularAncho();
  // The narrowest the dialog may be with its button row unbroken.
  int AnchoBotones() const;
  // 1-based index of the first column whose caption equals Columna (trimmed, any case); 0
  // when none.
  int IndiceColumna(const QString& Columna) const;
  // Position (1-based) of the first row whose value in column key Clave (0: the row's text)
  // starts with QueValor, trimmed and ignoring case; 0 when none.
  long Busqueda(long Clave, const QString& QueValor);
  // Reloads the rows ordered on the server by a date column.
  void OrdenarPorFecha(const QString& Cual);

  void CmdAceptar_Click();
  void CmdNueva_Click();
  void CmdNuevo_Click();
  void CmdTodos_Click();
  void ListView1_KeyDown(int& KeyCode, int Shift);
  void CmbSearch_KeyDown(int Index, int& KeyCode, int Shift);
  void Form_KeyDown(int& KeyCode, int Shift);
  void Form_Resize();

  // The table name taken from the statement (key of the column widths).
  const QString& TablaConsulta() const { return TablaConsulta_; }
  // Starts the maintenance program of a table ("SHELL:" name, parameter); by default
  // EjecutarPrograma. Tests replace it.
  std::function<void(const QString& programa, const QString& parametro)> Lanzar;
  // The first statement loaded, kept for "&Nueva Busqueda".
  const QString& SqlInicial() const { return SqlInicial_; }

  // ---- Controls ----
  ui::PictureBox& picFields;
  ui::ListView& ListView1;
  ui::ControlArray<ui::ComboBox> CmbSearch;
  ui::HScrollBar& HScroll1;
  ui::Frame& Frame1;
  ui::CommandButton& CmdAceptar;
  ui::CommandButton& CmdTodos;
  ui::CommandButton& CmdNuevo;
  ui::CommandButton& CmdCancelar;
  ui::CommandButton& CmdNueva;
  ui::Label& Label1;

 private:
  void WireSearchBox(ui::ComboBox& box);
  void BuscarMientrasEscribe(int Index);
  void ListView1_ColumnClick(ui::ColumnHeader& header);
  void LeerAnchoColumnas();
  void GrabarAnchoColumnas();
  void Form_Unload(int& Cancel);
  // Whether a row's value is among the values to show checked.
  bool EnValoresDefault(const QString& valor) const;
  // The text of the named cell of a row; `valor` keeps its value when no column matches.
  void LeerCelda(const ui::ListItem& item, const QString& columna, QString& valor) const;
  void CantidadCelda(ui::ListItem& item, int p, const QString& texto);

  bool EsArticulos = false;
  std::unique_ptr<ado::Recordset> rsConsulta;
  ui::ListItem* ItemActual = nullptr;
  int IndiceBusqueda = 0;
  QString SqlBase;
  QString SqlInicial_;
  QString SqlCola;
  QString TablaConsulta_;
};
