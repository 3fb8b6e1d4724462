// The ADO layer beside raw SQLite doing the same work in the same run: reading a 100,000-row
// snapshot, and a 10,000-statement batch in one transaction. Prints both times and the ratio.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "platform/ado/connection.h"
#include "platform/ado/provider.h"

namespace {

constexpr int kRows = 100000;
constexpr int kStatements = 10000;

struct BenchDb {
  QTemporaryDir dir;
  QString path;
  std::shared_ptr<ado::Connection> cnn;
  sqlite3* raw = nullptr;

  BenchDb() {
    ado::SetDataRoot(dir.path());
    path = ado::DatabaseFilePath("SRV", "Bench");
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE t (id INTEGER PRIMARY KEY, code VARCHAR(25), qty NUMERIC(18,4),"
                 " name NVARCHAR(40), flag BIT);"
                 "CREATE TABLE b (id INTEGER, code VARCHAR(25), qty NUMERIC(18,4));"
                 "BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?, ?, ?, ?)", -1, &st, nullptr);
    for (int i = 0; i < kRows; ++i) {
      const std::string code = "ART" + std::to_string(i);
      const std::string name = "Articulo numero " + std::to_string(i);
      sqlite3_bind_int(st, 1, i);
      sqlite3_bind_text(st, 2, code.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(st, 3, i * 0.25);
      sqlite3_bind_text(st, 4, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(st, 5, i % 2);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    cnn = std::make_shared<ado::Connection>();
    cnn->Open("PROVIDER=SQLOLEDB;Server=SRV;Database =Bench;UId=sa;Pwd=x;");
    sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  }
  ~BenchDb() { sqlite3_close(raw); }
};

BenchDb& Db() {
  static BenchDb db;
  return db;
}

void AdoSnapshot(benchmark::State& state) {
  auto& db = Db();
  for (auto _ : state) {
    ado::Recordset rs;
    rs.Open("SELECT * FROM t", db.cnn, ado::adOpenForwardOnly, ado::adLockReadOnly);
    benchmark::DoNotOptimize(rs.RecordCount());
    rs.Close();
  }
}

void RawSnapshot(benchmark::State& state) {
  auto& db = Db();
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db.raw, "SELECT * FROM t", -1, &st, nullptr);
    long rows = 0;
    size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_int64(st, 0));
      bytes += size_t(sqlite3_column_bytes(st, 1));
      benchmark::DoNotOptimize(sqlite3_column_double(st, 2));
      bytes += size_t(sqlite3_column_bytes(st, 3));
      benchmark::DoNotOptimize(sqlite3_column_int(st, 4));
      ++rows;
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(rows);
    benchmark::DoNotOptimize(bytes);
  }
}

QString Batch() {
  QString text = QStringLiteral("BEGIN TRANSACTION \r\r\r");
  for (int i = 0; i < kStatements; ++i)
    text += QStringLiteral("INSERT INTO b (id, code, qty) VALUES (%1, 'ART%1', %1.5)\r").arg(i);
  return text;
}

void AdoBatch(benchmark::State& state) {
  auto& db = Db();
  const QString batch = Batch();
  for (auto _ : state) {
    db.cnn->Execute(batch);
    db.cnn->Execute("COMMIT TRANSACTION");
    state.PauseTiming();
    db.cnn->Execute("DELETE FROM b");
    state.ResumeTiming();
  }
}

void RawBatch(benchmark::State& state) {
  auto& db = Db();
  for (auto _ : state) {
    sqlite3_exec(db.raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db.raw, "INSERT INTO b (id, code, qty) VALUES (?, ?, ?)", -1, &st, nullptr);
    for (int i = 0; i < kStatements; ++i) {
      const std::string code = "ART" + std::to_string(i);
      sqlite3_bind_int(st, 1, i);
      sqlite3_bind_text(st, 2, code.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(st, 3, i + 0.5);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db.raw, "COMMIT", nullptr, nullptr, nullptr);
    state.PauseTiming();
    sqlite3_exec(db.raw, "DELETE FROM b", nullptr, nullptr, nullptr);
    state.ResumeTiming();
  }
}

BENCHMARK(AdoSnapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(RawSnapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(AdoBatch)->Unit(benchmark::kMillisecond);
BENCHMARK(RawBatch)->Unit(benchmark::kMillisecond);

// Prints the usual table, then each ADO time over its raw SQLite counterpart.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  void PrintRatios() const {
    for (const char* what : {"Snapshot", "Batch"}) {
      const auto ours = times_.find(std::string("Ado") + what);
      const auto raw = times_.find(std::string("Raw") + what);
      if (ours == times_.end() || raw == times_.end() || raw->second <= 0) continue;
      std::printf("%-9s ADO %.2f ms / raw SQLite %.2f ms = %.2f\n", what, ours->second, raw->second,
                  ours->second / raw->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
