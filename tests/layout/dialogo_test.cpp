// The proposal dialog: loading, the greedy distribution, acceptance and the bar lists.

#include <gtest/gtest.h>

#include <functional>

#include "apoyo.h"
#include "layout/frmposicionentradas.h"

namespace {

using F = frmPosicionEntradas;

// Every test starts with article 1001 counted in UN, a CJ equal to 12 UN, and a dialog for
// warehouse 1 that may lower the ordered quantity. Tests change these fields before showing the
// dialog.
class Dialogo : public SesionDeposito {
 protected:
  void SetUp() override {
    SesionDeposito::SetUp();
    // The status window records its calls into espera instead of showing anything.
    maker::gVentanaEspera().Registrar(&espera);
    Articulo("1001", "UN");
    Equivalencia("1001", "CJ", "UN", 12);
    dlg.eIdDeposito = QStringLiteral("1");
    dlg.eDepositoDescripcion = QStringLiteral("Central");
    dlg.eIdArticulo = QStringLiteral("1001");
    dlg.eDescripcion = QStringLiteral("Tornillos");
    dlg.eUnidadArticulo = QStringLiteral("UN");
    dlg.ePermiteModificarCantidadesParaAbajo = true;
  }
  std::vector<QString> espera;  // the status window's calls
  // A position reserved for the article, in UN unless told otherwise.
  void Reservada(const QString& codigo, int orden, double capacidad, double saldo = 0,
                 const QVariant& unidad = "UN", const QVariant& habilitado = true) {
    // The reservation uses the padded article code, the form Articulo stores. A balance row is
    // written only when it is not zero.
    Posicion(codigo, orden, unidad, capacidad, {.articulo = Codigo25("1001")}, habilitado);
    if (saldo != 0) Saldo(codigo, saldo);
  }
  // Shows the dialog; `operador` acts while it is open.
  void Mostrar(std::function<void()> operador) {
    // exec() is modal, so the checks run from the host's OnModal hook while the dialog is open.
    // The lambda captures operador by copy.
    host.OnModal(QStringLiteral("frmPosicionEntradas"), [operador](ui::Form&) { operador(); });
    dlg.exec();
  }
  // Reads a grid column from row 1, skipping the header row 0. The last entry is the spare empty
  // row the dialog always keeps.
  QStringList Columna(int col) const {
    QStringList v;
    for (int r = 1; r < dlg.MSFlexGrid1.Rows(); ++r) v << dlg.MSFlexGrid1.TextMatrix(r, col);
    return v;
  }
  // F2 accepts and Escape, key code 27, cancels, as the operator would from the grid.
  void F2() { dlg.MSFlexGrid1.OperatorKey(ui::Key::F2, 0); }
  void Esc() { dlg.MSFlexGrid1.OperatorKey(ui::Key::Escape, 0, 27); }

