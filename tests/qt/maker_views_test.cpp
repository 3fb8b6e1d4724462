// The maker library drawn with Qt: the status window, the command toolbar on a form, the
// report's PDF read back as text, and the viewer heard from the event loop.

#include "platform/qt/maker_views.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

#include "db/fixture.h"
#include "platform/ado/provider.h"
#include "platform/maker/barkon.h"
#include "platform/maker/globales.h"
#include "platform/maker/reporte.h"
#include "platform/maker/ventanaespera.h"
#include "platform/runtime/app.h"
#include "platform/runtime/err.h"
#include "platform/runtime/locale.h"
#include "platform/ui/scripted_host.h"
#include "qt_support.h"
#include "support/host_prueba.h"
#include "transfer/reporte_asignacion.h"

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
  // No progreso was set before Mostrar, so the bar is expected to stay hidden until an update
  // brings a count.
  EXPECT_FALSE(bar->isVisible());

  e.lineas[0] = "Grabando transferencia";
  e.lineas[1] = "Articulo 3 de 8";
  e.lineas[2] = "";
  // The pair is read as (current, total): 3 of 8 becomes the bar's value 3 and maximum 8, as
  // checked below.
  e.progreso = std::make_pair(3, 8);
  view->Actualizar(e);
  EXPECT_EQ(w->findChild<QLabel*>("Linea1")->text(), "Grabando transferencia");
  EXPECT_EQ(w->findChild<QLabel*>("Linea2")->text(), "Articulo 3 de 8");
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->value(), 3);
  EXPECT_EQ(bar->maximum(), 8);
  // A screenshot is saved only when TF_PICTURES names a folder; if the variable is unset or empty,
  // the grab is skipped.
  const QString picture = qEnvironmentVariable("TF_PICTURES");
  if (!picture.isEmpty()) w->grab().save(picture + "/ventana_espera.png");
  // Cerrar is called twice in a row; after both calls the window is expected to be hidden.
  view->Cerrar();
  view->Cerrar();
  EXPECT_FALSE(w->isVisible());
}

TEST(MakerViews, InstalledViewsServeTheSharedStatusWindow) {
  qttest::App();
  // With the Qt views installed, maker::VentanaEspera shows a top-level widget named
  // "VentanaEspera", which the loop below finds among the visible top-level widgets.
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
  // The view factory and PDF generator hooks are reset to nullptr so that tests after this one do
  // not inherit them.
  maker::InstalarFabricaVistaEspera(nullptr);
  maker::InstalarGeneradorPdf(nullptr);
}

TEST(MakerViews, ToolbarIsDrawnOnItsFormAndClicksReachTheCommandEvent) {
  qttest::App();
  qttest::HostScope scope;
  // A form local to the test with a text box and the toolbar; Move uses the form's own units,
  // 10000 by 3000 here.
  struct Form : ui::Form {
    ui::TextBox& Txt = Add<ui::TextBox>("Txt");
    maker::Barkon& Barkon1 = Add<maker::Barkon>("Barkon1");
    Form() : ui::Form("frmBarra") {
      Move(0, 0, 10000, 3000);
      Txt.Move(120, 1000, 2000, 300);
    }
  } f;
  QStringList words;
  // Each click that reaches the command event appends the button's word, so the list records
  // exactly which clicks got through.
  f.Barkon1.OnClick = [&](QString& w) { words << w; };
  // After this call the test expects BORRAR to be disabled, so the click on it below must add
  // nothing to words.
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
  // The text box takes the focus before the clicks, so the last check shows that the toolbar
  // buttons leave the focus where it was.
  f.Txt.SetFocus();
  QTest::mouseClick(nuevo, Qt::LeftButton);
  QTest::mouseClick(borrar, Qt::LeftButton);
  EXPECT_EQ(words, QStringList{"NUEVO"});
  EXPECT_TRUE(f.Txt.HasFocus());
  const QString picture = qEnvironmentVariable("TF_PICTURES");
  if (!picture.isEmpty()) win->grab().save(picture + "/barkon.png");
}

