// The transfer document's report RP_AsignacionUbicacion, printed as the toolbar's REPORTE prints
// it (rows read, pages drawn, the PDF written, the status window shown), for a document of 1,000
// rows and one of 12,000. Each iteration's wall clock and this thread's CPU are taken; the
// summary at the end gives the medians, the time per row of both documents and their ratio.
// Goals: 12,000 rows in at most 5 s, and a time per row that does not grow with the rows.
//
// The documents are built once per run in a temporary program folder: 700 articles (one in 37
// with a description long enough to take three lines), each moved out of one position and into
// another, as a whole-position transfer writes them.

#include "platform/maker/reporte.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

#include "db/fixture.h"
#include "platform/ado/provider.h"
#include "platform/maker/globales.h"
#include "platform/qt/maker_views.h"
#include "platform/runtime/app.h"
#include "platform/ui/scripted_host.h"
#include "transfer/reporte_asignacion.h"

namespace {

constexpr int kChico = 1000;
constexpr int kGrande = 12000;
constexpr double kMetaGrande = 5.0;      // seconds for the large document
constexpr double kMetaProporcion = 1.3;  // time per row, large over small

// Zero-pads the row count to eight digits, and that count serves as the document's NUMERO, so each
// document's rows are picked by their size: 12000 gives "00012000".
QString Numero(int filas) {
  return QString::number(filas).rightJustified(8, QLatin1Char('0'));
}

// Gives five-digit codes, for example 42 gives "ART-00042".
QString Articulo(int a) {
  return QStringLiteral("ART-%1").arg(a, 5, 10, QLatin1Char('0'));
}

// Built once through LaCarpeta's static. ok stays false when the fixture fails or any statement
// fails, and then every case is skipped.
struct Carpeta {
  QTemporaryDir dir;
  ui::ScriptedHost host;
  bool ok = false;

  Carpeta() {
    rt::App::SetPath(dir.path());
    ado::SetDataRoot(dir.path());
    ui::SetHost(&host);
    dbschema::Fixture fx(dir.path(), QStringLiteral("SRV"), QStringLiteral("EMP"));
    if (!fx.ok()) {
      std::fprintf(stderr, "reporte: %s\n", qPrintable(fx.error()));
      return;
    }
    // A description joins cosas[a % 10], clases[(a / 10) % 8] and medidas[(a / 80) % 8]. For
    // example, a = 123 gives "Bulón PVC 1/2 x 2".
    const char* cosas[] = {"Tornillo", "Tuerca", "Arandela", "Bulón", "Perno",
                           "Caño",     "Codo",   "Válvula",  "Llave", "Cable"};
    const char* clases[] = {"hexagonal", "galvanizado", "de acero inoxidable",
                            "zincado",   "PVC",         "bronce",
                            "unipolar",  "esférica"};
    const char* medidas[] = {"3/8",   "1/2 x 2", "M8",     "M10 x 40",
                             "25 mm", "2,5 mm²", "110 mm", "3/4\""};
    constexpr int kArticulos = 700;
    // All inserts run in one transaction, and ok cuts every loop short at the first failure.
    // COMMIT is sent only if all of them succeeded.
    ok = fx.Exec(QStringLiteral("BEGIN"));
    for (int a = 0; ok && a < kArticulos; ++a) {
      QString d = QString::fromUtf8(cosas[a % 10]) + QLatin1Char(' ') +
                  QString::fromUtf8(clases[(a / 10) % 8]) + QLatin1Char(' ') +
                  QString::fromUtf8(medidas[(a / 80) % 8]);
      // Picks 19 of the 700 articles (0, 37, …, 666) for the long text.
      if (a % 37 == 0)
        d += QStringLiteral(" para instalaciones industriales de alta presión con certificación");
      ok = fx.Insert(QStringLiteral("V_MA_ARTICULOS"), {{QStringLiteral("IdArticulo"), Articulo(a)},
                                                        {QStringLiteral("Descripcion"), d}});
    }
    // Both documents go into the same table and are told apart only by NUMERO.
    for (int filas : {kChico, kGrande}) {
      for (int i = 0; ok && i < filas; ++i) {
        // Rows come in pairs that share i / 2, so a pair has the same article, quantity and
        // destination. The even row takes the quantity out of A-01-01, and the odd row puts it
        // into destino. For example, i = 5 is pair 2: ART-00002, +3.75, into B-03-01. The articles
        // repeat every 1,400 rows.
        const int a = (i / 2) % kArticulos;
        const double cantidad = ((i / 2) % 17 + 1) * 1.25;
        const QString destino = QStringLiteral("B-%1-%2")
                                    .arg((i / 2) % 40 + 1, 2, 10, QLatin1Char('0'))
                                    .arg((i / 80) % 60 + 1, 2, 10, QLatin1Char('0'));
        ok = fx.Insert(
            QStringLiteral("V_MV_STOCK_QUARNEL"),
            {{QStringLiteral("FECHA"), QStringLiteral("2026-03-01")},
             {QStringLiteral("TC"), QStringLiteral("TRP")},
             {QStringLiteral("SUCURSAL"), QStringLiteral("0001")},
             {QStringLiteral("NUMERO"), Numero(filas)},
             {QStringLiteral("LETRA"), QStringLiteral("X")},
             {QStringLiteral("IDARTICULO"), Articulo(a)},
             {QStringLiteral("IDUNIDADBASE"), a % 3 ? QStringLiteral("UN") : QStringLiteral("KG")},
             {QStringLiteral("CANTIDAD"), i % 2 ? cantidad : -cantidad},
             {QStringLiteral("NROLOTE"),
              a % 4 ? QStringLiteral("L%1").arg(a * 7 % 1000, 4, 10, QLatin1Char('0')) : QString()},
             {QStringLiteral("IDDEPOSITO"), QStringLiteral("0001")},
             {QStringLiteral("IDPOSICION"), i % 2 ? destino : QStringLiteral("A-01-01")}});
      }
    }
    ok = ok && fx.Exec(QStringLiteral("COMMIT"));
    if (!ok) std::fprintf(stderr, "reporte: %s\n", qPrintable(fx.error()));
    fx.Close();
    // abrirDocumento does nothing, so the PDF is written but not opened, and the iteration ends
    // when the print returns.
    qtb::InstallMakerViews();
    maker::Reporte& r = maker::gReporte();
    r.RutaReportes(dir.path());
    r.abrirDocumento = [](const QString&) {};
    transfer::DefinirReporteAsignacion(r);
  }
};

Carpeta& LaCarpeta() {
  static Carpeta c;
  return c;
}

// Counts the CPU of the calling thread only, in seconds, so work done on other threads is left
// out.
double CpuDelHilo() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Tiempos {
  std::vector<double> pared, cpu;
};
// Keyed by row count. BM_Reporte adds one sample per iteration, and Resumen reads them after the
// run.
std::map<int, Tiempos> tiempos;

// For an even count this takes the upper of the two middle samples, so {1, 2, 3, 4} gives 3. It
// returns 0 when there are no samples.
double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void BM_Reporte(benchmark::State& state) {
  Carpeta& c = LaCarpeta();
  if (!c.ok) {
    state.SkipWithError("no database");
    return;
  }
  const int filas = int(state.range(0));
  // The filter names the document by TC, sucursal, numero and letra, and keeps only rows with a
  // position.
  const QString seleccion =
      QStringLiteral(
          "{V_MV_Stock_QUARNEL.TC} ='TRP' and {V_MV_Stock_QUARNEL.sucursal} ='0001' and "
          "{V_MV_Stock_QUARNEL.numero} ='%1' and {V_MV_Stock_QUARNEL.letra} ='X' and  not "
          "isnull({V_MV_Stock_QUARNEL.idposicion}) ")
          .arg(Numero(filas));
  // The entry is made on first use and samples accumulate in it.
  Tiempos& t = tiempos[filas];
  for (auto _ : state) {
    const auto desde = std::chrono::steady_clock::now();
    const double cpu = CpuDelHilo();
    maker::gReporte().Imprimir(
        QStringLiteral("RP_AsignacionUbicacion"), {QString(), QString()}, seleccion,
        QStringLiteral("DSN=EMP; UID=EMP; PWD=EMP"),
        QStringLiteral("NombreEmpresa = 'Distribuidora del Plata S.A.'"),
        QStringLiteral("Direccion = 'Av. Belgrano 1450 2'"),
        QStringLiteral("Localidad = 'Rosario'"),
        QStringLiteral("TITULO = 'Transferencia entre posiciones 0001%1X'").arg(Numero(filas)));
    t.cpu.push_back(CpuDelHilo() - cpu);
    t.pared.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - desde).count());
    // Wall clock is the time the benchmark library reports.
    state.SetIterationTime(t.pared.back());
  }
  const auto& ultimo = maker::gReporte().UltimoReporte();
  // Counts the rows the last report read. It is 0 when no report was kept.
  state.counters["rows"] = ultimo ? double(ultimo->filas.size()) : 0;
  // The median in seconds × 1e6 / rows gives milliseconds per 1,000 rows. For example, 2.4 s over
  // 12,000 rows gives 200.
  state.counters["ms_per_1000_rows"] = Mediana(t.pared) * 1e6 / filas;
}