  F dlg;
};

// A3, A4 and A5 are listed but cannot be used, so they get nothing. A1 has 100 − 70 = 30 free. A2
// holds 5 CJ = 60 UN with 1 CJ (12 UN) used, so 48 free. The 50 ordered split into 30 + 20 in
// listing order, and A6 is left empty.
TEST_F(Dialogo, LoadingFillsPaintsAndDistributesInProposalOrder) {
  Reservada("A3", 1, 10, 0, QVariant());        // no unit
  Reservada("A4", 2, 10, 0, "MT");              // no equivalence with UN
  Reservada("A5", 3, 10, 0, "UN", false);       // disabled
  Reservada("A1", 4, 100, 70);                  // 30 available
  Reservada("A2", 5, 5, 1, "CJ");               // 5 CJ = 60 UN, 1 CJ used: 48 available
  Reservada("A6", 6, 10, 0, "UN", QVariant());  // HABILITADO Null: usable
  // Padded inputs: the caption shows the warehouse code trimmed but the description exactly as
  // given.
  dlg.eIdDeposito = QStringLiteral(" 1 ");
  dlg.eDepositoDescripcion = QStringLiteral("  Central ");
  dlg.eCantidadPedida = 50;
  bool visto = false;
  Mostrar([&] {
    visto = true;
    EXPECT_EQ(dlg.Caption(), "Seleccion de Posiciones Deposito: (1)   Central ");
    EXPECT_EQ(dlg.lblEncabezado.Caption(), "50 (UN) 1001 - Tornillos");
    EXPECT_EQ(Columna(F::kPosicion), (QStringList{"A3", "A4", "A5", "A1", "A2", "A6", ""}));
    EXPECT_EQ(Columna(F::kUnidadPosicion), (QStringList{"", "MT", "UN", "UN", "CJ", "UN", ""}));
    EXPECT_EQ(Columna(F::kCapacidad), (QStringList{"10", "10", "10", "100", "60", "10", ""}));
    EXPECT_EQ(Columna(F::kDisponible), (QStringList{"10", "10", "10", "30", "48", "10", ""}));
    EXPECT_EQ(Columna(F::kCantidad), (QStringList{"", "", "", "30", "20", "", ""}));
    // Column 0, the position, is never painted; columns 1 to 7 take the colour of the row's state.
    const ui::Color colores[] = {F::kColorSinUnidad,    F::kColorSinEquivalencias,
                                 F::kColorInhabilitada, F::kColorNormal,
                                 F::kColorNormal,       F::kColorNormal};
    for (int r = 1; r <= 6; ++r) {
      EXPECT_FALSE(dlg.MSFlexGrid1.CellBackColorAt(r, 0).has_value());
      for (int c = 1; c < 8; ++c)
        EXPECT_EQ(dlg.MSFlexGrid1.CellBackColorAt(r, c), colores[r - 1]) << r << "," << c;
    }
    EXPECT_FALSE(dlg.MSFlexGrid1.CellBackColorAt(7, 7).has_value());  // the spare row
    // The cursor starts on the first row in the quantity column, ready for typing.
    EXPECT_EQ(dlg.MSFlexGrid1.Row(), 1);
    EXPECT_EQ(dlg.MSFlexGrid1.Col(), 7);
    EXPECT_EQ(dlg.lblColorPosicionInhabilitada.BackColor(), 0x54FF);
    F2();  // the proposal covers the order: accepted without a question
  });
  EXPECT_TRUE(visto);
  EXPECT_TRUE(host.MsgBoxes().empty());
  // Accepted results are bar-delimited lists in grid order, holding only the rows that received a
  // quantity.
  EXPECT_EQ(dlg.Posiciones, "|A1|A2|");
  EXPECT_EQ(dlg.Cantidades, "|30|20|");
  EXPECT_TRUE(host.LeftOpen().empty());
  // The status window is opened once, updated for each proposal phase and closed before the
  // operator acts.
  EXPECT_EQ(espera, (std::vector<QString>{"Mostrar|Mostrando Posiciones",
                                          "Actualizar|Proponiendo Posiciones....||",
                                          "Actualizar|Proponiendo Cantidades....||", "Cerrar"}));
  // Unloading the dialog empties the returned lists.
  dlg.unload();
  EXPECT_EQ(dlg.Posiciones, "");
  EXPECT_EQ(dlg.Cantidades, "");
}

// Figures converted into the article's unit read at the ledger's 4 decimals: 115 UN of capacity
// are 9.5833 boxes, and 3 UN taken leave 9.3333 available, the most a proposal puts there.
TEST_F(Dialogo, ConvertedFiguresShowFourDecimalsAndTheAvailabilityRoundsDown) {
  // A1 in boxes: 115 / 12 = 9.5833 capacity and (115 − 3) / 12 = 9.3333 free. The 10 boxes ordered
  // split into 9.3333 + 0.6667.
  Reservada("A1", 1, 115, 3);
  Reservada("A2", 2, 100, 0, "CJ");
  dlg.eUnidadArticulo = QStringLiteral("CJ");
  dlg.eCantidadPedida = 10;
  Mostrar([&] {
    EXPECT_EQ(Columna(F::kCapacidad), (QStringList{"9.5833", "100", ""}));
    EXPECT_EQ(Columna(F::kDisponible), (QStringList{"9.3333", "100", ""}));
    EXPECT_EQ(Columna(F::kCantidad), (QStringList{"9.3333", "0.6667", ""}));
    F2();
  });
  EXPECT_EQ(dlg.Cantidades, "|9.3333|0.6667|");
}

// On a comma-decimal workstation the same figures read with its comma, and so do the quantities
// returned.
TEST_F(Dialogo, ConvertedFiguresOnACommaDecimalWorkstation) {
  rt::ScopedLocale coma(rt::Locale::Comma());
  Reservada("A1", 1, 115, 3);
  Reservada("A2", 2, 100, 0, "CJ");
  dlg.eUnidadArticulo = QStringLiteral("CJ");
  dlg.eCantidadPedida = 10;
  Mostrar([&] {
    EXPECT_EQ(Columna(F::kCapacidad), (QStringList{"9,5833", "100", ""}));
    EXPECT_EQ(Columna(F::kDisponible), (QStringList{"9,3333", "100", ""}));
    EXPECT_EQ(Columna(F::kCantidad), (QStringList{"9,3333", "0,6667", ""}));
    F2();
  });
  EXPECT_EQ(dlg.Cantidades, "|9,3333|0,6667|");
}

// Positions G0, G1 and so on are filled in order, each up to its availability, until the order is
// covered. In the fourth case 5 of capacity with 10 used leaves −5, so G0 gets nothing and all 10
// go to G1. In the last case G0 covers the order and G1 stays empty.
TEST_F(Dialogo, GreedyDistribution) {
  struct Caso {
    std::vector<std::pair<double, double>> posiciones;  // capacity, balance
    double pedida;
    QStringList cantidades;
  } casos[] = {
      {{{30, 0}, {50, 0}, {40, 0}}, 100, {"30", "50", "20", ""}},
      {{{30, 0}, {50, 0}}, 100, {"30", "50", ""}},  // 20 stays unassigned
      {{{0.1, 0}, {0.2, 0}}, 0.3, {"0.1", "0.2", ""}},
      {{{5, 10}, {40, 0}}, 10, {"", "10", ""}},  // negative availability
      {{{10, 0}, {10, 0}}, 10, {"10", "", ""}},
  };
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(n);
    // All cases share one database, so the previous case's positions and balances are removed
    // first.
    ASSERT_TRUE(db->Exec("DELETE FROM MA_POSICIONES; DELETE FROM ac_saldoslayout"));
    for (size_t i = 0; i < c.posiciones.size(); ++i) {
      Reservada(QStringLiteral("G%1").arg(i), int(i), c.posiciones[i].first,
                c.posiciones[i].second);
    }
    // A new dialog for each case keeps state from carrying over. Cancelar only closes it, after
    // the grid has been read.
    F d;
    d.eIdDeposito = "1";
    d.eIdArticulo = "1001";
    d.eUnidadArticulo = "UN";
    d.eCantidadPedida = c.pedida;
    host.OnModal("frmPosicionEntradas", [&](ui::Form&) {
      QStringList v;
      for (int r = 1; r < d.MSFlexGrid1.Rows(); ++r) v << d.MSFlexGrid1.TextMatrix(r, 7);
      EXPECT_EQ(v, c.cantidades);
      d.Cancelar();
    });
    d.exec();
    ++n;
  }
}

