// The report engine: its formulas, the selection formula, the ODBC text, a report the system
// defines, the status window while it works and the viewer afterwards.
#include "platform/maker/reporte.h"

#include <gtest/gtest.h>

#include <QFile>
#include <memory>
#include <string>

#include "db/fixture.h"
#include "platform/ado/connection.h"
#include "platform/ado/provider.h"
#include "platform/maker/globales.h"
#include "platform/runtime/app.h"
#include "platform/runtime/err.h"
#include "platform/ui/scripted_host.h"
#include "support/host_prueba.h"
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

// A program folder holding the database PRUEBA on server SERVIDOR, and an engine with one report
// of its own: its reader keeps what it was asked and returns two rows; the PDF generator keeps
// what it was given and tells the rows drawn one by one, as the program's does page by page.
struct Motor {
  testutil::TempHome home;
  std::unique_ptr<dbschema::Fixture> fx;
  tf_test::HostPrueba host;
  ui::ScopedHost scope{host};
  maker::Reporte r;
  std::vector<std::pair<maker::DatosReporte, QString>> drawn;
  QString conexion;
  std::vector<CondicionSeleccion> condiciones;
  std::vector<QString> ventana;  // the status window's calls

  Motor() {
    rt::App::SetPath(home.path());
    ado::SetDataRoot(home.path());
    fx = std::make_unique<dbschema::Fixture>(home.path(), "SERVIDOR", "PRUEBA");
    EXPECT_TRUE(fx->ok()) << fx->error();
    fx->Close();
    maker::DefinicionReporte d;
    d.columnas = QStringList{"Código", "Importe"};
    d.aLaDerecha = {false, true};
    d.sinFilas = "Nada que mostrar.";
    d.leerFilas = [this](const QString& cn, const std::vector<CondicionSeleccion>& conds) {
      conexion = cn;
      condiciones = conds;
      return std::vector<QStringList>{{"A-1", "10"}, {"B-2", "-3,5"}};
    };
    r.Definir("RP_Prueba", d);
    r.RutaReportes(home.path() + "/");
    maker::InstalarGeneradorPdf([this](const maker::DatosReporte& datos, const QString& path) {
      drawn.emplace_back(datos, path);
      for (size_t i = 1; i <= datos.filas.size(); ++i) maker::AvanceReporte(int(i));
      testutil::writeBytes(path, "%PDF-1.4");
    });
    maker::gVentanaEspera().Registrar(&ventana);
  }
  ~Motor() {
    maker::gVentanaEspera().Registrar(nullptr);
    maker::InstalarGeneradorPdf(nullptr);
    ado::SetDataRoot({});
    rt::App::SetPath({});
  }
  void Imprimir(const QString& name, const QString& selection = {}, const QString& f1 = {}) {
    r.Imprimir(name, {"", ""}, selection, "DSN=prueba; UID=u; PWD=p", f1,
               "Direccion = 'Calle 1 2 '", "Localidad = 'Rosario'", "TITULO = 'Listado 7'", {}, "",
               "", "");
  }
};

}  // namespace

TEST(Reporte, PrintsTheReportTheSystemDefinesWithItsFormulasAndRows) {
  Motor m;
  QStringList opened;
  m.r.abrirDocumento = [&](const QString& p) { opened << p; };
  m.Imprimir("rp_prueba ", "{T.C} = 'x'", "NombreEmpresa = 'ACME SA'");

  ASSERT_EQ(m.drawn.size(), 1u);
  const maker::DatosReporte& d = m.drawn[0].first;
  const QString pdf = m.home.path() + "/reportes/RP_Prueba.pdf";
  EXPECT_EQ(m.drawn[0].second, pdf);
  EXPECT_EQ(d.nombre, "RP_Prueba");
  EXPECT_EQ(d.nombreEmpresa, "ACME SA");
  EXPECT_EQ(d.direccion, "Calle 1 2 ");
  EXPECT_EQ(d.localidad, "Rosario");
  EXPECT_EQ(d.titulo, "Listado 7");
  EXPECT_EQ(d.columnas, (QStringList{"Código", "Importe"}));
  EXPECT_EQ(d.aLaDerecha, (std::vector<bool>{false, true}));
  EXPECT_EQ(d.sinFilas, "Nada que mostrar.");
  ASSERT_EQ(d.filas.size(), 2u);
  EXPECT_EQ(d.filas[1], (QStringList{"B-2", "-3,5"}));
  // The reader gets the parsed selection and the database the ODBC text names.
  EXPECT_EQ(m.condiciones,
            (std::vector<CondicionSeleccion>{{CondicionSeleccion::Igual, "T", "C", "x"}}));
  EXPECT_EQ(m.conexion, "Provider=SQLOLEDB;Server=SERVIDOR;Database=prueba;UId=u;Pwd=p;");
  EXPECT_EQ(opened, QStringList{pdf});
  EXPECT_EQ(m.r.UltimoDocumento(), pdf);
}

