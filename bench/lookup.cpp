// The lookup dialogs on the large demo data: the list dialog loading a lookup of 20,000
// articles (columns, rows, first-column search), the families tree, and the automatic tree over
// every position code of the demo's layout.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "data/db_dll.h"
#include "demo/demo.h"
#include "lookup/lib_frmcons3.h"
#include "lookup/lib_frmcons3tree.h"
#include "platform/ado/connection.h"
#include "platform/ado/provider.h"
#include "platform/runtime/app.h"
#include "platform/ui/scripted_host.h"

namespace {

struct Demo {
  QTemporaryDir home;
  ui::ScriptedHost host;
  bool ok = false;

  Demo() {
    QString error;
    dbschema::DemoOptions opciones;
    opciones.size = dbschema::DemoSize::Large;
    if (!dbschema::CreateDemo(home.path(), opciones, nullptr, &error)) {
      std::fprintf(stderr, "demo: %s\n", qPrintable(error));
      return;
    }
    rt::App::SetPath(home.path());
    ado::SetDataRoot(home.path());
    ui::SetHost(&host);
    DB_Dll& db = *gBaseDatos;
    db.gServidor = QString::fromLatin1(dbschema::kDemoServer);
    db.gDBName = db.gUsuario = db.gUserPassWord = QString::fromLatin1(dbschema::kDemoDatabase);
    db.OpenServerADODB(false, 3, {}, false, true);
    ok = db.gOpenFlag;
  }
};

Demo& TheDemo() {
  static Demo d;
  return d;
}

void BM_ListaArticulos(benchmark::State& state) {
  if (!TheDemo().ok) return state.SkipWithError("no demo");
  long filas = 0;
  for (auto _ : state) {
    Lib_FrmCons3 d;
    d.sql = QStringLiteral(
        "SELECT TOP 20000 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS  with(nolock)  WHERE "
        "SUSPENDIDO = 0 ORDER BY DESCRIPCION");
    d.Load();
    d.CmbSearch(1).SetText(QStringLiteral("zzz"));  // a search that walks every row
    filas = d.ListView1.ListItems().Count();
    d.Unload();
  }
  state.counters["filas"] = double(filas);
}
BENCHMARK(BM_ListaArticulos)->Unit(benchmark::kMillisecond);

// The article list's ORDER BY alone, with the server's text comparison and with SQLite's
// binary one: the cost of the comparison itself (the reading of the rows is the same in both).
double gOrdenBinario = 0;
double gOrdenServidor = 0;
void Orden(benchmark::State& state, const char* collate, double& tiempo) {
  if (!TheDemo().ok) return state.SkipWithError("no demo");
  sqlite3* db = gBaseDatos->gCnn->Handle();
  const QByteArray sql =
      QByteArray("SELECT Descripcion FROM V_MA_ARTICULOS ORDER BY Descripcion") + collate;
  long filas = 0;
  const auto inicio = std::chrono::steady_clock::now();
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr);
    filas = 0;
    while (sqlite3_step(st) == SQLITE_ROW) ++filas;
    sqlite3_finalize(st);
  }
  tiempo = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count() /
           double(state.iterations());
  state.counters["filas"] = double(filas);
  if (gOrdenBinario > 0 && gOrdenServidor > 0)
    state.counters["servidor/binario"] = gOrdenServidor / gOrdenBinario;
}
void BM_OrdenArticulosBinario(benchmark::State& state) {
  Orden(state, " COLLATE BINARY", gOrdenBinario);
}
BENCHMARK(BM_OrdenArticulosBinario)->Unit(benchmark::kMillisecond);
void BM_OrdenArticulosServidor(benchmark::State& state) {
  Orden(state, "", gOrdenServidor);
}
BENCHMARK(BM_OrdenArticulosServidor)->Unit(benchmark::kMillisecond);

void Arbol(benchmark::State& state, const QString& sql) {
  if (!TheDemo().ok) return state.SkipWithError("no demo");
  long nodos = 0;
  for (auto _ : state) {
    Lib_FrmCons3Tree d;
    d.sql = sql;
    d.Load();
    nodos = d.TreeV.Nodes().Count();
    d.Unload();
  }
  state.counters["nodos"] = double(nodos);
}

void BM_ArbolFamilias(benchmark::State& state) {
  Arbol(state, QStringLiteral("SELECT IdFamilia, Descripcion FROM V_TA_FAMILIAS"));
}
BENCHMARK(BM_ArbolFamilias)->Unit(benchmark::kMillisecond);

void BM_ArbolPosiciones(benchmark::State& state) {
  Arbol(state, QStringLiteral("SELECT IdPosicion, Descripcion FROM MA_POSICIONES WHERE "
                              "IdDeposito = '   1' ORDER BY IdPosicion"));
}
BENCHMARK(BM_ArbolPosiciones)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
