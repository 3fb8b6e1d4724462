// The maker library drawn with Qt: the status window, the command toolbar on a form, and the
// report's PDF read back as text.

#include "platform/qt/maker_views.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "db/fixture.h"
#include "platform/ado/provider.h"
#include "platform/maker/barkon.h"
#include "platform/maker/reporte.h"
#include "platform/maker/ventanaespera.h"
#include "platform/runtime/app.h"
#include "platform/runtime/err.h"
#include "platform/runtime/locale.h"
#include "qt_support.h"

TEST(MakerViews, StatusWindowShowsItsLinesAndAProgressBarForACount) {
  qttest::App();
  auto view = qtb::MakeStatusWindowView();
  QWidget* w = qtb::StatusWindowWidget(*view);
  ASSERT_NE(w, nullptr);
  maker::EstadoEspera e;
  e.titulo = "Conectando Base de Datos";
  e.lineas[0] = "Iniciando Aplicacion";
  e.lineas[1] = "transferencias";
  e.lineas[2] = "Espere por favor";
  view->Mostrar(e);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Conectando Base de Datos");
  auto* bar = w->findChild<QProgressBar*>("Progreso");
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->isVisible());

  e.lineas[0] = "Grabando transferencia";
  e.lineas[1] = "Articulo 3 de 8";
  e.lineas[2] = "";
  e.progreso = std::make_pair(3, 8);
  view->Actualizar(e);
  EXPECT_EQ(w->findChild<QLabel*>("Linea1")->text(), "Grabando transferencia");
  EXPECT_EQ(w->findChild<QLabel*>("Linea2")->text(), "Articulo 3 de 8");
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->value(), 3);
  EXPECT_EQ(bar->maximum(), 8);
  const QString picture = qEnvironmentVariable("TF_PICTURES");
  if (!picture.isEmpty()) w->grab().save(picture + "/ventana_espera.png");
  view->Cerrar();
  view->Cerrar();
  EXPECT_FALSE(w->isVisible());
}

TEST(MakerViews, InstalledViewsServeTheSharedStatusWindow) {
  qttest::App();
  qtb::InstallMakerViews();
  maker::VentanaEspera v;
  v.Mostrar("Procesando", 0);
  v.Actualizar(0, "1 de 2");
  QWidget* shown = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->objectName() == "VentanaEspera" && top->isVisible()) shown = top;
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->findChild<QProgressBar*>("Progreso")->value(), 1);
  v.Cerrar();
  EXPECT_FALSE(shown->isVisible());
  maker::InstalarFabricaVistaEspera(nullptr);
  maker::InstalarGeneradorPdf(nullptr);
}

TEST(MakerViews, ToolbarIsDrawnOnItsFormAndClicksReachTheCommandEvent) {
  qttest::App();
  qttest::HostScope scope;
  struct Form : ui::Form {
    ui::TextBox& Txt = Add<ui::TextBox>("Txt");
    maker::Barkon& Barkon1 = Add<maker::Barkon>("Barkon1");
    Form() : ui::Form("frmBarra") {
      Move(0, 0, 10000, 3000);
      Txt.Move(120, 1000, 2000, 300);
    }
  } f;
  QStringList words;
  f.Barkon1.OnClick = [&](QString& w) { words << w; };
  f.Barkon1.SetBotonC(false);
  qtb::FormWindow* win = scope.ShowActive(f);
  ASSERT_NE(win, nullptr);
  QWidget* bar = win->WidgetOf(&f.Barkon1);
  QWidget* nuevo = win->WidgetOf(f.Barkon1.Boton("NUEVO"));
  QWidget* borrar = win->WidgetOf(f.Barkon1.Boton("BORRAR"));
  ASSERT_TRUE(bar && nuevo && borrar);
  EXPECT_EQ(nuevo->parentWidget(), bar);
  EXPECT_TRUE(nuevo->isVisible());
  EXPECT_FALSE(borrar->isEnabled());
  f.Txt.SetFocus();
  QTest::mouseClick(nuevo, Qt::LeftButton);
  QTest::mouseClick(borrar, Qt::LeftButton);
  EXPECT_EQ(words, QStringList{"NUEVO"});
  EXPECT_TRUE(f.Txt.HasFocus());
  const QString picture = qEnvironmentVariable("TF_PICTURES");
  if (!picture.isEmpty()) win->grab().save(picture + "/barkon.png");
}

TEST(MakerViews, FileDialogFilters) {
  EXPECT_EQ(qtb::QtFileFilter("Base de Datos de Microsoft Access |*.MDB"),
            "Base de Datos de Microsoft Access (*.MDB)");
  EXPECT_EQ(qtb::QtFileFilter("Textos|*.txt;*.kvt|Todos|*.*"), "Textos (*.txt *.kvt);;Todos (*.*)");
  EXPECT_EQ(qtb::QtFileFilter(""), "");
}