// Each "name|patterns" pair becomes "name (patterns)": ';' between patterns becomes a space, pairs
// are joined with ";;", a name's trailing space is not doubled, and an empty filter gives an empty
// string.
TEST(MakerViews, FileDialogFilters) {
  EXPECT_EQ(qtb::QtFileFilter("Base de Datos de Microsoft Access |*.MDB"),
            "Base de Datos de Microsoft Access (*.MDB)");
  EXPECT_EQ(qtb::QtFileFilter("Textos|*.txt;*.kvt|Todos|*.*"), "Textos (*.txt *.kvt);;Todos (*.*)");
  EXPECT_EQ(qtb::QtFileFilter(""), "");
}

namespace {

// The text of a PDF's pages, through pdftotext; empty when the tool is missing.
QStringList PaginasDe(const QString& pdf) {
  // The tool is looked up on PATH; if it is missing, the result is an empty list.
  const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
  if (pdftotext.isEmpty()) return {};
  QProcess p;
  // -layout keeps the columns roughly where they sit on the page, and "-" sends the text to
  // standard output.
  p.start(pdftotext, {"-layout", pdf, "-"});
  // A run that takes longer than 20 seconds also yields an empty list.
  if (!p.waitForFinished(20000)) return {};
  // pdftotext ends each page with a form feed (0x0c), so splitting on it gives one string per page
  // plus an empty tail, which is dropped next.
  QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QChar(0x0c));
  if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
  return pages;
}

// A program folder with the database DEPOSITO on server SERVIDOR and the report defined.
struct Deposito {
  // The temporary folder is both the program path and the data root, and it is removed together
  // with the object.
  QTemporaryDir home;
  std::unique_ptr<dbschema::Fixture> fx;
  maker::Reporte r;
  QStringList opened;
  Deposito() {
    rt::App::SetPath(home.path());
    ado::SetDataRoot(home.path());
    fx = std::make_unique<dbschema::Fixture>(home.path(), "SERVIDOR", "DEPOSITO");
    EXPECT_TRUE(fx->ok()) << fx->error().toStdString();
    // The PDF generator is installed before the report is defined and pointed at the reports
    // folder; the destructor undoes the global settings in reverse order.
    maker::InstalarGeneradorPdf(qtb::WriteReportPdf);
    transfer::DefinirReporteAsignacion(r);
    r.RutaReportes(home.path());
    // A recorder replaces the opener, so the PDF's path is captured instead of a viewer being
    // started.
    r.abrirDocumento = [this](const QString& p) { opened << p; };
  }
  ~Deposito() {
    maker::InstalarGeneradorPdf(nullptr);
    ado::SetDataRoot({});
    rt::App::SetPath({});
  }
  void Fila(const QString& numero, const QString& articulo, const QString& lote, double cantidad,
            const QString& posicion) {
    // Every row shares the document type TRP, branch 0001 and letter X that the selection formula
    // in Imprimir filters on; only the number, article, lot, quantity and position vary.
    EXPECT_TRUE(fx->Insert("V_MV_STOCK_QUARNEL", {{"FECHA", "2025-05-13"},
                                                  {"TC", "TRP"},
                                                  {"SUCURSAL", "0001"},
                                                  {"NUMERO", numero},
                                                  {"LETRA", "X"},
                                                  {"IDARTICULO", articulo},
                                                  {"IDUNIDADBASE", "UN"},
                                                  {"CANTIDAD", cantidad},
                                                  {"NROLOTE", lote},
                                                  {"IDDEPOSITO", "0001"},
                                                  {"IDPOSICION", posicion}}))
        << fx->error().toStdString();
  }
  void Imprimir(const QString& numero, const QString& odbc = "DSN=DEPOSITO") {
    // The formula keeps the rows of document TRP 0001 X with the given number and a non-null
    // position; the last four strings set the report's named header fields.
    r.Imprimir("RP_AsignacionUbicacion", {"", ""},
               "{V_MV_Stock_QUARNEL.TC} ='TRP' and {V_MV_Stock_QUARNEL.sucursal} ='0001' and "
               "{V_MV_Stock_QUARNEL.numero} ='" +
                   numero +
                   "' and {V_MV_Stock_QUARNEL.letra} ='X' and  not "
                   "isnull({V_MV_Stock_QUARNEL.idposicion}) ",
               odbc, "NombreEmpresa = 'Distribuidora Quarnel SA'",
               "Direccion = 'Av. Belgrano 1450 2'", "Localidad = 'Rosario'",
               "TITULO = 'Transferencia entre posiciones 00010000042X'");
  }
};

}  // namespace

