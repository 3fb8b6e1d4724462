// Big documents in the main window, drawn by the Qt binding (the offscreen platform unless
// QT_QPA_PLATFORM says otherwise), on the large demo:
// - "Ver Detalles" loading the stored document of a whole street moved at once (street AA of the
//   demo: 12,580 rows), and the report of the same document (its rows read, its pages drawn, the
//   PDF written), side by side on the same window; goal: the load within 2x the report;
// - the articles of a whole street listed on "Por Posicion" (street AB), per row.
// Each case times the code the window runs, then the window's pending events and one paint of
// it, which the operator waits for too. The summary gives min / median / max of the runs.
// The first case again on a PostgreSQL server (the one --pg_conninfo=<libpq string> or
// TF_PG_CONNINFO names, else a private one started for the run).
//
// The demo is built once per run in a temporary program folder (on the server: by
// dbschema::CreateServerDemo), and the document is written by the window's own whole-position
// transfer.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/inicio.h"
#include "bench/pg_server.h"
#include "data/db_dll.h"
#include "data/sesion.h"
#include "demo/demo.h"
#include "platform/ado/provider.h"
#include "platform/maker/globales.h"
#include "platform/maker/reporte.h"
#include "platform/qt/formwindow.h"
#include "platform/qt/maker_views.h"
#include "platform/qt/qthost.h"
#include "platform/runtime/app.h"
#include "platform/runtime/err.h"
#include "platform/runtime/locale.h"
#include "platform/ui/scripted_host.h"
#include "tests/transfer/ventana_prueba.h"
#include "transfer/frm_transferencias.h"
#include "transfer/reporte_asignacion.h"