TEST(MakerViews, ReportPdfCarriesTheHeaderAndTheSelectedRows) {
  qttest::App();
  const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
  if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
  QTemporaryDir home;
  rt::App::SetPath(home.path());
  ado::SetDataRoot(home.path());
  rt::ScopedLocale comma(rt::Locale::Comma());
  {
    dbschema::Fixture fx(home.path(), "SERVIDOR", "DEPOSITO");
    ASSERT_TRUE(fx.ok()) << fx.error().toStdString();
    fx.Insert("V_MA_ARTICULOS",
              {{"IdArticulo", "ART-1"}, {"Descripcion", "Tornillo <3/8> & tuerca"}});
    int n = 0;
    for (auto [numero, pos, cant] :
         {std::tuple{"00000042", "A-01-01", -12.5}, std::tuple{"00000042", "B-02-03", 12.5},
          std::tuple{"00000043", "C-09-09", 99.0}}) {
      ASSERT_TRUE(fx.Insert("V_MV_STOCK_QUARNEL", {{"FECHA", "2025-05-13"},
                                                   {"TC", "TRP"},
                                                   {"SUCURSAL", "0001"},
                                                   {"NUMERO", numero},
                                                   {"LETRA", "X"},
                                                   {"IDARTICULO", "ART-1"},
                                                   {"IDUNIDADBASE", "UN"},
                                                   {"CANTIDAD", cant},
                                                   {"NROLOTE", QString("L%1").arg(++n)},
                                                   {"IDDEPOSITO", "0001"},
                                                   {"IDPOSICION", pos}}))
          << fx.error().toStdString();
    }
  }
  maker::InstalarGeneradorPdf(qtb::WriteReportPdf);
  maker::Reporte r;
  r.RutaReportes(home.path());
  QStringList opened;
  r.abrirDocumento = [&](const QString& p) { opened << p; };
  const QString sel =
      "{V_MV_Stock_QUARNEL.TC} ='TRP' and {V_MV_Stock_QUARNEL.sucursal} ='0001' and "
      "{V_MV_Stock_QUARNEL.numero} ='00000042' and {V_MV_Stock_QUARNEL.letra} ='X' and  not "
      "isnull({V_MV_Stock_QUARNEL.idposicion}) ";
  r.Imprimir("RP_AsignacionUbicacion", {"", ""}, sel, "DSN=DEPOSITO; UID=DEPOSITO; PWD=DEPOSITO",
             "NombreEmpresa = 'Distribuidora Quarnel SA'", "Direccion = 'Av. Belgrano 1450 2'",
             "Localidad = 'Rosario'", "TITULO = 'Transferencia entre posiciones 00010000042X'");
  const QString pdf = home.path() + "/reportes/RP_AsignacionUbicacion.pdf";
  ASSERT_EQ(opened, QStringList{pdf});
  QProcess p;
  p.start(pdftotext, {"-layout", pdf, "-"});
  ASSERT_TRUE(p.waitForFinished(20000));
  const QString text = QString::fromUtf8(p.readAllStandardOutput());
  for (const char* expected :
       {"Distribuidora Quarnel SA", "Av. Belgrano 1450 2", "Rosario",
        "Transferencia entre posiciones 00010000042X", "Artículo", "Descripción", "Posición",
        "Tornillo <3/8> & tuerca", "A-01-01", "B-02-03", "-12,5", "L1", "L2", "UN"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                            << text.toStdString();
  EXPECT_FALSE(text.contains("C-09-09")) << text.toStdString();  // another document
  EXPECT_FALSE(text.contains("99")) << text.toStdString();

  const QString picture = qEnvironmentVariable("TF_PICTURES");
  if (!picture.isEmpty()) QFile::copy(pdf, picture + "/reporte.pdf");

  // A report that cannot be written is an error, not a success.
  QFile::remove(pdf);
  QDir(home.path()).mkpath("reportes/RP_AsignacionUbicacion.pdf/x");  // a folder in its place
  try {
    r.Imprimir("RP_AsignacionUbicacion", {}, sel, "DSN=DEPOSITO", "", "", "", "");
    ADD_FAILURE() << "an unwritable report must fail";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.Number(), maker::kErrReporte) << e.Description().toStdString();
  }
  EXPECT_EQ(opened.size(), 1);
  maker::InstalarGeneradorPdf(nullptr);
  ado::SetDataRoot({});
  rt::App::SetPath({});
}