BENCHMARK(BM_Reporte)->Arg(kChico)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reporte)->Arg(kGrande)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// Prints nothing unless both sizes ran, as when a filter left one out.
void Resumen() {
  if (!tiempos.count(kChico) || !tiempos.count(kGrande)) return;
  std::printf("\nSummary: median per print, wall clock and this thread's CPU\n");
  std::printf("%-22s %10s %10s %16s\n", "document", "wall s", "CPU s", "wall us per row");
  for (int filas : {kChico, kGrande}) {
    const Tiempos& t = tiempos[filas];
    std::printf("%6d rows %11s %10.3f %10.3f %16.1f\n", filas, "", Mediana(t.pared), Mediana(t.cpu),
                Mediana(t.pared) * 1e6 / filas);
  }
  const double grande = Mediana(tiempos[kGrande].pared);
  // Divides the time per row of the large document by that of the small one. For example, (4.8 /
  // 12000) / (0.35 / 1000) ≈ 1.14, which meets 1.3.
  const double proporcion = (grande / kGrande) / (Mediana(tiempos[kChico].pared) / kChico);
  const double proporcionCpu =
      (Mediana(tiempos[kGrande].cpu) / kGrande) / (Mediana(tiempos[kChico].cpu) / kChico);
  std::printf("%-22s %10.3f s  goal <= %g s: %s\n", "12,000 rows", grande, kMetaGrande,
              grande <= kMetaGrande ? "met" : "NOT MET");
  std::printf("%-22s %10.2f x  (CPU %.2f x) goal <= %g: %s\n", "per row, large/small", proporcion,
              proporcionCpu, kMetaProporcion, proporcion <= kMetaProporcion ? "met" : "NOT MET");
}

}  // namespace

int main(int argc, char** argv) {
  // Picks the offscreen platform unless one is already set, so the QApplication can start without
  // a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Runs after the library's own report, so the summary is printed last.
  Resumen();
  return 0;
}