TEST(MakerViews, ReportPdfCarriesTheHeaderAndTheSelectedRows) {
  qttest::App();
  if (QStandardPaths::findExecutable("pdftotext").isEmpty())
    GTEST_SKIP() << "pdftotext is not installed";
  Deposito dep;
  // Under the comma locale, the quantity -12.5 is expected to print as "-12,5".
  rt::ScopedLocale comma(rt::Locale::Comma());
  dep.fx->Insert("V_MA_ARTICULOS",
                 {{"IdArticulo", "ART-1"}, {"Descripcion", "Tornillo <3/8> & tuerca"}});
  dep.Fila("00000042", "ART-1", "L1", -12.5, "A-01-01");
  dep.Fila("00000042", "ART-1", "L2", 12.5, "B-02-03");
  // This row belongs to document 00000043, so its position C-09-09 and quantity 99 must not appear
  // in the report of 00000042.
  dep.Fila("00000043", "ART-1", "L3", 99.0, "C-09-09");
  dep.fx->Close();
  dep.Imprimir("00000042", "DSN=DEPOSITO; UID=DEPOSITO; PWD=DEPOSITO");
  // The PDF goes into the reports folder as <report name>.pdf, and the recorder must receive that
  // path exactly once.
  const QString pdf = dep.home.path() + "/reportes/RP_AsignacionUbicacion.pdf";
  ASSERT_EQ(dep.opened, QStringList{pdf});
  const QString text = PaginasDe(pdf).join("\n");
  // The description with <, > and & must come through verbatim, and the accented headers are
  // compared through fromUtf8.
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
  // mkpath creates a folder at the PDF's own path, with a child x inside it, so the file cannot be
  // written there.
  QDir(dep.home.path()).mkpath("reportes/RP_AsignacionUbicacion.pdf/x");  // a folder in its place
  try {
    dep.Imprimir("00000042");
    ADD_FAILURE() << "an unwritable report must fail";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.Number(), maker::kErrReporte) << e.Description().toStdString();
  }
  // The failed print must not call the opener, so the count stays at the one call from the first
  // print.
  EXPECT_EQ(dep.opened.size(), 1);
}

