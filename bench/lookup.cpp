// The lookup dialogs on the large demo data: the list dialog loading a lookup of 20,000
// articles (columns, rows, first-column search), the families tree, and the automatic tree over
// every position code of the demo's layout.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/medidas.h"
#include "data/db_dll.h"
#include "demo/demo.h"
#include "lookup/lib_frmcons3.h"
#include "lookup/lib_frmcons3tree.h"
#include "platform/ado/connection.h"
#include "platform/ado/provider.h"
#include "platform/ado/translator.h"
#include "platform/runtime/app.h"
#include "platform/ui/scripted_host.h"

namespace {

struct Demo {
  QTemporaryDir home;
  ui::ScriptedHost host;
  bool ok = false;
  // The demo file on a handle of the benchmark's own, for the statements timed on SQLite alone.
  sqlite3* db = nullptr;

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
    const auto path = ado::FindDatabaseFile(db.gServidor, db.gDBName);
    ok = ok && path &&
         sqlite3_open_v2(path->toUtf8().constData(), &this->db, SQLITE_OPEN_READWRITE, nullptr) ==
             SQLITE_OK;
    if (ok) ado::RegisterSqlServerFunctions(this->db);
  }
  ~Demo() { sqlite3_close(db); }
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
  sqlite3* db = TheDemo().db;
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

// The same ORDER BY side by side in one run, each iteration timing the five sorts in turn so that
// the machine's load weighs on all alike: 100,000 descriptions made from the articles' (Spanish
// text), and the same with one description in five holding a character beyond Latin-1
// pasted into it (an en dash, a typographic quote, a euro sign, a micro sign), each under the
// server's comparison and under BINARY; and the Spanish text under a collation function that
// compares bytes (the floor). The counters are the medians of the per-iteration ratios.
const char* const kCaracteres[] = {"\xE2\x80\x93", "\xE2\x80\x9C", "\xE2\x82\xAC", "\xC2\xB5"};

// Bytes compared as BINARY compares them, through a collation function: what SQLite's sorter
// costs more for any collation of its own, the floor of the server's comparison's ratio.
int CompararBytes(void*, int n1, const void* a, int n2, const void* b) {
  const int r = std::memcmp(a, b, size_t(n1 < n2 ? n1 : n2));
  return r != 0 ? r : n1 - n2;
}

bool TablasDeOrden(sqlite3* db) {
  static bool hechas = false;
  if (hechas) return true;
  std::string sql =
      "DROP TABLE IF EXISTS orden_es; DROP TABLE IF EXISTS orden_mixto;"
      "CREATE TABLE orden_es (Descripcion VARCHAR(100) COLLATE SQLSERVER);"
      "CREATE TABLE orden_mixto (Descripcion VARCHAR(100) COLLATE SQLSERVER);"
      // 100,000 rows: each description as the demo holds it, in upper and in lower case
      // (ASCII letters), with trailing blanks, and followed by the article's code.
      "INSERT INTO orden_es SELECT Descripcion FROM V_MA_ARTICULOS UNION ALL SELECT "
      "upper(Descripcion) FROM V_MA_ARTICULOS UNION ALL SELECT lower(Descripcion) FROM "
      "V_MA_ARTICULOS UNION ALL SELECT Descripcion || '   ' FROM V_MA_ARTICULOS UNION ALL SELECT "
      "Descripcion || ' ' || IdArticulo FROM V_MA_ARTICULOS;"
      "INSERT INTO orden_mixto SELECT CASE WHEN rowid % 5 <> 0 THEN Descripcion";
  // After the first word: "TORNILLO – HEXAGONAL M8".
  for (int k = 0; k < 4; ++k) {
    const std::string c = kCaracteres[k];
    sql += " WHEN rowid / 5 % 4 = " + std::to_string(k) +
           " THEN CASE WHEN instr(Descripcion, ' ') = 0 THEN Descripcion || ' " + c +
           "' ELSE substr(Descripcion, 1, instr(Descripcion, ' ')) || '" + c +
           " ' || substr(Descripcion, instr(Descripcion, ' ') + 1) END";
  }
  sql += " END FROM orden_es;";
  hechas = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_create_collation(db, "BYTES", SQLITE_UTF8, nullptr, CompararBytes) == SQLITE_OK;
  return hechas;
}

double Ordenar(sqlite3* db, const char* sql, long& filas) {
  const auto inicio = std::chrono::steady_clock::now();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  filas = 0;
  while (sqlite3_step(st) == SQLITE_ROW) ++filas;
  sqlite3_finalize(st);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

void BM_OrdenColacion(benchmark::State& state) {
  if (!TheDemo().ok) return state.SkipWithError("no demo");
  sqlite3* db = TheDemo().db;
  if (!TablasDeOrden(db)) return state.SkipWithError(sqlite3_errmsg(db));
  std::vector<double> espanol, mixto, piso;
  long filas = 0, filasMixto = 0;
  // The Spanish text under BINARY, the server's comparison and the bytes' one, the one that goes
  // first moving on by one each iteration, so that each is first, second and last as often as the
  // others (the floor too: it is measured as the server's comparison is); then the mixed text
  // under BINARY and the server's comparison in turns.
  const char* const kEspanol[] = {
      "SELECT Descripcion FROM orden_es ORDER BY Descripcion COLLATE BINARY",
      "SELECT Descripcion FROM orden_es ORDER BY Descripcion",
      "SELECT Descripcion FROM orden_es ORDER BY Descripcion COLLATE BYTES"};
  int primero = 0;
  bool servidorPrimero = false;
  for (auto _ : state) {
    double es[3] = {};
    for (int k = 0; k < 3; ++k) {
      const int lado = (primero + k) % 3;
      es[lado] = Ordenar(db, kEspanol[lado], filas);
    }
    primero = (primero + 1) % 3;
    double mixtoBinario = 0, mixtoServidor = 0;
    bench::InTurns(
        servidorPrimero,
        [&] {
          mixtoServidor =
              Ordenar(db, "SELECT Descripcion FROM orden_mixto ORDER BY Descripcion", filasMixto);
        },
        [&] {
          mixtoBinario =
              Ordenar(db, "SELECT Descripcion FROM orden_mixto ORDER BY Descripcion COLLATE BINARY",
                      filasMixto);
        });
    espanol.push_back(es[1] / es[0]);
    piso.push_back(es[2] / es[0]);
    mixto.push_back(mixtoServidor / mixtoBinario);
    state.SetIterationTime(es[1] + mixtoServidor);
  }
  state.counters["filas"] = double(filas);
  state.counters["ratio_espanol"] = bench::Median(espanol);
  state.counters["ratio_piso_bytes"] = bench::Median(piso);
  state.counters["ratio_fuera_latin1"] = bench::Median(mixto);
}
BENCHMARK(BM_OrdenColacion)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
