// The window's report reads the database the session works on, never another database of the
// same name the program opened before: one on the test run's server and one in a server folder
// of the program (PostgreSQL run), or two server folders (file run).

#include <gtest/gtest.h>

#include <QDate>
#include <memory>

#include "app/inicio.h"
#include "data/db_dll.h"
#include "platform/ado/connection.h"
#include "platform/maker/reporte.h"
#include "sesion_ventana.h"

namespace {

class ReporteSesion : public SesionVentana {
 protected:
  // The test database (db) and its namesake in server folder OTRO, each with its own rows of
  // document 0001-00000042-X.
  void SetUp() override {
    SesionVentana::SetUp();
    if (HasFatalFailure()) return;
    otra = std::make_unique<dbschema::Fixture>(home.path(), "OTRO", db->database());
    ASSERT_TRUE(otra->ok()) << otra->error();
    Documento(*db, "1001");
    Documento(*otra, "2002");
    otra->Close();
  }
  void TearDown() override {
    SesionVentana::TearDown();
    gCadenaODBC.clear();
  }

  static void Documento(dbschema::Fixture& base, const char* articulo) {
    ASSERT_TRUE(base.Insert("V_MV_STOCK_QUARNEL", {{"FECHA", QDate(2026, 3, 1)},
                                                   {"TC", "TRP"},
                                                   {"SUCURSAL", "0001"},
                                                   {"NUMERO", "00000042"},
                                                   {"LETRA", "X"},
                                                   {"IDARTICULO", articulo},
                                                   {"CANTIDAD", 5},
                                                   {"IDDEPOSITO", "   1"},
                                                   {"IDPOSICION", "A01"}}))
        << base.error();
  }

  // Closes the session and opens it on the database of the test's name in `servidor`, as the
  // start-up does.
  void Abrir(const QString& servidor) {
    DB_Dll& b = *gBaseDatos;
    if (b.gCnn->State() == ado::adStateOpen) b.gCnn->Close();
    b.gServidor = servidor;
    b.gDBName = b.gUsuario = b.gUserPassWord = db->database();
    b.OpenServerADODB(false, 3, {}, false, true);
    ASSERT_TRUE(b.gOpenFlag);
  }

  // The articles the window's report of the document shows.
  QStringList Reporte() {
    maker::DatosReporte dibujado;
    maker::InstalarGeneradorPdf(
        [&](const maker::DatosReporte& d, const QString&) { dibujado = d; });
    maker::gReporte().abrirDocumento = [](const QString&) {};
    ventana->Campo("SUCURSAL").SetText("0001");
    ventana->Campo("NUMERO").SetText("00000042");
    ventana->Campo("LETRA").SetText("X");
    QString orden = "REPORTE";
    ventana->Barkon1_Click(orden);
    maker::InstalarGeneradorPdf(nullptr);
    QStringList articulos;
    for (const QStringList& fila : dibujado.filas) articulos << fila.value(0);
    return articulos;
  }

  std::unique_ptr<dbschema::Fixture> otra;
};

TEST_F(ReporteSesion, TheReportReadsTheSessionsDatabaseNotAnotherOfTheSameNameOpenedBefore) {
  Mostrar([this] {
    Abrir(db->server());
    Abrir("OTRO");
  });
  // The data source names the database only, as the start-up writes it.
  const QString nombre = db->database();
  gCadenaODBC = "DSN=" + nombre + "; UID=" + nombre + "; PWD=" + nombre;
  EXPECT_EQ(Reporte(), QStringList{"2002"});

  Abrir(db->server());
  EXPECT_EQ(Reporte(), QStringList{"1001"});
}

}  // namespace
