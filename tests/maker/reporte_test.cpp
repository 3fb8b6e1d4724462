// The report: its formulas, the selection formula, the ODBC text and the rows it prints.
#include "platform/maker/reporte.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include "db/fixture.h"
#include "platform/ado/provider.h"
#include "platform/runtime/app.h"
#include "platform/runtime/err.h"
#include "platform/runtime/locale.h"
#include "support/raises.h"
#include "testutil.h"

using maker::CondicionSeleccion;

namespace {

using testutil::ErrorOf;

const QString kSeleccion = QStringLiteral(
    "{V_MV_Stock_QUARNEL.TC} ='TRP' and {V_MV_Stock_QUARNEL.sucursal} ='0001' and "
    "{V_MV_Stock_QUARNEL.numero} ='00000042' and {V_MV_Stock_QUARNEL.letra} ='X' and  not "
    "isnull({V_MV_Stock_QUARNEL.idposicion}) ");

}  // namespace

TEST(Reporte, SelectionFormulaIsParsedIntoConditions) {
  const auto conds = maker::LeerSeleccion(kSeleccion);
  ASSERT_EQ(conds.size(), 5u);
  EXPECT_EQ(conds[0],
            (CondicionSeleccion{CondicionSeleccion::Igual, "V_MV_Stock_QUARNEL", "TC", "TRP"}));
  EXPECT_EQ(conds[2].valor, "00000042");
  EXPECT_EQ(conds[4], (CondicionSeleccion{CondicionSeleccion::NoNulo, "V_MV_Stock_QUARNEL",
                                          "idposicion", ""}));

  // Quotes: doubled ones stand for one, double quotes work too, blanks inside are kept.
  auto c = maker::LeerSeleccion("{t.a} = 'O''Brien' AND {t.b}=\"  1\" and ISNULL( {t.c} )");
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].valor, "O'Brien");
  EXPECT_EQ(c[1].valor, "  1");
  EXPECT_EQ(c[2].tipo, CondicionSeleccion::Nulo);
  EXPECT_TRUE(maker::LeerSeleccion("   ").empty());

  // Anything outside the subset is refused, never passed on.
  for (const char* bad : {
           "{t.a} = 'X' or 1=1",
           "{t.a} = 'X'' or ''1''=''1",  // an unbalanced quote from a box
           "{t.a} = 'X' and",
           "{t.a} = X",
           "{t.a} > '1'",
           "{a} = '1'",
           "{t.a = '1'",
           "not {t.a}",
           "{t.a} = '1'; drop table t",
           "{t.a} = '1' {t.b} = '2'",
       })
    EXPECT_EQ(ErrorOf([&] { maker::LeerSeleccion(bad); }), maker::kErrReporte) << bad;
}

TEST(Reporte, NamedFormulasKeepQuotesInsideTheirValue) {
  struct Case {
    const char* text;
    const char* name;
    const char* value;
  } cases[] = {
      {"NombreEmpresa = 'ACME SA'", "NombreEmpresa", "ACME SA"},
      {"Direccion = '     '", "Direccion", "     "},
      {"TITULO = 'Transferencia entre posiciones 142X'", "TITULO",
       "Transferencia entre posiciones 142X"},
      {"NombreEmpresa = 'O'Higgins SRL'", "NombreEmpresa", "O'Higgins SRL"},
      {"Localidad=''", "Localidad", ""},
  };
  for (const auto& c : cases) {
    auto f = maker::LeerFormula(c.text);
    EXPECT_EQ(f.nombre, c.name);
    EXPECT_EQ(f.valor, c.value) << c.text;
  }
  for (const char* bad : {"NombreEmpresa", "= 'x'", "Nombre = x", "Nombre = 'x' + y"})
    EXPECT_EQ(ErrorOf([&] { maker::LeerFormula(bad); }), maker::kErrReporte) << bad;
}

namespace {

// A program folder with the database PRUEBA on server SERVIDOR, one document of four rows, one
// row of another document and one row of the document without a position.
struct ReportDb {
  testutil::TempHome home;
  std::unique_ptr<dbschema::Fixture> fx;
  std::vector<std::pair<maker::DatosReporte, QString>> drawn;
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
  }
  ~ReportDb() {
    maker::InstalarGeneradorPdf(nullptr);
    ado::SetDataRoot({});
    rt::App::SetPath({});
  }
};

}  // namespace

