// The report RP_AsignacionUbicacion: the rows of the transfer document that it reads from the
// database the ODBC text names, and what it shows of them.
#include "transfer/reporte_asignacion.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <memory>

#include "db/fixture.h"
#include "platform/ado/provider.h"
#include "platform/runtime/app.h"
#include "platform/runtime/err.h"
#include "platform/runtime/locale.h"
#include "support/raises.h"
#include "testutil.h"

namespace {

const QString kSeleccion = QStringLiteral(
    "{V_MV_Stock_QUARNEL.TC} ='TRP' and {V_MV_Stock_QUARNEL.sucursal} ='0001' and "
    "{V_MV_Stock_QUARNEL.numero} ='00000042' and {V_MV_Stock_QUARNEL.letra} ='X' and  not "
    "isnull({V_MV_Stock_QUARNEL.idposicion}) ");

// A program folder with the database PRUEBA on server SERVIDOR, one document of four rows, one
// row of another document and one row of the document without a position; an engine with the
// report defined.
struct ReportDb {
  testutil::TempHome home;
  std::unique_ptr<dbschema::Fixture> fx;
  std::vector<std::pair<maker::DatosReporte, QString>> drawn;
  maker::Reporte r;
  ReportDb() {
    rt::App::SetPath(home.path());
    ado::SetDataRoot(home.path());
    fx = std::make_unique<dbschema::Fixture>(home.path(), "SERVIDOR", "PRUEBA");
    EXPECT_TRUE(fx->ok()) << fx->error();
    fx->Insert("V_MA_ARTICULOS", {{"IdArticulo", "ART-1"}, {"Descripcion", "Tornillo 3/8"}});
    fx->Insert("V_MA_ARTICULOS",
               {{"IdArticulo", "ART-2"}, {"Descripcion", "Tuerca <M8> & arandela"}});
    auto row = [&](const char* numero, const char* art, const char* lote, QVariant cant,
                   QVariant pos) {
      EXPECT_TRUE(fx->Insert("V_MV_STOCK_QUARNEL", {{"FECHA", "2025-05-13"},
                                                    {"TC", "TRP"},
                                                    {"SUCURSAL", "0001"},
                                                    {"NUMERO", numero},
                                                    {"LETRA", "X"},
                                                    {"IDARTICULO", art},
                                                    {"IDUNIDADBASE", "UN"},
                                                    {"CANTIDAD", cant},
                                                    {"NROLOTE", lote},
                                                    {"IDDEPOSITO", "0001"},
                                                    {"IDPOSICION", pos}}))
          << fx->error();
    };
    row("00000042", "ART-1", "L1", -12.5, "A-01-01");
    row("00000042", "ART-1", "L1", 12.5, "B-02-03");
    row("00000042", "ART-2", "", 3, "B-02-04");
    row("00000042", "ART-2", "", 1, QVariant());
    row("00000043", "ART-1", "L9", 99, "C-09-09");
    fx->Close();
    // Writes a file as a PDF writer would, with the process's default permissions.
    maker::InstalarGeneradorPdf([this](const maker::DatosReporte& d, const QString& path) {
      drawn.emplace_back(d, path);
      testutil::writeBytes(path, "%PDF-1.4");
    });
    transfer::DefinirReporteAsignacion(r);
  }
  ~ReportDb() {
    maker::InstalarGeneradorPdf(nullptr);
    ado::SetDataRoot({});
    rt::App::SetPath({});
  }
};

}  // namespace