// 0.1 + 0.2 is not exactly 0.3 in binary floating point, but the totals match at 4 decimals. So no
// question appears, even though lowering is not allowed here.
TEST_F(Dialogo, TotalsEqualAtFourDecimalsAreAcceptedWithoutAQuestion) {
  Reservada("G1", 1, 0.1);
  Reservada("G2", 2, 0.2);
  dlg.eCantidadPedida = 0.3;
  dlg.ePermiteModificarCantidadesParaAbajo = false;
  Mostrar([&] { F2(); });
  EXPECT_TRUE(host.MsgBoxes().empty());
  EXPECT_EQ(dlg.Cantidades, "|0.1|0.2|");
}

// With one position of 100 and 10 ordered, the typed quantity decides. A total above the order
// asks a question when raising is allowed, otherwise an OK box refuses it; a total below behaves
// the same under the lowering flag. Yes accepts and sets the order to the typed total. No or a
// refusal keep the dialog open, and cancelling it leaves the order at 0. 10.00001 equals 10 at 4
// decimals and is accepted silently.
TEST_F(Dialogo, AceptarDecisionTable) {
  Reservada("G1", 1, 100);
  struct Caso {
    const char* cantidad;
    bool arriba, abajo;
    int respuesta;  // 0: no box expected
    bool aceptada;
    double pedidaFinal;
    const char* mensaje;
    int estilo;
  } casos[] = {
      {"12", true, false, ui::Mb::Yes, true, 12,
       "Las Cantidades informadas superan a las pedidas en el formulario.\r\nDesea modificar las "
       "cantidades del formulario?",
       4 + 32 + 256},
      {"12", true, false, ui::Mb::No, false, 0, nullptr, 4 + 32 + 256},
      {"12", false, true, ui::Mb::OK, false, 0,
       "Las Cantidades informadas superan a las pedidas en el formulario.\r\nAjuste la Cantidades "
       "Informadas !\r\nCantidad Pedida= 10\r\nCantidad Informada= 12",
       48},
      {"8", false, true, ui::Mb::Yes, true, 8,
       "Las Cantidades informadas son inferiores a las pedidas en el formulario.\r\nDesea "
       "modificar las cantidades del formulario?",
       4 + 32 + 256},
      {"8", true, false, ui::Mb::OK, false, 0,
       "Las Cantidades informadas son inferiores a las pedidas en el formulario.\r\nAjuste la "
       "Cantidades Informadas !\r\nCantidad Pedida= 10\r\nCantidad Informada= 8",
       48},
      {"10.00001", false, false, 0, true, 10, nullptr, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.cantidad);
    host.ClearCalls();
    F d;
    d.eIdDeposito = "1";
    d.eIdArticulo = "1001";
    d.eUnidadArticulo = "UN";
    d.eCantidadPedida = 10;
    d.ePermiteModificarCantidadesParaArriba = c.arriba;
    d.ePermiteModificarCantidadesParaAbajo = c.abajo;
    // An answer is queued only when a box is expected; the number of boxes is checked below.
    if (c.respuesta) host.QueueAnswer(c.respuesta);
    bool abierta = false;
    host.OnModal("frmPosicionEntradas", [&](ui::Form&) {
      d.MSFlexGrid1.SetTextMatrix(1, 7, c.cantidad);
      d.CmdAceptar.OperatorClick();
      // A refused Aceptar leaves the dialog visible, so it is cancelled here to let exec return.
      abierta = d.Visible();
      if (abierta) d.CmdCancelar.OperatorClick();
    });
    d.exec();
    EXPECT_EQ(!abierta, c.aceptada);
    const auto cajas = host.MsgBoxes();
    ASSERT_EQ(cajas.size(), c.respuesta ? 1u : 0u);
    if (c.respuesta) {
      EXPECT_EQ(cajas[0].style, c.estilo);
      EXPECT_EQ(cajas[0].title, host.AppTitle());
      if (c.mensaje) {
        EXPECT_EQ(cajas[0].prompt, c.mensaje);
      }
    }
    EXPECT_EQ(d.eCantidadPedida, c.pedidaFinal);  // a cancel leaves 0
    EXPECT_EQ(d.Posiciones, c.aceptada ? "|G1|" : "");
  }
}

