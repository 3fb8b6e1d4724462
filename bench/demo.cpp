// Time to build the demo databases, small and large, each into a fresh folder.

#include "demo/demo.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

namespace {

void BuildDemo(benchmark::State& state, dbschema::DemoSize size) {
  long long rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir home;
    state.ResumeTiming();
    dbschema::DemoReport report;
    QString error;
    if (!dbschema::CreateDemo(home.path(), {size, false}, &report, &error)) {
      state.SkipWithError(error.toStdString().c_str());
      break;
    }
    rows = report.positions + report.articles + report.equivalences + report.balances;
  }
  state.counters["rows"] = double(rows);
}

void BM_SmallDemo(benchmark::State& state) {
  BuildDemo(state, dbschema::DemoSize::Small);
}
void BM_LargeDemo(benchmark::State& state) {
  BuildDemo(state, dbschema::DemoSize::Large);
}

BENCHMARK(BM_SmallDemo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeDemo)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
