// The transfer window driven at random on a small warehouse: article transfers, whole-position
// transfers, new documents and deletes of stored documents, each made as the operator makes it.
// After every operation the ledger must keep its invariants, the rows written must be what was
// asked, and the window may have shown nothing but confirmations and refusals.

#include <gtest/gtest.h>

#include <random>

#include "db/ledger.h"
#include "estres/almacen.h"
#include "estres/operador.h"
#include "platform/ado/connection.h"
#include "sesion_ventana.h"

namespace {

using estres::Desenlace;
using estres::Resultado;

class LibroAleatorio : public SesionVentana, public ::testing::WithParamInterface<unsigned> {
 protected:
  void SetUp() override {
    SesionVentana::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(almacen::Poblar(*db, {QStringLiteral("o'neil")})) << db->error();
    almacen::FijarDestino(db->server(), db->database());
  }
};

constexpr int kPasos = 200;

TEST_P(LibroAleatorio, EveryOperationKeepsTheLedger) {
  const unsigned semilla = GetParam();
  frmQUARNEL_TRANSFERENCIAS& v = Mostrar(AbrirSesion);
  ASSERT_TRUE(host.Calls().empty()) << host.Calls().front().prompt;
  std::mt19937 azar(semilla);
  estres::Operador operador(v, host, azar, /*disputar=*/false, /*solo=*/true);
  ado::Connection libro;
  libro.Open(almacen::Cadena());
  ASSERT_TRUE(dbschema::CheckLedger(libro).Ok());

  int articulos = 0, posiciones = 0, borrados = 0;
  for (int paso = 1; paso <= kPasos; ++paso) {
    const unsigned dado = azar() % 100;
    Resultado r = dado < 50   ? operador.TransferirArticulo()
                  : dado < 70 ? operador.TransferirPosicion()
                  : dado < 85 ? operador.Nuevo()
                              : operador.Borrar();
    const dbschema::LedgerReport informe = dbschema::CheckLedger(libro);
    if (!r.fallas.isEmpty() || !informe.Ok()) {
      ADD_FAILURE() << "seed " << semilla << ", step " << paso << ": " << r.operacion << "\n"
                    << r.fallas.join("\n") << (r.fallas.isEmpty() ? "" : "\n")
                    << informe.faults.join("\n") << "\nledger: " << informe.Summary();
      break;
    }
    if (r.desenlace == Desenlace::Grabado) {
      if (r.operacion.startsWith("article")) ++articulos;
      if (r.operacion.startsWith("whole")) ++posiciones;
      if (r.operacion.startsWith("delete")) ++borrados;
    }
  }
  // A run that saved or deleted nothing would have checked nothing.
  if (!HasFailure()) {
    EXPECT_GT(articulos, 0) << "seed " << semilla;
    EXPECT_GT(posiciones, 0) << "seed " << semilla;
    EXPECT_GT(borrados, 0) << "seed " << semilla;
  }
}

INSTANTIATE_TEST_SUITE_P(Semillas, LibroAleatorio, ::testing::Values(1u, 7u, 2026u, 48611u));

}  // namespace