// Quantities are read in the current locale. Rows with "0" or unreadable text are left out, and
// row 5 is the spare row with no position, so only P1 and P2 are returned.
TEST_F(Dialogo, BarListsFollowTheLocaleAndSkipRowsWithoutPositionOrQuantity) {
  struct Caso {
    rt::Locale locale;
    const char* medio;
    const char* cantidades;
  } casos[] = {{rt::Locale::Comma(), "2,5", "|10|2,5|"}, {rt::Locale::Point(), "2.5", "|10|2.5|"}};
  Reservada("P1", 1, 100);
  Reservada("P2", 2, 100);
  Reservada("P3", 3, 100);
  Reservada("P4", 4, 100);
  for (const auto& c : casos) {
    rt::ScopedLocale l(c.locale);
    F d;
    d.eIdDeposito = "1";
    d.eIdArticulo = "1001";
    d.eUnidadArticulo = "UN";
    d.eCantidadPedida = 12.5;
    host.OnModal("frmPosicionEntradas", [&](ui::Form&) {
      ui::FlexGrid& g = d.MSFlexGrid1;
      g.SetTextMatrix(1, 7, "10");
      g.SetTextMatrix(2, 7, c.medio);
      g.SetTextMatrix(3, 7, "0");
      g.SetTextMatrix(4, 7, "abc");
      g.SetTextMatrix(5, 7, "7");  // the spare row has no position
      d.Aceptar();
    });
    d.exec();
    EXPECT_EQ(d.Posiciones, "|P1|P2|");
    EXPECT_EQ(d.Cantidades, c.cantidades);
    // The returned list reads back as two entries.
    EXPECT_EQ(LeerListaBarras(d.Cantidades).size(), 2);
  }
}