TEST(Reporte, PrintsTheSelectedRowsOfTheDatabaseTheOdbcTextNames) {
  ReportDb db;
  rt::ScopedLocale comma(rt::Locale::Comma());
  maker::Reporte r;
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

TEST(Reporte, ValuesAreComparedAsTheServerDoesAndNeverRunAsSql) {
  ReportDb db;
  maker::Reporte r;
  r.abrirDocumento = [](const QString&) {};
  auto print = [&](const QString& selection) {
    r.Imprimir("rp_asignacionubicacion", {}, selection, "DSN=PRUEBA", "", "", "", "");
    return db.drawn.back().first.filas.size();
  };
  // Case and trailing blanks do not matter, as on the server.
  EXPECT_EQ(print("{V_MV_STOCK_QUARNEL.tc} = 'trp' and {V_MV_STOCK_QUARNEL.LETRA} = 'x  '"), 5u);
  // A value that tries to widen the selection is only a value.
  EXPECT_EQ(print("{V_MV_STOCK_QUARNEL.NUMERO} = '1'' OR ''1''=''1'"), 0u);
  EXPECT_EQ(print(""), 5u);
  // Without a program folder given, the report goes to the program folder's reportes/.
  EXPECT_EQ(db.drawn.back().second, db.home.path() + "/reportes/RP_AsignacionUbicacion.pdf");
}

TEST(Reporte, FailuresAreClearErrorsAndDrawNothing) {
  ReportDb db;
  maker::Reporte r;
  r.abrirDocumento = [](const QString&) { FAIL() << "nothing to open"; };
  struct Case {
    const char* name;
    const char* selection;
    const char* odbc;
    const char* f1;
  } cases[] = {
      {"RP_Otro", "", "DSN=PRUEBA", ""},                                  // unknown report
      {"RP_AsignacionUbicacion", "{OTRA.TC} = 'TRP'", "DSN=PRUEBA", ""},  // another table
      {"RP_AsignacionUbicacion", "{V_MV_STOCK_QUARNEL.NOPE} = '1'", "DSN=PRUEBA", ""},
      {"RP_AsignacionUbicacion", "{V_MV_STOCK_QUARNEL.TC} = 'TRP' or 1=1", "DSN=PRUEBA", ""},
      {"RP_AsignacionUbicacion", "", "DSN=NOEXISTE; UID=a; PWD=b", ""},
      {"RP_AsignacionUbicacion", "", "UID=a; PWD=b", ""},
      {"RP_AsignacionUbicacion", "", "DSN=PRUEBA", "NombreEmpresa ACME"},
  };
  for (const auto& c : cases) {
    try {
      r.Imprimir(c.name, {}, c.selection, c.odbc, c.f1, "", "", "");
      ADD_FAILURE() << "no error for " << c.name << " " << c.selection << " " << c.odbc;
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.Number(), maker::kErrReporte) << e.Description();
      EXPECT_FALSE(e.Description().isEmpty());
    }
  }
  EXPECT_TRUE(db.drawn.empty());

  // With nothing installed to draw PDFs, printing is refused rather than faked.
  maker::InstalarGeneradorPdf(nullptr);
  EXPECT_EQ(
      ErrorOf([&] { r.Imprimir("RP_AsignacionUbicacion", {}, "", "DSN=PRUEBA", "", "", "", ""); }),
      maker::kErrReporte);
}

TEST(Reporte, OdbcTextMapsToTheOneServerFolderHoldingTheDatabase) {
  ReportDb db;
  EXPECT_EQ(maker::ConexionDeOdbc("DSN=prueba; UID=PRUEBA; PWD=secreto"),
            "Provider=SQLOLEDB;Server=SERVIDOR;Database=prueba;UId=PRUEBA;Pwd=secreto;");
  const QString oledb = "Provider=SQLOLEDB;Server=S;Database=D;";
  EXPECT_EQ(maker::ConexionDeOdbc(oledb), oledb);
  // The same name on two servers cannot be told apart.
  dbschema::Fixture other(db.home.path(), "OTRO", "PRUEBA");
  ASSERT_TRUE(other.ok());
  EXPECT_EQ(ErrorOf([] { maker::ConexionDeOdbc("DSN=PRUEBA"); }), maker::kErrReporte);
}
