// The floating editor of the proposal grid, driven by the operator's keys.

#include <gtest/gtest.h>

#include <functional>

#include "apoyo.h"
#include "layout/frmposicionentradas.h"

namespace {

class Editor : public SesionDeposito {
 protected:
  void SetUp() override {
    SesionDeposito::SetUp();
    Articulo("1001", "UN");
    // K1: 60 available of 100; K2: 100 of 100; K3: no unit (read-only); then the spare row.
    Posicion("K1", 1, "UN", 100, {.articulo = Codigo25("1001")});
    Saldo("K1", 40);
    Posicion("K2", 2, "UN", 100, {.articulo = Codigo25("1001")});
    Posicion("K3", 3, QVariant(), 100, {.articulo = Codigo25("1001")});
    dlg.eIdDeposito = "1";
    dlg.eIdArticulo = "1001";
    dlg.eUnidadArticulo = "UN";
    dlg.eCantidadPedida = 10;
    dlg.ePermiteModificarCantidadesParaArriba = true;
    dlg.ePermiteModificarCantidadesParaAbajo = true;
  }
  void Mostrar(std::function<void()> operador) {
    host.OnModal("frmPosicionEntradas", [operador](ui::Form&) { operador(); });
    dlg.exec();
  }
  // Types the characters, one key each, into the control that has the focus.
  void Escribir(const QString& texto) {
    for (QChar ch : texto) {
      const int ascii = ch.unicode();
      const int code = ch == u'-' ? 189 : ch == u'.' ? 190 : ascii;
      ASSERT_NE(dlg.ActiveControl(), nullptr);
      dlg.ActiveControl()->OperatorKey(code, 0, ascii);
    }
  }
  void Tecla(int code) {
    ASSERT_NE(dlg.ActiveControl(), nullptr);
    dlg.ActiveControl()->OperatorKey(code, 0,
                                     code == ui::Key::Return   ? 13
                                     : code == ui::Key::Escape ? 27
                                                               : 0);
  }
  ui::FlexGrid& grid() { return dlg.MSFlexGrid1; }
  std::pair<int, int> Celda() { return {grid().Row(), grid().Col()}; }