TEST_F(Dialogo, ReturnedQuantitiesAreRoundedToFourDecimals) {
  // 1 TR = 3 UN, so a position of 1 UN holds 0.333... TR.
  Equivalencia("1001", "TR", "UN", 3);
  for (const char* p : {"C1", "C2", "C3"}) Reservada(p, 1, 1, 0, "UN");
  dlg.eUnidadArticulo = QStringLiteral("TR");
  dlg.eCantidadPedida = 1;
  dlg.ePermiteModificarCantidadesParaAbajo = true;
  host.QueueAnswer(ui::Mb::Yes);  // 3 x 0.3333 is below 1
  // Each row returns 0.3333, so the total of 0.9999 is below 1. The question is answered Yes, and
  // the order becomes the returned total.
  Mostrar([&] { F2(); });
  EXPECT_EQ(dlg.Cantidades, "|0.3333|0.3333|0.3333|");
  EXPECT_EQ(dlg.eCantidadPedida, 0.9999);
}

// Escape discards an earlier selection as well as the ordered quantity.
TEST_F(Dialogo, CancelEmptiesTheListsAndTheQuantity) {
  Reservada("G1", 1, 100);
  dlg.Posiciones = "|G1|";
  dlg.Cantidades = "|3|";
  dlg.eCantidadPedida = 10;
  Mostrar([&] { Esc(); });
  EXPECT_EQ(dlg.Posiciones, "");
  EXPECT_EQ(dlg.Cantidades, "");
  EXPECT_EQ(dlg.eCantidadPedida, 0);
  EXPECT_TRUE(host.LeftOpen().empty());
}

// The earlier selection brings G1 with 4 and ZZ, which is not reserved, with 6. Of the quantities
// already on the form, G2's 20 leaves it 30 available and NOPE adds no row. ZZ is listed after the
// spare row. The remaining 34 tops G1 up to 30 and puts the last 4 in G2.
TEST_F(Dialogo, PreviousSelectionAndQuantitiesAlreadyPlaced) {
  Reservada("G1", 1, 30);
  Reservada("G2", 2, 50);
  dlg.Posiciones = "|G1|ZZ|";
  dlg.Cantidades = "|4|6|";
  dlg.PosicionesEnELFORMULARIO = "|G2|NOPE|";
  dlg.CantidadesEnELFORMULARIO = "|20|1|";
  dlg.eCantidadPedida = 40;
  Mostrar([&] {
    EXPECT_EQ(Columna(F::kPosicion), (QStringList{"G1", "G2", "", "ZZ"}));
    EXPECT_EQ(Columna(F::kDisponible), (QStringList{"30", "30", "", ""}));
    // G1 held 4 and is filled up to 30; G2 takes the rest; ZZ keeps 6, unpainted.
    EXPECT_EQ(Columna(F::kCantidad), (QStringList{"30", "4", "", "6"}));
    EXPECT_FALSE(dlg.MSFlexGrid1.CellBackColorAt(4, 7).has_value());
    dlg.Cancelar();
  });
}

