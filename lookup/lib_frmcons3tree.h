#pragma once
// Lib_FrmCons3Tree, the tree lookup dialog for codes that nest by prefix (families, positions,
// cost centres, accounts). The root "Consulta..." (key "A") holds one node per code, key "A" &
// code, text code & " - " & description. Families are placed under the parent their own query
// computes; any other code under the longest code of the result that is a prefix of it. Both
// builders give the same tree whatever the order of the rows and scale linearly.
//
// The controller sets sql, CampoDevuelto and CheckBoxes, shows the dialog modally and reads
// ValorDevuelto (single choice) or Valores (checked codes) after it hides itself.

#include <QString>
#include <vector>

#include "lookup/dialogo_consulta.h"
#include "platform/runtime/collection.h"
#include "platform/runtime/variant.h"
#include "platform/ui/ui.h"

class Lib_FrmCons3Tree : public DialogoConsulta {
 public:
  Lib_FrmCons3Tree();
  ~Lib_FrmCons3Tree() override;

  // The families builder: the families view's codes under the parents its query computes.
  void ArmarTreeVFamilias();

  void Form_Load();
  void CmdAceptar_Click();
  void CmdNueva_Click();
  void CmbSearch_KeyDown(int Index, int& KeyCode, int Shift);
  void CmbSearch_Change(int Index);

  // ---- Controls ----
  ui::PictureBox& picFields;
  ui::Label& lblFieldName;
  ui::ControlArray<ui::ComboBox> CmbSearch;
  ui::TreeView& TreeV;
  ui::Frame& Frame1;
  ui::CommandButton& CmdAceptar;
  ui::CommandButton& CmdCancelar;
  ui::CommandButton& CmdNueva;

 private:
  void ArmarTreeVAutomatico();
  // Adds the nodes so that a parent always comes before its children, keeping the rows' order
  // among siblings. `padres` holds each row's parent key.
  void AgregarNodos(const std::vector<QString>& claves, const std::vector<QString>& textos,
                    const std::vector<QString>& padres, const QString& rutina);
  void TreeV_NodeCheck(ui::Node& node);
  void Cargar();

  QString SqlBase;
  QString SqlCola;
};