  frmPosicionEntradas dlg;
};

TEST_F(Editor, KeyScriptOpensValidatesCommitsAndMoves) {
  Mostrar([&] {
    ui::TextBox& edt = dlg.txtEdit;
    ASSERT_EQ(Celda(), std::make_pair(1, 7));
    // A printable key opens the editor holding just that character.
    Escribir("7");
    EXPECT_TRUE(edt.Visible());
    EXPECT_EQ(edt.Text(), "7");
    EXPECT_EQ(edt.SelStart(), 1);
    EXPECT_EQ(edt.DataField(), "Cantidad");
    EXPECT_TRUE(edt.HasFocus());
    // Above what the position can take: refused, the cell emptied, the operator stays on it.
    Escribir("0");
    host.QueueAnswer(ui::Mb::OK);
    Tecla(ui::Key::Return);
    ASSERT_EQ(host.MsgBoxes().size(), 1u);
    EXPECT_EQ(host.MsgBoxes()[0].prompt,
              "El Valor Ingresado supera la capacidad Disponible de la Posicion ");
    EXPECT_EQ(host.MsgBoxes()[0].style, ui::Mb::Critical);
    EXPECT_EQ(host.MsgBoxes()[0].title, "Aviso al operador...");
    EXPECT_EQ(Celda(), std::make_pair(1, 7));
    EXPECT_EQ(grid().TextMatrix(1, 7), "");
    EXPECT_FALSE(edt.Visible());
    // Exactly the available quantity is taken; Enter moves to the next row's Cantidad.
    Escribir("60");
    Tecla(ui::Key::Return);
    EXPECT_EQ(grid().TextMatrix(1, 7), "60");
    EXPECT_EQ(Celda(), std::make_pair(2, 7));
    // Enter on the grid opens the editor with the cell's text, caret at the end.
    grid().SetTextMatrix(2, 7, "12");
    Tecla(ui::Key::Return);
    EXPECT_EQ(edt.Text(), "12");
    EXPECT_EQ(edt.SelStart(), 2);
    // Esc in the editor abandons the edit; a second Esc cancels the dialog.
    Escribir("5");
    Tecla(ui::Key::Escape);
    EXPECT_FALSE(edt.Visible());
    EXPECT_EQ(grid().TextMatrix(2, 7), "12");
    EXPECT_TRUE(dlg.Visible());
    Tecla(ui::Key::Escape);
    EXPECT_FALSE(dlg.Visible());
  });
  EXPECT_EQ(host.MsgBoxes().size(), 1u);
  EXPECT_EQ(dlg.Posiciones, "");
}

TEST_F(Editor, ReadOnlyRowsPassTheKeyOnAndTheLastRowGoesToAceptar) {
  Mostrar([&] {
    grid().SetRow(3);  // K3: no unit
    Escribir("5");
    EXPECT_FALSE(dlg.txtEdit.Visible());
    EXPECT_EQ(Celda(), std::make_pair(4, 7));  // the spare row
    dlg.MSFlexGrid1.OperatorDblClickCell(4, 7);
    EXPECT_FALSE(dlg.txtEdit.Visible());
    EXPECT_TRUE(dlg.CmdAceptar.HasFocus());
    // Another column of a white row is not editable either.
    grid().SetFocus();
    grid().SetRow(1);
    grid().SetCol(2);
    Escribir("5");
    EXPECT_EQ(Celda(), std::make_pair(2, 2));
    dlg.Cancelar();
  });
}

TEST_F(Editor, DeleteNegativesAndLength) {
  Mostrar([&] {
    ui::TextBox& edt = dlg.txtEdit;
    // Delete writes 0 on any row with a position, read-only ones included.
    grid().SetRow(3);
    Tecla(ui::Key::Delete);
    EXPECT_EQ(grid().TextMatrix(3, 7), "0");
    grid().SetRow(4);
    Tecla(ui::Key::Delete);
    EXPECT_EQ(grid().TextMatrix(4, 7), "");
    // The minus sign cannot be typed, and a pasted negative is refused.
    grid().SetRow(2);
    Tecla(ui::Key::Return);
    Escribir("-");
    EXPECT_EQ(edt.Text(), "");
    edt.OperatorPaste("-3");
    host.QueueAnswer(ui::Mb::OK);
    Tecla(ui::Key::Return);
    ASSERT_EQ(host.MsgBoxes().size(), 1u);
    EXPECT_EQ(host.MsgBoxes()[0].prompt, "Debe Ingresar un Valor Positivo");
    EXPECT_EQ(Celda(), std::make_pair(2, 7));
    EXPECT_EQ(grid().TextMatrix(2, 7), "");
    // At most 11 characters.
    Escribir("123456789012345");
    EXPECT_EQ(edt.Text(), "12345678901");
    Tecla(ui::Key::Escape);
    EXPECT_EQ(grid().TextMatrix(2, 7), "");
    dlg.Cancelar();
  });
}

TEST_F(Editor, F2CommitsTheOpenEditorFirstAndARejectedValueStopsIt) {
  Mostrar([&] {
    grid().SetRow(2);
    Escribir("999");
    EXPECT_EQ(dlg.txtEdit.Text(), "999");
    host.QueueAnswer(ui::Mb::OK);
    Tecla(ui::Key::F2);
    EXPECT_TRUE(dlg.Visible());
    ASSERT_EQ(host.MsgBoxes().size(), 1u);
    EXPECT_EQ(Celda(), std::make_pair(2, 7));
    EXPECT_EQ(grid().TextMatrix(2, 7), "");
    // Now a value that fits: committed, then the total 10 + 25 is asked about.
    host.QueueAnswer(ui::Mb::Yes);
    Escribir("25");
    dlg.CmdAceptar.OperatorClick();
  });
  EXPECT_FALSE(dlg.Visible());
  EXPECT_EQ(dlg.Posiciones, "|K1|K2|");
  EXPECT_EQ(dlg.Cantidades, "|10|25|");
  EXPECT_EQ(dlg.eCantidadPedida, 35);
}

TEST_F(Editor, PastedGroupSeparatorsAreRefusedAsNotNumeric) {
  struct Caso {
    rt::Locale locale;
    const char* pegado;
    const char* celda;  // what the cell holds afterwards
    bool rechazado;
  } casos[] = {
      {rt::Locale::Comma(), "8.0", "", true},  // would read as 80
      {rt::Locale::Comma(), "8,5", "8,5", false},
      {rt::Locale::Point(), "5,0", "", true},
      {rt::Locale::Point(), "5.5", "5.5", false},
  };
  Mostrar([&] {
    for (const auto& c : casos) {
      SCOPED_TRACE(c.pegado);
      rt::ScopedLocale l(c.locale);
      host.ClearCalls();
      grid().SetRow(2);  // K2: 100 available
      grid().SetTextMatrix(2, 7, "");
      Tecla(ui::Key::Return);
      ASSERT_TRUE(dlg.txtEdit.Visible());
      dlg.txtEdit.OperatorPaste(c.pegado);
      if (c.rechazado) host.QueueAnswer(ui::Mb::OK);
      Tecla(ui::Key::Return);
      EXPECT_EQ(grid().TextMatrix(2, 7), c.celda);
      if (c.rechazado) {
        ASSERT_EQ(host.MsgBoxes().size(), 1u);
        EXPECT_EQ(host.MsgBoxes()[0].prompt, "Debe Ingresar un Valor Numerico");
        EXPECT_EQ(host.MsgBoxes()[0].style, ui::Mb::Critical);
        EXPECT_EQ(host.MsgBoxes()[0].title, "Aviso al operador...");
        EXPECT_EQ(Celda(), std::make_pair(2, 7));
      } else {
        EXPECT_TRUE(host.MsgBoxes().empty());
      }
    }
    dlg.Cancelar();
  });
}

// However the typed value leaves the editor, it is checked against the row's availability: 90
// typed on K1 (60 available) is refused, the cell stays empty and the dialog never returns it.
struct Salida {
  const char* nombre;
  std::function<void(frmPosicionEntradas&)> accion;
  std::pair<int, int> celda;  // where the operator stands afterwards
};

void PrintTo(const Salida& s, std::ostream* os) {
  *os << s.nombre;
}

class EditorSalidas : public Editor, public ::testing::WithParamInterface<Salida> {};

TEST_P(EditorSalidas, AValueAboveTheAvailabilityNeverReachesTheCell) {
  Mostrar([&] {
    Escribir("90");
    ASSERT_TRUE(dlg.txtEdit.Visible());
    host.QueueAnswer(ui::Mb::OK);
    GetParam().accion(dlg);
    ASSERT_EQ(host.MsgBoxes().size(), 1u);
    EXPECT_EQ(host.MsgBoxes()[0].prompt,
              "El Valor Ingresado supera la capacidad Disponible de la Posicion ");
    EXPECT_EQ(host.MsgBoxes()[0].style, ui::Mb::Critical);
    EXPECT_EQ(host.MsgBoxes()[0].title, "Aviso al operador...");
    EXPECT_FALSE(dlg.txtEdit.Visible());
    EXPECT_EQ(grid().TextMatrix(1, 7), "");
    EXPECT_EQ(Celda(), GetParam().celda);
    EXPECT_TRUE(dlg.Visible());
    // Accepting now returns nothing: the total 0 is below the 10 ordered.
    host.QueueAnswer(ui::Mb::Yes);
    dlg.CmdAceptar.OperatorClick();
  });
  EXPECT_FALSE(dlg.Visible());
  EXPECT_EQ(host.MsgBoxes().size(), 2u);
  EXPECT_EQ(dlg.Posiciones, "");
  EXPECT_EQ(dlg.Cantidades, "");
}

INSTANTIATE_TEST_SUITE_P(
    , EditorSalidas,
    ::testing::Values(Salida{"ClickOnAnotherCell",
                             [](frmPosicionEntradas& d) {
                               d.OperatorFocus(&d.MSFlexGrid1);
                               d.MSFlexGrid1.OperatorClickCell(2, 7);
                             },
                             {2, 7}},
                      Salida{"CellChangeWithoutFocus",
                             [](frmPosicionEntradas& d) { d.MSFlexGrid1.OperatorClickCell(2, 7); },
                             {2, 7}},
                      Salida{"TabAwayAndBackToTheGrid",
                             [](frmPosicionEntradas& d) {
                               d.OperatorFocus(&d.CmdAceptar);
                               d.OperatorFocus(&d.MSFlexGrid1);
                             },
                             {1, 7}},
                      Salida{"ClickOnAceptar",
                             [](frmPosicionEntradas& d) { d.CmdAceptar.OperatorClick(); },
                             {1, 7}}),
    [](const ::testing::TestParamInfo<Salida>& i) { return std::string(i.param.nombre); });

TEST_F(Editor, TheHelpFrameTogglesAndHides) {
  Mostrar([&] {
    dlg.ImgHelp.OperatorClick();
    EXPECT_TRUE(dlg.FrmHelp.Visible());
    dlg.ImgHelp.OperatorClick();
    EXPECT_FALSE(dlg.FrmHelp.Visible());
    dlg.ImgHelp.OperatorClick();
    dlg.lblEncabezado.OperatorClick();
    EXPECT_FALSE(dlg.FrmHelp.Visible());
    dlg.ImgHelp.OperatorClick();
    dlg.MSFlexGrid1.OperatorScroll(2, 1);
    EXPECT_FALSE(dlg.FrmHelp.Visible());
    dlg.Cancelar();
  });
}

}  // namespace