// Origins listed in PosicionesASACAR are not offered, and L1 is never offered because it has no
// reservation. With both A1 and A2 excluded only the spare row is left, the lower-total question
// takes the queued Yes, and nothing is returned. With only A1 excluded, A2 covers the 5, so no box
// appears and the answer stays queued.
TEST_F(Dialogo, AnOriginThatIsTheOnlyReservedPositionLeavesNothingToOffer) {
  Reservada("A1", 1, 100);
  Posicion("L1", 2, "UN", 100);  // free: not offered in its place
  Reservada("A2", 3, 100);
  struct Caso {
    const char* sacar;
    QStringList posiciones;
    const char* resultado;
  } casos[] = {{"|A1|A2|", {""}, ""}, {"|A1|", {"A2", ""}, "|A2|"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.sacar);
    host.ClearCalls();
    F d;
    d.eIdDeposito = "1";
    d.eIdArticulo = "1001";
    d.eUnidadArticulo = "UN";
    d.ePermiteModificarCantidadesParaAbajo = true;
    d.eCantidadPedida = 5;
    d.PosicionesASACAR = c.sacar;
    host.QueueAnswer(ui::Mb::Yes);  // nothing usable: "inferiores", accepted
    host.OnModal("frmPosicionEntradas", [&](ui::Form&) {
      QStringList v;
      for (int r = 1; r < d.MSFlexGrid1.Rows(); ++r) v << d.MSFlexGrid1.TextMatrix(r, 0);
      EXPECT_EQ(v, c.posiciones);
      d.Aceptar();
    });
    d.exec();
    EXPECT_EQ(d.Posiciones, c.resultado);
    EXPECT_EQ(host.PendingAnswers(), *c.resultado ? 1 : 0);
  }
}

// G1 has 100 − 40 = 60 available, but the earlier selection puts 90 there.
TEST_F(Dialogo, AceptarRefusesARowHoldingMoreThanItsAvailability) {
  Reservada("G1", 1, 100, 40);  // 60 available
  Reservada("G2", 2, 0);        // no capacity: takes anything
  // A previous selection brings 90 into G1; it covers the order, so nothing is redistributed.
  dlg.Posiciones = "|G1|G2|";
  dlg.Cantidades = "|90|5|";
  dlg.eCantidadPedida = 95;
  host.QueueAnswer(ui::Mb::OK);
  Mostrar([&] {
    // The cursor is moved to row 2 to show that the refusal takes it back to the row that must be
    // corrected.
    dlg.MSFlexGrid1.SetRow(2);
    F2();
    ASSERT_EQ(host.MsgBoxes().size(), 1u);
    EXPECT_EQ(host.MsgBoxes()[0].prompt,
              "El Valor Ingresado supera la capacidad Disponible de la Posicion ");
    EXPECT_EQ(host.MsgBoxes()[0].style, ui::Mb::Critical);
    EXPECT_EQ(host.MsgBoxes()[0].title, "Aviso al operador...");
    EXPECT_TRUE(dlg.Visible());
    EXPECT_EQ(dlg.MSFlexGrid1.Row(), 1);  // on the row to correct
    EXPECT_EQ(dlg.MSFlexGrid1.Col(), 7);
    // At 60 the total is 65, below 95, so accepting asks again; Yes accepts.
    dlg.MSFlexGrid1.SetTextMatrix(1, 7, "60");
    host.QueueAnswer(ui::Mb::Yes);  // 65 is below 95
    F2();
  });
  EXPECT_EQ(dlg.Posiciones, "|G1|G2|");
  EXPECT_EQ(dlg.Cantidades, "|60|5|");
}