namespace {

using Reloj = std::chrono::steady_clock;

const QString kDeposito = QStringLiteral("   1");
const QString kCalleDocumento = QStringLiteral("AA");  // 6,290 balances: 12,580 rows
const QString kDestino = QStringLiteral("AY10016");
const QString kCalleArticulos = QStringLiteral("AB");
constexpr double kMetaProporcion = 2.0;  // "Ver Detalles" load over the report

[[noreturn]] void Detener(const QString& texto) {
  std::fprintf(stderr, "carga: %s\n", qPrintable(texto));
  std::exit(2);
}

double Segundos(Reloj::duration d) {
  return std::chrono::duration<double>(d).count();
}

// The times of one case, in seconds, and the rows it showed.
struct Caso {
  std::vector<double> veces;
  long long filas = 0;
};
std::map<std::string, Caso>& Casos() {
  static std::map<std::string, Caso> m;
  return m;
}

double Mediana(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

void CerrarSesion() {
  gBaseDatos.Release();
  maker::LiberarGlobales();
}

// The demo's session on the program folder's server, or on the PostgreSQL server `servidor`
// ("host:port": the database and its login in lower case, the password as the suite spells it).
void AbrirSesion(const QString& servidor) {
  DB_Dll& b = *gBaseDatos;
  const QString base = QString::fromLatin1(dbschema::kDemoDatabase);
  b.gServidor = servidor;
  b.gDBName = b.gUsuario = b.gUserPassWord = base;
  if (servidor.contains(QLatin1Char(':'))) b.gDBName = b.gUsuario = dbschema::pg::ServerName(base);
  b.OpenServerADODB(false, 3, {}, false, true);
  if (!b.gOpenFlag) rt::Raise(3709);
}

std::unique_ptr<frmQUARNEL_TRANSFERENCIAS> AbrirVentana(const QString& servidor) {
  CerrarSesion();
  gUsuarioSesion = QString::fromLatin1(dbschema::kDemoOperator);
  auto v = std::make_unique<frmQUARNEL_TRANSFERENCIAS>();
  v->Arranque = [servidor] { AbrirSesion(servidor); };
  v->Show();
  if (!gBaseDatos->gOpenFlag) Detener(QStringLiteral("no session on the demo"));
  return v;
}

// The run's program folder with the large demo and the stored document of a whole street; then
// the main window on it, drawn by the Qt host, with the document's key in its header.
struct Banco {
  QTemporaryDir dir;
  rt::ThrowingTerminator terminador;
  QString servidor;  // the demo's server
  transfer::ClaveDocumento clave;
  long long filasDocumento = 0;
  std::unique_ptr<qtb::QtHost> qt;
  std::unique_ptr<frmQUARNEL_TRANSFERENCIAS> ventana;

  // On the program folder's files, or on the PostgreSQL server of the run.
  explicit Banco(bool enServidor) {
    if (!dir.isValid()) Detener(QStringLiteral("no temporary folder"));
    rt::App::SetPath(dir.path());
    ado::SetDataRoot(dir.path());
    rt::SetTerminator(&terminador);
    rt::Locale::SetCurrent(rt::Locale::Point());
    QString error;
    dbschema::DemoOptions opciones;
    opciones.size = dbschema::DemoSize::Large;
    if (enServidor) {
      bench_pg::Server& server = bench_pg::Server::Get();
      opciones.force = true;
      if (!dbschema::CreateServerDemo(server.Admin(), opciones, nullptr, &error)) Detener(error);
      server.Adopt(QString::fromLatin1(dbschema::kDemoDatabase));
      server.Adopt(QString::fromLatin1(dbschema::kDemoStatisticsDatabase));
      servidor = server.Address();
    } else {
      if (!dbschema::CreateDemo(dir.path(), opciones, nullptr, &error)) Detener(error);
      servidor = QString::fromLatin1(dbschema::kDemoServer);
    }
    EscribirDocumento();
    // From here on the window is drawn, as the operator sees it.
    qt = std::make_unique<qtb::QtHost>();
    ui::SetHost(qt.get());
    qtb::InstallMakerViews();
    ventana = AbrirVentana(servidor);
    maker::Reporte& r = maker::gReporte();
    r.RutaReportes(dir.path());
    r.abrirDocumento = [](const QString&) {};
    transfer::DefinirReporteAsignacion(r);
    // As the start-up makes it.
    const DB_Dll& b = *gBaseDatos;
    gCadenaODBC =
        QStringLiteral("DSN=%1; UID=%2; PWD=%3").arg(b.gDBName, b.gUsuario, b.gUserPassWord);
    qtb::FormWindow* w = qt->FindWindow(*ventana);
    if (!w) Detener(QStringLiteral("the window is not drawn"));
    w->activateWindow();
    QCoreApplication::processEvents();
  }

  ~Banco() {
    ventana.reset();
    CerrarSesion();
    ui::SetHost(nullptr);
    qt.reset();
  }

  // The whole street, moved at once through the window (not drawn: only its rows count here).
  void EscribirDocumento() {
    ui::ScriptedHost host;
    ui::SetHost(&host);
    auto v = AbrirVentana(servidor);
    v->Campo(QStringLiteral("IdDeposito")).SetText(kDeposito);
    v->Campo(QStringLiteral("IdMotivoStock")).SetText(QStringLiteral("1"));
    v->Campo(QStringLiteral("IdposicionOrigen")).SetText(kCalleDocumento);
    v->Campo(QStringLiteral("IdposicionDestino")).SetText(kDestino);
    v->cmdAceptarTree_Click();
    QStringList avisos;
    for (const auto& c : host.MsgBoxes()) avisos << c.prompt;
    if (VentanaPrueba::HayError(*v) || !VentanaPrueba::Documento(*v).Clave() || !avisos.isEmpty())
      Detener(QStringLiteral("the street was not moved: ") + avisos.join(QStringLiteral(" / ")));
    clave = *VentanaPrueba::Documento(*v).Clave();
    auto rs = gBaseDatos->gCnn->Execute(
        QStringLiteral("SELECT COUNT(*) FROM V_MV_STOCK_QUARNEL WHERE TC = 'TRP' AND SUCURSAL = "
                       "'%1' AND NUMERO = '%2' AND LETRA = '%3'")
            .arg(clave.Sucursal, clave.Numero, clave.Letra));
    filasDocumento = rs->Fields(0).Value().ToLong();
    v.reset();
    CerrarSesion();
    ui::SetHost(nullptr);
    std::fprintf(stderr, "carga: document %s-%s-%s of %lld rows\n", qPrintable(clave.Sucursal),
                 qPrintable(clave.Numero), qPrintable(clave.Letra), filasDocumento);
  }

  // The window's pending events, then one paint of the whole window.
  void Dibujar() {
    QCoreApplication::processEvents();
    if (qtb::FormWindow* w = qt->FindWindow(*ventana)) w->repaint();
  }

  // The header shows the stored document, as the operator typed its key.
  void MostrarDocumento() {
    frmQUARNEL_TRANSFERENCIAS& v = *ventana;
    v.Campo(QStringLiteral("SUCURSAL")).SetText(clave.Sucursal);
    v.Campo(QStringLiteral("NUMERO")).SetText(clave.Numero);
    v.Campo(QStringLiteral("LETRA")).SetText(clave.Letra);
    v.SSTab1->SetTabEnabled(2, true);
    v.SSTab1->SetCurrentTab(2);
    Dibujar();
  }
};

std::unique_ptr<Banco> banco;

Banco& ElBanco(bool enServidor = false) {
  if (banco && banco->servidor.contains(QLatin1Char(':')) != enServidor) banco.reset();
  if (!banco) banco = std::make_unique<Banco>(enServidor);
  return *banco;
}

template <typename F>
double Medir(F&& f) {
  const auto t0 = Reloj::now();
  f();
  return Segundos(Reloj::now() - t0);
}

void Anotar(benchmark::State& state, const char* clave, double s, long long filas) {
  Caso& c = Casos()[clave];
  c.veces.push_back(s);
  c.filas = filas;
  state.SetIterationTime(s);
}

// "Ver Detalles" of the stored document and its report take turns, so that the machine's load
// weighs on both alike.
void VerDetallesYReporte(benchmark::State& state, bool enServidor) {
  Banco& b = ElBanco(enServidor);
  const std::string sufijo = enServidor ? "/pg" : "";
  frmQUARNEL_TRANSFERENCIAS& v = *b.ventana;
  b.MostrarDocumento();
  long long vuelta = 0;
  for (auto _ : state) {
    if (vuelta++ % 2 == 0) {
      const double s = Medir([&] {
        v.CargarTransferencia();
        b.Dibujar();
      });
      if (v.GridDetalle->Rows() - 1 != b.filasDocumento) {
        state.SkipWithError("the detail does not show the document's rows");
        break;
      }
      Anotar(state, ("detalle" + sufijo).c_str(), s, v.GridDetalle->Rows() - 1);
    } else {
      QString palabra = QStringLiteral("REPORTE");
      const double s = Medir([&] {
        v.Barkon1_Click(palabra);
        b.Dibujar();
      });
      const auto& ultimo = maker::gReporte().UltimoReporte();
      const long long filas = ultimo ? (long long)ultimo->filas.size() : 0;
      if (filas != b.filasDocumento) {
        state.SkipWithError("the report does not hold the document's rows");
        break;
      }
      Anotar(state, ("reporte" + sufijo).c_str(), s, filas);
    }
  }
  state.counters["rows"] = double(b.filasDocumento);
}

void BM_VerDetallesYReporte(benchmark::State& state) {
  VerDetallesYReporte(state, false);
}
BENCHMARK(BM_VerDetallesYReporte)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// The articles of a whole street on "Por Posicion", as validating the origin box lists them.
void BM_ArticulosDeUnaCalle(benchmark::State& state) {
  Banco& b = ElBanco();
  frmQUARNEL_TRANSFERENCIAS& v = *b.ventana;
  v.Barkon1()->OperatorPress(QStringLiteral("NUEVO"));
  v.SSTab1->SetCurrentTab(1);
  b.Dibujar();
  for (auto _ : state) {
    v.Campo(QStringLiteral("IdposicionOrigen")).SetText(kCalleArticulos);
    const double s = Medir([&] {
      v.CargarArticulosPosicion();
      b.Dibujar();
    });
    const long long filas = v.GridArticulos->Rows() - 1;
    if (filas < 1000) {
      state.SkipWithError("the street lists no articles");
      break;
    }
    Anotar(state, "articulos", s, filas);
  }
  state.counters["rows"] = double(Casos()["articulos"].filas);
  state.counters["us_per_row"] =
      Mediana(Casos()["articulos"].veces) * 1e6 / double(std::max(1LL, Casos()["articulos"].filas));
}
BENCHMARK(BM_ArticulosDeUnaCalle)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_VerDetallesYReportePg(benchmark::State& state) {
  VerDetallesYReporte(state, true);
}
BENCHMARK(BM_VerDetallesYReportePg)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);

void Resumen() {
  auto& m = Casos();
  std::printf("\nSummary: seconds per run, min / median / max\n");
  auto linea = [&](const char* que, const std::string& clave) {
    if (!m.count(clave) || m[clave].veces.empty()) {
      std::printf("%-46s %s\n", que, "not run");
      return;
    }
    const auto& v = m[clave].veces;
    std::printf("%-46s %7.3f / %7.3f / %7.3f s  (%zu runs, %lld rows)\n", que,
                *std::min_element(v.begin(), v.end()), Mediana(v),
                *std::max_element(v.begin(), v.end()), v.size(), m[clave].filas);
  };
  linea("\"Ver Detalles\" load, drawn", "detalle");
  linea("report of the same document", "reporte");
  linea("\"Por Posicion\" articles of a street, drawn", "articulos");
  linea("\"Ver Detalles\" load, drawn, PostgreSQL", "detalle/pg");
  linea("report of the same document, PostgreSQL", "reporte/pg");
  auto proporcion = [&](const char* que, const std::string& sufijo) {
    const std::string d = "detalle" + sufijo, r = "reporte" + sufijo;
    if (!m.count(d) || !m.count(r) || m[r].veces.empty() || m[d].veces.empty()) return;
    const double x = Mediana(m[d].veces) / Mediana(m[r].veces);
    std::printf("%-46s %7.2f x  goal <= %g x: %s\n", que, x, kMetaProporcion,
                x <= kMetaProporcion ? "met" : "NOT MET");
  };
  proporcion("\"Ver Detalles\" / report (medians)", "");
  proporcion("the same on PostgreSQL", "/pg");
  if (m.count("articulos") && m["articulos"].filas > 0) {
    const auto& v = m["articulos"].veces;
    const double f = double(m["articulos"].filas);
    std::printf("%-46s %7.1f / %7.1f / %7.1f us\n", "\"Por Posicion\" articles, per row",
                *std::min_element(v.begin(), v.end()) * 1e6 / f, Mediana(v) * 1e6 / f,
                *std::max_element(v.begin(), v.end()) * 1e6 / f);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The offscreen platform says of every window it shows that it cannot raise it.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
    if (!m.startsWith(QLatin1String("This plugin does not support")))
      std::fprintf(stderr, "%s\n", qPrintable(m));
  });
  QApplication app(argc, argv);
  bench_pg::Server::TakeFlag(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench_pg::RunBenchmarks();
  Resumen();
  benchmark::Shutdown();
  // The window, the session and the host go before the application and the server.
  banco.reset();
  bench_pg::Shutdown();
  return 0;
}
