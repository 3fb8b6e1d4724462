// Updatable recordsets on a database file: what reading each row's key costs, and one edit.
// - Open: a 100,000-row SELECT of one table opened read-only and opened updatable (lock type 3,
//   which reads each row's key as well), in turn in each iteration; the counter "updatable/read"
//   is the median of the per-iteration ratios.
// - Edit: a one-row updatable recordset opened, one field assigned and Update called, as the
//   program writes a setting.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "bench/medidas.h"
#include "platform/ado/connection.h"
#include "platform/ado/provider.h"

namespace {

using bench::Median;

struct Db {
  QTemporaryDir dir;
  std::shared_ptr<ado::Connection> cnn = std::make_shared<ado::Connection>();

  Db() {
    ado::SetDataRoot(dir.path());
    const QString path = ado::DatabaseFilePath("SRV", "Edicion");
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE t (id INTEGER PRIMARY KEY, code VARCHAR(25), qty NUMERIC(18,4), "
                 "name NVARCHAR(40), flag BIT);"
                 "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999) "
                 "INSERT INTO t SELECT i, 'ART' || i, i * 0.25, 'Articulo numero ' || i, i % 2 "
                 "FROM n;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    cnn->Open("PROVIDER=SQLOLEDB;Server=SRV;Database=Edicion;");
  }
};

Db& TheDb() {
  static Db db;
  return db;
}

double Seconds(const std::function<void()>& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Open(benchmark::State& state) {
  Db& db = TheDb();
  std::vector<double> ratios;
  for (auto _ : state) {
    auto open = [&](int lockType) {
      ado::Recordset rs;
      rs.Open("SELECT * FROM t", db.cnn, ado::adOpenDynamic, lockType);
      benchmark::DoNotOptimize(rs.RecordCount());
    };
    const double read = Seconds([&] { open(ado::adLockReadOnly); });
    const double updatable = Seconds([&] { open(ado::adLockOptimistic); });
    ratios.push_back(updatable / read);
    state.SetIterationTime(updatable);
  }
  state.counters["updatable/read"] = Median(ratios);
}

void Edit(benchmark::State& state) {
  Db& db = TheDb();
  long n = 0;
  for (auto _ : state) {
    ado::Recordset rs;
    rs.Open("SELECT * FROM t WHERE id = 500", db.cnn, ado::adOpenDynamic, ado::adLockOptimistic);
    rs.Fields("name").Value(QStringLiteral("Editado %1").arg(++n));
    rs.Update();
  }
}

}  // namespace

BENCHMARK(Open)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Edit)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