TEST(Reporte, TheStatusWindowCountsTheRowsDrawnAndClosesOnEveryWayOut) {
  Motor m;
  m.r.abrirDocumento = [](const QString&) {};
  maker::AvanceReporte(5);  // outside a print: nothing
  EXPECT_TRUE(m.ventana.empty());

  m.Imprimir("RP_Prueba");
  EXPECT_EQ(m.ventana,
            (std::vector<QString>{
                "Mostrar|Generando Reporte", "Actualizar|Listado 7|Leyendo los datos....|",
                "Actualizar|Listado 7|Fila 0 de 2|", "Actualizar|Listado 7|Fila 1 de 2|",
                "Actualizar|Listado 7|Fila 2 de 2|", "Cerrar"}));
  EXPECT_FALSE(maker::gVentanaEspera().Abierta());

  // A failure while reading or drawing closes it too, and no count moves after.
  for (int cual : {0, 1}) {
    m.ventana.clear();
    if (cual == 0)
      maker::InstalarGeneradorPdf([](const maker::DatosReporte&, const QString&) {
        rt::Raise(maker::kErrReporte, "sin papel");
      });
    else
      m.r.Definir("RP_Prueba", {{"A"}, {}, {}, [](const QString&, const auto&) {
                                  rt::Raise(maker::kErrReporte, "sin datos");
                                  return std::vector<QStringList>{};
                                }});
    EXPECT_EQ(ErrorOf([&] { m.Imprimir("RP_Prueba"); }), maker::kErrReporte);
    ASSERT_FALSE(m.ventana.empty());
    EXPECT_EQ(m.ventana.back(), "Cerrar") << cual;
    EXPECT_FALSE(maker::gVentanaEspera().Abierta());
    maker::AvanceReporte(1);
    EXPECT_EQ(m.ventana.back(), "Cerrar");
  }
}

TEST(Reporte, FailuresAreClearErrorsAndDrawNothing) {
  Motor m;
  m.r.abrirDocumento = [](const QString&) { FAIL() << "nothing to open"; };
  struct Case {
    const char* name;
    const char* selection;
    const char* f1;
  } cases[] = {
      {"RP_Otro", "", ""},                      // unknown report
      {"RP_AsignacionUbicacion", "", ""},       // the engine knows no report of its own
      {"RP_Prueba", "{T.C} = 'x' or 1=1", ""},  // outside the formulas' subset
      {"RP_Prueba", "", "NombreEmpresa ACME"},
  };
  for (const auto& c : cases) {
    try {
      m.Imprimir(c.name, c.selection, c.f1);
      ADD_FAILURE() << "no error for " << c.name << " " << c.selection << " " << c.f1;
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.Number(), maker::kErrReporte) << e.Description();
      EXPECT_FALSE(e.Description().isEmpty());
    }
  }
  // An ODBC text naming no database, or one that is not there.
  for (const char* odbc : {"DSN=NOEXISTE; UID=a; PWD=b", "UID=a; PWD=b"})
    EXPECT_EQ(ErrorOf([&] { m.r.Imprimir("RP_Prueba", {}, "", odbc, "", "", "", ""); }),
              maker::kErrReporte)
        << odbc;
  EXPECT_TRUE(m.drawn.empty());
  EXPECT_TRUE(m.condiciones.empty());  // nothing was read either

  // With nothing installed to draw PDFs, printing is refused rather than faked.
  maker::InstalarGeneradorPdf(nullptr);
  EXPECT_EQ(ErrorOf([&] { m.Imprimir("RP_Prueba"); }), maker::kErrReporte);
}

