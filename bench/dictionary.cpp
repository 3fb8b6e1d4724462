// Removing keys from a Dictionary, and from a Collection with a key on every item, against
// std::unordered_map on the same keys.
// - Each side holds the same N text keys (Variant items) and has every key removed one by one,
//   in a shuffled order and front to back (emptying the container by its first key); each
//   removal phase is timed on its own, the two sides in turns within one iteration (which goes
//   first alternates), so that the machine's load weighs on both alike. Building them is not
//   timed.
// The summary at the end puts the ratio per removal (ours / std::unordered_map) against its goal.

#include "platform/runtime/dictionary.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bench/medidas.h"
#include "platform/runtime/collection.h"

namespace {

using bench::Median;

using Clock = std::chrono::steady_clock;

enum Order { kShuffled = 0, kFrontFirst = 1 };

// N keys as a program makes them ("ART-000123-A"), in insertion order, and the order in which
// they are removed.
struct Keys {
  std::vector<QString> keys;
  std::vector<size_t> removal;
};

const Keys& KeysOf(long n, int order) {
  static std::map<std::pair<long, int>, Keys> made;
  auto it = made.find({n, order});
  if (it == made.end()) {
    Keys k;
    for (long i = 0; i < n; ++i)
      k.keys.push_back(QStringLiteral("ART-%1-%2").arg(i, 6, 10, QLatin1Char('0')).arg(i % 7));
    for (size_t i = 0; i < size_t(n); ++i) k.removal.push_back(i);
    if (order == kShuffled) std::shuffle(k.removal.begin(), k.removal.end(), std::mt19937(28));
    it = made.emplace(std::make_pair(n, order), std::move(k)).first;
  }
  return it->second;
}

// Seconds per removal, per case.
struct Figures {
  std::vector<double> ours, map;
};

// Per container, key count and order.
using Case = std::tuple<std::string, long, int>;

std::map<Case, Figures>& Measured() {
  static std::map<Case, Figures> m;
  return m;
}

// How each container is filled.
void Fill(rt::Dictionary& d, const QString& key, int32_t item) {
  d.Add(key, item);
}
void Fill(rt::Collection& c, const QString& key, int32_t item) {
  c.Add(item, key);
}

template <typename Ours>
void BM_RemoveEveryKey(benchmark::State& state, const char* name) {
  const long n = long(state.range(0));
  const int order = int(state.range(1));
  const Keys& k = KeysOf(n, order);
  Figures& f = Measured()[{name, n, order}];
  bool oursFirst = true;
  for (auto _ : state) {
    auto container = Ours::New();
    std::unordered_map<QString, rt::Variant> map;
    for (size_t i = 0; i < k.keys.size(); ++i) {
      Fill(*container, k.keys[i], int32_t(i));
      map.emplace(k.keys[i], int32_t(i));
    }
    double ours = 0, library = 0;
    const auto removeOurs = [&] {
      const auto start = Clock::now();
      for (size_t i : k.removal) container->Remove(k.keys[i]);
      ours = std::chrono::duration<double>(Clock::now() - start).count();
    };
    const auto removeMap = [&] {
      const auto start = Clock::now();
      for (size_t i : k.removal) map.erase(k.keys[i]);
      library = std::chrono::duration<double>(Clock::now() - start).count();
    };
    bench::InTurns(oursFirst, removeOurs, removeMap);
    if (container->Count() != 0 || !map.empty()) {
      state.SkipWithError("keys left after removing every key");
      break;
    }
    f.ours.push_back(ours / double(n));
    f.map.push_back(library / double(n));
  }
  state.counters["ours_ns"] = Median(f.ours) * 1e9;
  state.counters["unordered_map_ns"] = Median(f.map) * 1e9;
  state.counters["ratio"] = Median(f.ours) / Median(f.map);
}
void Cases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"keys", "front_first"})
      ->Args({100000, kShuffled})
      ->Args({100000, kFrontFirst})
      ->Args({1000000, kShuffled})
      ->Args({1000000, kFrontFirst})
      ->Iterations(7)
      ->Unit(benchmark::kMillisecond);
}
void BM_DictionaryRemoveEveryKey(benchmark::State& state) {
  BM_RemoveEveryKey<rt::Dictionary>(state, "Dictionary");
}
BENCHMARK(BM_DictionaryRemoveEveryKey)->Apply(Cases);
void BM_CollectionRemoveEveryKey(benchmark::State& state) {
  BM_RemoveEveryKey<rt::Collection>(state, "Collection");
}
BENCHMARK(BM_CollectionRemoveEveryKey)->Apply(Cases);

void Summary() {
  std::printf("\nSummary: Remove against std::unordered_map::erase, per removal (median)\n");
  std::printf("  %-44s %10s %14s %8s\n", "", "ours ns", "unordered ns", "ratio");
  for (const auto& [c, f] : Measured()) {
    const auto& [name, n, order] = c;
    const std::string what = name + ", " + std::to_string(n) + " keys, " +
                             (order == kShuffled ? "shuffled order" : "front first");
    const double ratio = Median(f.ours) / Median(f.map);
    std::printf("  %-44s %10.1f %14.1f %7.2fx  goal <= 2.00x: %s\n", what.c_str(),
                Median(f.ours) * 1e9, Median(f.map) * 1e9, ratio, ratio <= 2.0 ? "met" : "NOT MET");
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  Summary();
  benchmark::Shutdown();
  return 0;
}
