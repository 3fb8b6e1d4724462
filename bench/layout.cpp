// The position proposal on the large demo data: search, grid load with conversions and the
// greedy distribution, for warehouses whose article gets 1,000, 5,000 and 20,000 candidate
// positions (free positions copied from the demo's layout, with their balances).

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "app/configuracion.h"
#include "data/db_dll.h"
#include "demo/demo.h"
#include "layout/frmposicionentradas.h"
#include "layout/stock.h"
#include "platform/ado/connection.h"
#include "platform/ado/provider.h"
#include "platform/ado/recordset.h"
#include "platform/runtime/app.h"
#include "platform/ui/scripted_host.h"

namespace {

// Sets up a large demo database once and times the position proposal dialog against it. Demo
// builds the database in a temporary directory, points the application, data root and UI host at
// it, opens the connection and picks the first article measured in 'UN'. It then fills three extra
// warehouses with copies of existing positions and their balances. BM_Propuesta takes one of these
// warehouses per size, runs the dialog with automatic proposal and reports the grid rows and the
// unit queries of the last run.
struct Demo {
  QTemporaryDir home;
  ui::ScriptedHost host;
  QString articulo;
  bool ok = false;

  Demo() {
    QString error;
    // If the demo cannot be made, ok stays false and every size of BM_Propuesta skips with an
    // error.
    if (!dbschema::CreateDemo(home.path(), dbschema::DemoSize::Large, &error)) {
      std::fprintf(stderr, "demo: %s\n", qPrintable(error));
      return;
    }
    rt::App::SetPath(home.path());
    ado::SetDataRoot(home.path());
    ui::SetHost(&host);
    gUnidadMedidaKG = QStringLiteral("KG");
    DB_Dll& db = *gBaseDatos;
    db.gServidor = QString::fromLatin1(dbschema::kDemoServer);
    db.gDBName = db.gUsuario = db.gUserPassWord = QString::fromLatin1(dbschema::kDemoDatabase);
    db.OpenServerADODB(false, 3, {}, false, true);
    // A failed open also leaves ok false.
    if (!db.gOpenFlag) return;
    ado::Connection& cnn = *db.gCnn;
    auto rs = cnn.Execute(QStringLiteral(
        "SELECT IdArticulo FROM V_MA_ARTICULOS WHERE IdUnidad = 'UN' ORDER BY IdArticulo"));
    articulo = rs->Fields(0L).Value().Text().trimmed();
    // One warehouse per size: free copies of the demo's positions and their balances.
    for (int n : {1000, 5000, 20000}) {
      const QString dep = QStringLiteral("'%1'").arg(Deposito(n));
      // Each copied position gets the id IdPosicion || IdDeposito, so equal position ids from
      // different source warehouses stay distinct in the target. The ORDER BY with LIMIT takes the
      // first n positions with TITULO = 0.
      cnn.Execute(
          QStringLiteral(
              "INSERT INTO MA_POSICIONES (IdDeposito, IdPosicion, Descripcion, ORDENINGRESO,"
              " IdUnidad, HABILITADO, CAPACIDAD, TITULO) SELECT %1, IdPosicion || "
              "IdDeposito, Descripcion, ORDENINGRESO, IdUnidad, HABILITADO, CAPACIDAD, 0 "
              "FROM MA_POSICIONES WHERE TITULO = 0 ORDER BY IdDeposito, IdPosicion "
              "LIMIT %2")
              .arg(dep)
              .arg(n));
      // The join on the same concatenated id copies only the balances of positions the previous
      // insert created.
      cnn.Execute(
          QStringLiteral("INSERT INTO ac_saldoslayout (IdDeposito, IdPosicion, IdArticulo, "
                         "saldoPOSICION) SELECT %1, s.IdPosicion || s.IdDeposito, s.IdArticulo, "
                         "s.saldoPOSICION FROM ac_saldoslayout s JOIN MA_POSICIONES p ON "
                         "p.IdDeposito = %1 AND p.IdPosicion = s.IdPosicion || s.IdDeposito")
              .arg(dep));
    }
    ok = true;
  }
  // 1000 maps to "  91", 5000 to "  92", and any other size to "  93".
  static QString Deposito(int n) {
    return n == 1000   ? QStringLiteral("  91")
           : n == 5000 ? QStringLiteral("  92")
                       : QStringLiteral("  93");
  }
};

Demo& TheDemo() {
  // A static local, so the demo is built on the first call only and shared by all three sizes.
  static Demo d;
  return d;
}

void BM_Propuesta(benchmark::State& state) {
  Demo& demo = TheDemo();
  if (!demo.ok) {
    state.SkipWithError("no demo database");
    return;
  }
  const int n = int(state.range(0));
  long filas = 0;
  long consultas = 0;
  for (auto _ : state) {
    const long antes = CacheEquivalencias::Consultas();
    frmPosicionEntradas dlg;
    dlg.eIdDeposito = Demo::Deposito(n).trimmed();
    dlg.eIdArticulo = demo.articulo;
    dlg.eUnidadArticulo = QStringLiteral("UN");
    dlg.eCantidadPedida = 1e9;  // more than fits: every usable row is visited
    dlg.eProposicionAutomatica = true;
    dlg.exec();
    filas = dlg.MSFlexGrid1.Rows() - 2;
    // The difference of the counter before and after counts only this run's queries. The counters
    // keep the last iteration's value.
    consultas = CacheEquivalencias::Consultas() - antes;
  }
  state.counters["rows"] = double(filas);
  state.counters["unit_queries"] = double(consultas);
  // Together with Complexity(oN), this fits the time as linear in the number of candidate
  // positions.
  state.SetComplexityN(n);
}

BENCHMARK(BM_Propuesta)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