// A document of many pages: each page repeats the table's header and carries its number; every
// row shows once, in order, a long description whole in its cell; the status window counts the
// rows as the pages are drawn.
TEST(MakerViews, ReportOfManyPagesRepeatsTheHeaderAndShowsEveryRowOnce) {
  qttest::App();
  if (QStandardPaths::findExecutable("pdftotext").isEmpty())
    GTEST_SKIP() << "pdftotext is not installed";
  Deposito dep;
  rt::ScopedLocale comma(rt::Locale::Comma());
  const QString larga =
      "Tornillo hexagonal de acero inoxidable para instalaciones industriales de alta presión";
  dep.fx->Insert("V_MA_ARTICULOS", {{"IdArticulo", "ART-1"}, {"Descripcion", "Tuerca M8"}});
  dep.fx->Insert("V_MA_ARTICULOS", {{"IdArticulo", "ART-2"}, {"Descripcion", larga}});
  // 150 rows, with every tenth row (i % 10 == 0) on ART-2 and its long description, so 15 rows
  // carry that description; positions run from P-0001 to P-0150, padded to four digits.
  constexpr int kFilas = 150;
  // BEGIN and COMMIT wrap the 150 inserts in one transaction.
  dep.fx->Exec("BEGIN");
  for (int i = 1; i <= kFilas; ++i)
    dep.Fila("00000042", i % 10 == 0 ? "ART-2" : "ART-1", "", i,
             QString("P-%1").arg(i, 4, 10, QChar('0')));
  dep.fx->Exec("COMMIT");
  dep.fx->Close();
  std::vector<QString> ventana;
  // While it is registered, the status window's texts are collected into ventana; it is
  // unregistered as soon as the print returns.
  maker::gVentanaEspera().Registrar(&ventana);
  dep.Imprimir("00000042");
  maker::gVentanaEspera().Registrar(nullptr);

  const QStringList pages = PaginasDe(dep.home.path() + "/reportes/RP_AsignacionUbicacion.pdf");
  ASSERT_GE(pages.size(), 4);
  int siguiente = 1;
  for (int n = 0; n < pages.size(); ++n) {
    const QStringList lines = pages[n].split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(pages[n].contains("Artículo") && pages[n].contains("Posición")) << n + 1;
    ASSERT_FALSE(lines.isEmpty());
    // The last non-empty line of each page is its number, counted from 1.
    EXPECT_EQ(lines.back().trimmed(), QString::number(n + 1));
    static const QRegularExpression posicion("P-(\\d{4})");
    // Each P-nnnn match, across all pages, must be the next number in sequence, so a row dropped
    // or repeated at a page break shows up here; siguiente ends at 151.
    for (auto it = posicion.globalMatch(pages[n]); it.hasNext();)
      EXPECT_EQ(it.next().captured(1).toInt(), siguiente++) << "page " << n + 1;
  }
  EXPECT_EQ(siguiente, kFilas + 1);
  // simplified() joins the wrapped lines, so each word of five or more letters from the long
  // description is counted 15 times, once per ART-2 row.
  const QString todo = pages.join(' ').simplified();
  for (const QString& palabra : larga.split(' ')) {
    if (palabra.size() < 5) continue;  // short words also occur in other texts
    EXPECT_EQ(todo.count(palabra), kFilas / 10) << palabra.toStdString();
  }

  // For kFilas = 150, fin reads "Fila 150 de 150"; it is expected in the entry just before the
  // final "Cerrar".
  const QString fin = QString("Fila %1 de %1").arg(kFilas);
  const auto cuenta = std::count_if(ventana.begin(), ventana.end(),
                                    [](const QString& c) { return c.contains(" de 150"); });
  EXPECT_GE(cuenta, pages.size());  // a count per page at least
  ASSERT_GE(ventana.size(), 2u);
  EXPECT_TRUE(ventana[ventana.size() - 2].contains(fin)) << ventana[ventana.size() - 2];
  EXPECT_EQ(ventana.back(), "Cerrar");
}

// In the program the viewer's end is heard from the event loop: an opener that finds no viewer
// ends with a failure, and the operator is told where the report was written.
TEST(MakerViews, AViewerThatFailsLaterStillTellsWhereTheReportIs) {
  qttest::App();
  Deposito dep;
  dep.fx->Close();
  tf_test::HostPrueba host;
  ui::ScopedHost scope(host);
  // An OK answer is queued for the single message box that the viewer's failure is expected to
  // raise.
  host.QueueAnswer(ui::Mb::OK);
  dep.r.abrirDocumento = nullptr;
  // Without a recorder, the report starts the viewer; here that is the false command, which exits
  // with a failure status.
  dep.r.visor = "false";
  dep.Imprimir("00000042");
  const QString pdf = dep.home.path() + "/reportes/RP_AsignacionUbicacion.pdf";
  // The failure is reported later from the event loop, so the test waits up to 10 seconds for the
  // message box.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !host.MsgBoxes().empty(); }, 10000));
  ASSERT_EQ(host.MsgBoxes().size(), 1u);
  EXPECT_EQ(host.MsgBoxes()[0].prompt,
            "No se pudo abrir el visor de PDF. El reporte se guardó en: " + pdf);
}
