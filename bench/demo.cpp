// Time to build the demo databases, small and large: each into a fresh program folder, and on the
// PostgreSQL server of the run (replacing the demo built there before).

#include "demo/demo.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "bench/pg_server.h"

namespace {

// Each iteration builds one demo and times only the build; on the server each build goes onto the
// same server, while a local build goes into that iteration's own temporary folder.
void BuildDemo(benchmark::State& state, dbschema::DemoSize size, bool onServer) {
  long long rows = 0;
  for (auto _ : state) {
    // The timer is paused around creating the temporary folder, so its setup does not count toward
    // the build time.
    state.PauseTiming();
    QTemporaryDir home;
    state.ResumeTiming();
    dbschema::DemoReport report;
    QString error;
    const bool ok = onServer ? dbschema::CreateServerDemo(bench_pg::Server::Get().Admin(),
                                                          {size, true}, &report, &error)
                             : dbschema::CreateDemo(home.path(), {size, false}, &report, &error);
    // On a failed build the error is reported and the loop stops, leaving `rows` at the last
    // successful build's count, or 0 if the first build fails.
    if (!ok) {
      state.SkipWithError(error.toStdString().c_str());
      break;
    }
    // This is overwritten on every iteration, so the counter reports the rows of one build, not a
    // sum over all iterations.
    rows = report.positions + report.articles + report.equivalences + report.balances;
  }
  // This runs once after all iterations, and only for the server runs.
  if (onServer)
    for (const char* db : {dbschema::kDemoDatabase, dbschema::kDemoStatisticsDatabase})
      bench_pg::Server::Get().Adopt(QString::fromLatin1(db));
  state.counters["rows"] = double(rows);
}

void BM_SmallDemo(benchmark::State& state) {
  BuildDemo(state, dbschema::DemoSize::Small, false);
}
void BM_LargeDemo(benchmark::State& state) {
  BuildDemo(state, dbschema::DemoSize::Large, false);
}
void BM_SmallServerDemo(benchmark::State& state) {
  BuildDemo(state, dbschema::DemoSize::Small, true);
}
void BM_LargeServerDemo(benchmark::State& state) {
  BuildDemo(state, dbschema::DemoSize::Large, true);
}

BENCHMARK(BM_SmallDemo)->Unit(benchmark::kMillisecond);
// The large and server builds run exactly three times; the small local build gets as many
// iterations as the benchmark library chooses.
BENCHMARK(BM_LargeDemo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SmallServerDemo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LargeServerDemo)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  bench_pg::Server::TakeFlag(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench_pg::RunBenchmarks();
  benchmark::Shutdown();
  bench_pg::Shutdown();
  return 0;
}