// ExisteEnGrid trims the searched text and compares it case-sensitively. It skips the row given as
// the second argument (−1 skips none) and reports the found row in the third, which is left
// untouched when nothing matches.
TEST_F(Dialogo, ExisteEnGridComparesTrimmedTextExactlyAndSkipsTheGivenRow) {
  Reservada("G1", 1, 100);
  Mostrar([&] {
    int fila = 99;
    EXPECT_FALSE(dlg.ExisteEnGrid(" G1 ", 1, fila));
    EXPECT_EQ(fila, 99);
    EXPECT_FALSE(dlg.ExisteEnGrid("g1", -1, fila));
    EXPECT_TRUE(dlg.ExisteEnGrid(" G1 ", -1, fila));
    EXPECT_EQ(fila, 1);
    dlg.Cancelar();
  });
}

// With eProposicionAutomatica set, exec proposes and accepts without showing the dialog, the
// status window or any box. 100 ordered become 30 + 50, and the order is lowered to 80 because
// lowering is allowed.
TEST_F(Dialogo, AutomaticModeAcceptsWhileLoadingWithoutShowingAnything) {
  Reservada("G1", 1, 30);
  Reservada("G2", 2, 50);
  dlg.eProposicionAutomatica = true;
  dlg.eCantidadPedida = 100;
  dlg.exec();
  EXPECT_TRUE(host.ModalShows().isEmpty());
  EXPECT_TRUE(host.MsgBoxes().empty());
  EXPECT_TRUE(espera.empty());
  EXPECT_EQ(dlg.Posiciones, "|G1|G2|");
  EXPECT_EQ(dlg.Cantidades, "|30|50|");
  EXPECT_EQ(dlg.eCantidadPedida, 80);
}

// Cantidades has fewer entries than Posiciones, and loading fails. One error box, answered Abort,
// reports it, the dialog is never shown, the status window ends closed, and everything returned is
// emptied.
TEST_F(Dialogo, ALoadingFailureIsReportedOnceAndReturnsNothing) {
  Reservada("G1", 1, 30);
  dlg.Posiciones = "|G1|G2|";
  dlg.Cantidades = "|5|";
  dlg.eCantidadPedida = 10;
  host.QueueAnswer(ui::Mb::Abort);
  dlg.exec();
  ASSERT_EQ(host.MsgBoxes().size(), 1u);
  EXPECT_TRUE(host.MsgBoxes()[0].prompt.contains("(9)")) << host.MsgBoxes()[0].prompt;
  EXPECT_TRUE(host.MsgBoxes()[0].title.contains("CAMPO_VALIDA"));
  EXPECT_TRUE(host.ModalShows().isEmpty());
  EXPECT_FALSE(maker::gVentanaEspera().Abierta());
  EXPECT_EQ(dlg.Posiciones, "");
  EXPECT_EQ(dlg.Cantidades, "");
  EXPECT_EQ(dlg.eCantidadPedida, 0);
}

// Article 9999 has no reserved positions, so the grid holds only the spare row, which takes the
// whole 7. That row has no position, so accepting returns nothing.
TEST_F(Dialogo, WithoutProposalTheRestGoesToTheEmptyRowAndNothingIsReturned) {
  dlg.eIdArticulo = "9999";
  dlg.eCantidadPedida = 7;
  host.QueueAnswer(ui::Mb::Yes);  // "inferiores": accept nothing
  Mostrar([&] {
    EXPECT_EQ(dlg.MSFlexGrid1.Rows(), 2);
    EXPECT_EQ(Columna(F::kCantidad), QStringList{"7"});
    F2();
  });
  EXPECT_EQ(dlg.Posiciones, "");
  EXPECT_EQ(dlg.Cantidades, "");
}

}  // namespace
