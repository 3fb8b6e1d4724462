// A lot is any text, dates included: the window reads it back as it was stored in the lot grid,
// saves it, shows it on "Ver Detalles" and matches it in the delete's balance check.

#include <gtest/gtest.h>

#include <string>

#include "layout/frmposicionentradas.h"
#include "platform/ado/connection.h"
#include "platform/maker/barkon.h"
#include "sesion_ventana.h"
#include "transfer/grabacion.h"

namespace {

// Fixture parameterised by the lot text: three enabled, non-title positions of warehouse "   1",
// with 12 of TOR1 under the parameter's lot in A01, so each instance runs the same transfer under
// a different lot string.
class LoteComoTexto : public SesionVentana, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    SesionVentana::SetUp();
    // A fatal failure in the base setup leaves no session to populate, so the fixture stops there.
    if (HasFatalFailure()) return;
    InsertarDepositoCentral();
    InsertarTornillo();
    // The pre-increment gives ORDENINGRESO 1, 2 and 3, following the list's order.
    int orden = 0;
    for (const char* id : {"A01", "B01", "B02"})
      Insertar("MA_POSICIONES", {{"IdDeposito", "   1"},
                                 {"IdPosicion", id},
                                 {"ORDENINGRESO", ++orden},
                                 {"IdUnidad", "UN"},
                                 {"HABILITADO", true},
                                 {"CAPACIDAD", 100.0},
                                 {"TITULO", false}});
    // Only A01 holds stock, so it is the single origin row, found at grid row 1.
    InsertarSaldo("A01", "TOR1", GetParam(), 12);
  }

  // Key 13 is Enter, passed by reference as the handler takes it, so the window validates the box
  // as it does when the operator presses it.
  void Enter(const char* dataField, const QString& texto) {
    ui::TextBox& t = ventana->Campo(QString::fromLatin1(dataField));
    t.SetText(texto);
    int key = 13;
    ventana->TxtFields_KeyDown(t.Index(), key, 0);
  }

  // The lots of the saved rows, in order.
  QString LotesGuardados() {
    // A connection of its own reads the rows as stored, apart from the window's session.
    ado::Connection cnn;
    cnn.Open(Cadena());
    auto rs = cnn.Execute(QStringLiteral(
        "SELECT NROLOTE, CANTIDAD, IDPOSICION FROM V_MV_STOCK_QUARNEL WHERE NUMERO='00000001' "
        "ORDER BY id"));
    // Each row becomes "lot|quantity|position", joined by newlines: for lot L1 the save below
    // gives "L1|-4|A01\nL1|4|B01".
    QStringList filas;
    for (; !rs->EOF_(); rs->MoveNext())
      filas << rs->Fields(0).Value().ToString() + '|' + rs->Fields(1).Value().ToString() + '|' +
                   rs->Fields(2).Value().ToString();
    return filas.join('\n');
  }
};

TEST_P(LoteComoTexto, IsShownSavedListedAndGuardedAsStored) {
  const QString lote = QString::fromLatin1(GetParam());
  frmQUARNEL_TRANSFERENCIAS& v = Mostrar(AbrirSesion);
  v.Campo("IdDeposito").SetText("   1");
  v.Campo("IdMotivoStock").SetText("1");
  Enter("IdArticulo", "TOR1");
  ASSERT_EQ(v.GridPosicionOrigen->TextMatrix(1, 0), "A01");
  v.GridPosicionOrigen->SetRow(1);
  v.CMDVerLotes_Click();
  // The lot grid must give the parameter back unchanged, a date such as "2024-01-31" included.
  ASSERT_EQ(v.GridLoteOrigen->TextMatrix(1, 0), lote);  // "Ver Lotes"
  v.GridLoteOrigen->SetRow(1);
  v.CmdAsignarDestino_Click();
  // 12 is the lot's whole balance in A01.
  ASSERT_EQ(v.lblcantidad->Caption(), "12");

  // The save: 4 from A01 into B01, under the lot as stored.
  host.OnModal(QStringLiteral("frmPosicionEntradas"),
               [](ui::Form& f) { static_cast<frmPosicionEntradas&>(f).Aceptar(); });
  Enter("Cantidad", "4");
  v.cmdAceptarART_Click();
  EXPECT_FALSE(VentanaPrueba::HayError(v));
  EXPECT_TRUE(host.MsgBoxes().empty()) << host.MsgBoxes()[0].prompt.toStdString();
  ASSERT_EQ(LotesGuardados(), lote + "|-4|A01\n" + lote + "|4|B01");

  // "Ver Detalles" of the stored document.
  v.Barkon1()->OperatorPress("NUEVO");
  // Key 1, 1, x, padded by the window, names document 00000001; Enter on the letter loads it.
  v.Campo("SUCURSAL").SetText("1");
  v.Campo("NUMERO").SetText("1");
  Enter("LETRA", "x");
  // The header row plus the origin row and the destination row.
  ASSERT_EQ(v.GridDetalle->Rows(), 3);
  EXPECT_EQ(v.GridDetalle->TextMatrix(1, 4), lote);
  EXPECT_EQ(v.GridDetalle->TextMatrix(2, 4), lote);

  // 3 of the 4 moved on from B01: taking the document back would leave B01 at -3.
  ado::Connection otra;
  // Another workstation moves 3 of B01's 4 to B02 under the lot text as stored; taking 4 back from
  // the remaining 1 would give -3, which the delete's balance check sees only if it matches the
  // lot by the same text.
  otra.Open(Cadena());
  otra.Execute(QStringLiteral(
                   "INSERT INTO V_MV_STOCK_QUARNEL (FECHA, TC, SUCURSAL, NUMERO, LETRA, "
                   "IDARTICULO, IDUNIDADBASE, CANTIDAD, NROLOTE, IDDEPOSITO, IDPOSICION, USUARIO) "
                   "VALUES ('2026-03-05', 'TRP', '0002', '00000009', 'X', 'TOR1', 'UN', -3, '%1', "
                   "'   1', 'B01', 'otro'), ('2026-03-05', 'TRP', '0002', '00000009', 'X', 'TOR1', "
                   "'UN', 3, '%1', '   1', 'B02', 'otro')")
                   .arg(lote));
  VentanaPrueba::EsBorrado(v) = true;
  // The one queued answer closes the refusal's message box.
  host.QueueAnswer(ui::Mb::OK);
  v.BorrarTransferencia();
  EXPECT_TRUE(VentanaPrueba::HayError(v));
  ASSERT_EQ(host.MsgBoxes().size(), 1u);
  EXPECT_EQ(host.MsgBoxes()[0].prompt, transfer::TextoBorradoSinStock());
  // The refusal is whole: both saved rows stay.
  EXPECT_EQ(LotesGuardados(), lote + "|-4|A01\n" + lote + "|4|B01");
}

// Names are picked by the value's index, so this list must keep the length and order of the values
// below.
std::string NombreDelLote(const ::testing::TestParamInfo<const char*>& p) {
  static const char* const kNombres[] = {"Letras", "Fecha", "FechaHora", "Digitos"};
  return kNombres[p.index];
}

// Letters, a date, a date with a time, and digits only.
INSTANTIATE_TEST_SUITE_P(Lotes, LoteComoTexto,
                         ::testing::Values("L1", "2024-01-31", "2024-01-31 10:00", "20240131"),
                         NombreDelLote);

}  // namespace