TEST(Reporte, AViewerThatDidNotStartTellsWhereTheReportWasWritten) {
  // Openers that end as the desktop's does: 3 when it finds no viewer, 4 when no application
  // could open the file, 0 when the viewer showed it; a signal when the viewer shown was ended
  // later with the session.
  testutil::TempHome scripts;
  auto script = [&](const char* nombre, const QByteArray& cuerpo) {
    const QString ruta = scripts.file(QString::fromLatin1(nombre));
    testutil::writeBytes(ruta, "#!/bin/sh\n" + cuerpo + "\n");
    QFile::setPermissions(ruta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return ruta.toStdString();
  };
  struct Case {
    std::string visor;
    bool aviso;
  } cases[] = {
      {"/nonexistent/visor-de-pdf", true},  // cannot be started
      {"false", true},                      // starts and fails, as a bad call of the opener
      {script("sin-visor", "exit 3"), true},
      {"true", false},
      {script("visor-fallido", "exit 4"), true},
      {script("visor-terminado", "kill -TERM $$"), false},
  };
  for (const auto& c : cases) {
    Motor m;
    m.r.visor = QString::fromStdString(c.visor);
    if (c.aviso) m.host.QueueAnswer(ui::Mb::OK);
    m.Imprimir("RP_Prueba");
    const QString pdf = m.home.path() + "/reportes/RP_Prueba.pdf";
    EXPECT_TRUE(QFile::exists(pdf));
    const auto boxes = m.host.MsgBoxes();
    ASSERT_EQ(boxes.size(), c.aviso ? 1u : 0u) << c.visor;
    if (!c.aviso) continue;
    EXPECT_EQ(boxes[0].prompt, "No se pudo abrir el visor de PDF. El reporte se guardó en: " + pdf);
    EXPECT_EQ(ui::Mb::Icon(boxes[0].style), ui::Mb::Exclamation);
    EXPECT_FALSE(maker::gVentanaEspera().Abierta());  // not left over the message
  }
}

TEST(Reporte, OdbcTextMapsToTheOneServerFolderHoldingTheDatabase) {
  Motor db;
  EXPECT_EQ(maker::ConexionDeOdbc("DSN=prueba; UID=PRUEBA; PWD=secreto"),
            "Provider=SQLOLEDB;Server=SERVIDOR;Database=prueba;UId=PRUEBA;Pwd=secreto;");
  const QString oledb = "Provider=SQLOLEDB;Server=S;Database=D;";
  EXPECT_EQ(maker::ConexionDeOdbc(oledb), oledb);
  // The same name on two servers cannot be told apart.
  dbschema::Fixture other(db.home.path(), "OTRO", "PRUEBA");
  ASSERT_TRUE(other.ok());
  EXPECT_EQ(ErrorOf([] { maker::ConexionDeOdbc("DSN=PRUEBA"); }), maker::kErrReporte);
}

// The printing session's database is read where the session has it, whatever other folder holds
// one of that name; a session closed or let go since is not, and names nothing else.
TEST(Reporte, TheSessionsDatabaseIsReadWhereTheSessionHasIt) {
  Motor m;
  m.r.abrirDocumento = [](const QString&) {};
  dbschema::Fixture other(m.home.path(), "OTRO", "PRUEBA");
  ASSERT_TRUE(other.ok());
  auto sesion = std::make_shared<ado::Connection>();
  sesion->Open("Provider=SQLOLEDB;Server=OTRO;Database=Prueba;");
  m.r.Sesion(sesion);
  m.Imprimir("RP_Prueba");
  EXPECT_EQ(m.conexion, "Provider=SQLOLEDB;Server=OTRO;Database=prueba;UId=u;Pwd=p;");
  EXPECT_EQ(ErrorOf([&] { maker::ConexionDeOdbc("DSN=NADA", sesion.get()); }), maker::kErrReporte);

  sesion->Close();
  EXPECT_EQ(ErrorOf([&] { m.Imprimir("RP_Prueba"); }), maker::kErrReporte);
  sesion->Open();
  sesion.reset();
  EXPECT_EQ(ErrorOf([&] { m.Imprimir("RP_Prueba"); }), maker::kErrReporte);
}
