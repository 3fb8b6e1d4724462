// Where the focus goes on the keyboard road of an article transfer: every step that sends it
// somewhere, driven by the operator's keys on the control that holds the focus.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "layout/frmposicionentradas.h"
#include "lookup/lib_frmcons3.h"
#include "sesion_ventana.h"

namespace {

// One step: what the operator does, and the control that must hold the focus afterwards.
struct Paso {
  const char* que;
  std::function<void()> accion;
  // A function, so that the expected control is looked up only after the action has run.
  std::function<ui::Control*()> foco;
};

// A key on the control that holds the focus of `f`.
void Tecla(ui::Form& f, int code, int ascii = 0) {
  // An ASSERT in this void helper only returns from the helper: the failure is recorded, and the
  // focus check that follows still runs.
  ui::Control* c = f.ActiveControl();
  ASSERT_NE(c, nullptr) << f.Name().toStdString();
  c->OperatorKey(code, 0, ascii);
}
void Enter(ui::Form& f) {
  Tecla(f, ui::Key::Return, 13);
}
void Escribir(ui::Form& f, const QString& texto) {
  // Each character goes as its upper-case code with itself as the character, so '5' gives 53 and
  // 53, and 'c' gives 67 and 99.
  for (QChar ch : texto) Tecla(f, ch.toUpper().unicode(), ch.unicode());
}

void Recorrer(const std::vector<Paso>& pasos) {
  for (const Paso& p : pasos) {
    SCOPED_TRACE(p.que);
    p.accion();
    ui::Control* esperado = p.foco();
    ASSERT_NE(esperado, nullptr);
    // The focus is read from the expected control's own form, so the same check serves the main
    // window and a modal dialog.
    ui::Control* real = esperado->ParentForm()->ActiveControl();
    EXPECT_EQ(real, esperado) << "focus on " << (real ? real->Name().toStdString() : "nothing")
                              << ", expected " << esperado->Name().toStdString();
  }
}

class Foco : public SesionVentana {
 protected:
  void SetUp() override {
    SesionVentana::SetUp();
    if (HasFatalFailure()) return;
    InsertarDepositoCentral();
    InsertarTornillo();
    // A disabled destination first, then three usable ones.
    const char* posiciones[] = {"A01", "D01", "B01", "B02", "B03"};
    // ORDENINGRESO follows the list order, HABILITADO is false only for D01 (i == 1), and every
    // position has room for 100.
    for (int i = 0; i < 5; ++i)
      Insertar("MA_POSICIONES", {{"IdDeposito", "   1"},
                                 {"IdPosicion", posiciones[i]},
                                 {"Descripcion", QStringLiteral("Posicion %1").arg(i)},
                                 {"ORDENINGRESO", i + 1},
                                 {"IdUnidad", "UN"},
                                 {"HABILITADO", i != 1},
                                 {"CAPACIDAD", 100},
                                 {"TITULO", false}});
    // Stock of TOR1 in lot L1 at A01, which the origin position and lot steps of the main road
    // below pick up.
    InsertarSaldo("A01", "TOR1", "L1", 12);
  }
};

TEST_F(Foco, EveryStepOfTheKeyboardRoadSendsTheFocusWhereItBelongs) {
  frmQUARNEL_TRANSFERENCIAS& v = Mostrar(AbrirSesion);
  // Before any lot: the quantity available reads 0, so no message about it ends blank.
  EXPECT_EQ(v.lblcantidad->Caption(), "0");
  ui::TextBox& articulo = v.Campo("IdArticulo");
  ui::TextBox& cantidad = v.Campo("Cantidad");
  ui::TextBox& deposito = v.Campo("IdDeposito");

  // The proposal dialog, keyed: every move of its editor and grid.
  bool dialogo = false;
  // The handler runs inside the call that shows the dialog, while the main road below is under
  // way, so its steps finish before that road goes on.
  host.OnModal("frmPosicionEntradas", [&](ui::Form& f) {
    dialogo = true;
    auto& d = static_cast<frmPosicionEntradas&>(f);
    ui::FlexGrid& g = d.MSFlexGrid1;
    const int ultima = g.Rows() - 1;
    // Rows 1 to 4 hold D01, B01, B02 and B03 and row 5 is spare, so the last row index is 5; A01,
    // where the stock is, is not offered.
    ASSERT_EQ(ultima, 5);  // D01, B01, B02, B03 and the spare row
    Recorrer({
        {"the dialog opens on the grid", [] {}, [&] { return &g; }},
        {"a key on a row that cannot be edited passes to the next row",
         [&] {
           EXPECT_EQ(g.TextMatrix(1, 0), "D01");
           // D01 is disabled, so a key there moves the cursor to row 2 instead of editing.
           Escribir(d, "5");
           EXPECT_EQ(g.Row(), 2);
         },
         [&] { return &g; }},
        {"a digit opens the editor", [&] { Escribir(d, "3"); }, [&] { return &d.txtEdit; }},
        {"Enter commits and moves to the next row's Cantidad",
         [&] {
           Enter(d);
           // Column 7 holds the quantity: the 3 lands in B01's row, and Enter moves down to row 3
           // in the same column.
           EXPECT_EQ(g.TextMatrix(2, 7), "3");
           EXPECT_EQ(g.Row(), 3);
           EXPECT_EQ(g.Col(), 7);
         },
         [&] { return &g; }},
        {"Enter on the grid opens the editor with the cell's text", [&] { Enter(d); },
         [&] { return &d.txtEdit; }},
        {"Esc in the editor goes back to the grid", [&] { Tecla(d, ui::Key::Escape, 27); },
         [&] { return &g; }},
        {"Down in the editor goes back to the grid",
         [&] {
           Escribir(d, "1");
           Tecla(d, ui::Key::Down);
           EXPECT_EQ(g.Row(), 4);
         },
         [&] { return &g; }},
        {"Up in the editor goes back to the grid",
         [&] {
           g.SetCol(7);
           Escribir(d, "1");
           Tecla(d, ui::Key::Up);
         },
         [&] { return &g; }},
        {"Enter that leaves the grid on its last row goes to Aceptar",
         [&] {
           // Committing on the second-to-last row moves to the spare last row, which cannot be
           // edited, so the focus leaves the grid for CmdAceptar.
           g.SetRow(ultima - 1);
           g.SetCol(7);
           Escribir(d, "0");
           Enter(d);
           EXPECT_EQ(g.Row(), ultima);
         },
         [&] { return &d.CmdAceptar; }},
        {"a key on the last row that cannot be edited goes to Aceptar",
         [&] {
           g.SetFocus();
           g.SetRow(ultima);
           Escribir(d, "5");
         },
         [&] { return &d.CmdAceptar; }},
    });
    // The proposal as it came, accepted.
    for (int r = 1; r <= ultima; ++r) g.SetTextMatrix(r, 7, r == 2 ? "7.5" : "");
    d.Aceptar();
  });

  // The warehouse lookup, keyed.
  bool consulta = false;
  // Any other modal is taken as the warehouse lookup, which the right click on IdDeposito below
  // opens; Enter on its list makes the choice.
  host.OnAnyModal([&](ui::Form& f) {
    consulta = true;
    auto& d = static_cast<Lib_FrmCons3&>(f);
    Recorrer({
        {"the lookup opens on its list", [] {}, [&] { return &d.ListView1; }},
        {"a letter in the list goes to the search box", [&] { Tecla(d, 'C', 'c'); },
         [&] { return &d.CmbSearch(0); }},
        {"Nueva Busqueda goes to the first search box", [&] { d.CmdNueva_Click(); },
         [&] { return &d.CmbSearch(0); }},
    });
    d.ListView1.SetFocus();
    Enter(d);
  });

  Recorrer({
      {"the window opens on the document type", [] {}, [&] { return v.CmbLista; }},
      {"a box refused keeps the focus",
       [&] {
         v.Campo("IdMotivoStock").SetFocus();
         v.Campo("IdMotivoStock").SetText("99");
         // The refused 99 shows a box; the queued OK answers it, so it is not left among the
         // unexpected boxes checked at the end.
         host.QueueAnswer(ui::Mb::OK);
         Enter(v);
       },
       [&] { return &v.Campo("IdMotivoStock"); }},
      {"a box accepted passes to the next control",
       [&] {
         v.Campo("IdMotivoStock").SetText("1");
         Enter(v);
       },
       [&] { return &deposito; }},
      {"a lookup's choice is validated and passes on",
       [&] { deposito.OperatorMouseDown(ui::kRightButton, 0, 0, 0); }, [&] { return &articulo; }},
      {"a valid article goes to its origin positions",
       [&] {
         articulo.SetText("TOR1");
         Enter(v);
       },
       [&] { return v.GridPosicionOrigen; }},
      {"Enter on an origin position shows its lots", [&] { Enter(v); },
       [&] { return v.GridLoteOrigen; }},
      {"Enter on a lot proposes its quantity", [&] { Enter(v); }, [&] { return &cantidad; }},
      {"the quantity's destinations lead to Aceptar >>",
       [&] {
         cantidad.SetText("7.5");
         Enter(v);
         // B01 leads the destinations, the row the dialog's handler left 7.5 on.
         EXPECT_TRUE(v.Propuesta().has_value());
         EXPECT_EQ(v.GridPosicionDestino->TextMatrix(1, 0), "B01");
       },
       [&] { return v.cmdAceptarART; }},
      {"Enter on the destinations goes to Aceptar >>",
       [&] {
         v.GridPosicionDestino->SetFocus();
         Enter(v);
       },
       [&] { return v.cmdAceptarART; }},
      {"Enter on a lot with nothing to move stays on Asignar Destino >",
       [&] {
         // With the lot grid rebuilt, Enter proposes 0, and with nothing to move the focus stops
         // on CmdAsignarDestino instead of going on to Cantidad.
         v.ArmarGrillaLoteOrigen();
         v.GridLoteOrigen->SetFocus();
         Enter(v);
         EXPECT_EQ(cantidad.Text(), "0");
       },
       [&] { return v.CmdAsignarDestino; }},
  });
  // Both handlers must have run: a handler that was never called would let its steps pass
  // unchecked.
  EXPECT_TRUE(dialogo);
  EXPECT_TRUE(consulta);
  EXPECT_TRUE(host.Unexpected().empty());
}

}  // namespace