TEST(ReporteAsignacion, PrintsTheSelectedRowsOfTheDatabaseTheOdbcTextNames) {
  ReportDb db;
  rt::ScopedLocale comma(rt::Locale::Comma());
  maker::Reporte& r = db.r;
  r.RutaReportes(db.home.path() + "/");
  QStringList opened;
  r.abrirDocumento = [&](const QString& p) { opened << p; };
  std::vector<QString> formulas(6);
  r.Formulas(formulas, 5);
  r.Imprimir("RP_AsignacionUbicacion", {"", ""}, kSeleccion, "DSN=prueba; UID=PRUEBA; PWD=PRUEBA",
             "NombreEmpresa = 'ACME SA'", "Direccion = 'Calle 1 2 '", "Localidad = 'Rosario'",
             "TITULO = 'Transferencia entre posiciones 142X'", {}, "", "", "");

  ASSERT_EQ(db.drawn.size(), 1u);
  const maker::DatosReporte& d = db.drawn[0].first;
  const QString pdf = db.home.path() + "/reportes/RP_AsignacionUbicacion.pdf";
  EXPECT_EQ(db.drawn[0].second, pdf);
  EXPECT_TRUE(QDir(db.home.path() + "/reportes").exists());
  EXPECT_EQ(d.nombreEmpresa, "ACME SA");
  EXPECT_EQ(d.direccion, "Calle 1 2 ");
  EXPECT_EQ(d.localidad, "Rosario");
  EXPECT_EQ(d.titulo, "Transferencia entre posiciones 142X");
  EXPECT_EQ(d.columnas,
            (QStringList{"Artículo", "Descripción", "Lote", "Cantidad", "Unidad", "Posición"}));
  EXPECT_EQ(d.aLaDerecha, (std::vector<bool>{false, false, false, true, false, false}));
  ASSERT_EQ(d.filas.size(), 3u);  // not the other document, not the row without a position
  EXPECT_EQ(d.filas[0], (QStringList{"ART-1", "Tornillo 3/8", "L1", "-12,5", "UN", "A-01-01"}));
  EXPECT_EQ(d.filas[1], (QStringList{"ART-1", "Tornillo 3/8", "L1", "12,5", "UN", "B-02-03"}));
  EXPECT_EQ(d.filas[2], (QStringList{"ART-2", "Tuerca <M8> & arandela", "", "3", "UN", "B-02-04"}));
  EXPECT_EQ(opened, QStringList{pdf});
  EXPECT_EQ(r.UltimoDocumento(), pdf);
  // The report and its folder are the owner's only.
  for (const auto& [ruta, modo] :
       {std::pair{db.home.path() + "/reportes", 0700}, std::pair{pdf, 0600}}) {
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(ruta).constData(), &st), 0) << ruta;
    EXPECT_EQ(int(st.st_mode & 07777), modo) << ruta;
  }
}

TEST(ReporteAsignacion, ValuesAreComparedAsTheServerDoesAndNeverRunAsSql) {
  ReportDb db;
  maker::Reporte& r = db.r;
  r.abrirDocumento = [](const QString&) {};
  auto print = [&](const QString& selection) {
    r.Imprimir("rp_asignacionubicacion", {}, selection, "DSN=PRUEBA", "", "", "", "");
    return db.drawn.back().first.filas.size();
  };
  // Case and trailing blanks do not matter, as on the server.
  EXPECT_EQ(print("{V_MV_STOCK_QUARNEL.tc} = 'trp' and {V_MV_STOCK_QUARNEL.LETRA} = 'x  '"), 5u);
  // A value that tries to widen the selection is only a value.
  EXPECT_EQ(print("{V_MV_STOCK_QUARNEL.NUMERO} = '1'' OR ''1''=''1'"), 0u);
  EXPECT_EQ(print("{V_MV_STOCK_QUARNEL.NUMERO} = '1'']; DROP TABLE V_MV_STOCK_QUARNEL; --'"), 0u);
  EXPECT_EQ(print(""), 5u);
  // Without a program folder given, the report goes to the program folder's reportes/.
  EXPECT_EQ(db.drawn.back().second, db.home.path() + "/reportes/RP_AsignacionUbicacion.pdf");
}

TEST(ReporteAsignacion, ConditionsOnAnotherTableOrAMissingFieldAreClearErrors) {
  ReportDb db;
  db.r.abrirDocumento = [](const QString&) { FAIL() << "nothing to open"; };
  for (const char* selection : {"{OTRA.TC} = 'TRP'", "{V_MV_STOCK_QUARNEL.NOPE} = '1'",
                                "not isnull({V_MV_STOCK_QUARNEL.[IDPOSICION]})"}) {
    try {
      db.r.Imprimir("RP_AsignacionUbicacion", {}, selection, "DSN=PRUEBA", "", "", "", "");
      ADD_FAILURE() << "no error for " << selection;
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.Number(), maker::kErrReporte) << e.Description();
      EXPECT_FALSE(e.Description().isEmpty());
    }
  }
  EXPECT_TRUE(db.drawn.empty());
}
