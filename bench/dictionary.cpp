// Removing keys from a Dictionary against std::unordered_map on the same keys.
// - Both hold the same N text keys (Variant items) and have every key removed one by one, in a
//   shuffled order and front to back (emptying a dictionary by its first key); each removal
//   phase is timed on its own, the two sides in turns within one iteration (which goes first
//   alternates), so that the machine's load weighs on both alike. Building them is not timed.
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
#include <unordered_map>
#include <utility>
#include <vector>

#include "bench/medidas.h"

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

std::map<std::pair<long, int>, Figures>& Measured() {
  static std::map<std::pair<long, int>, Figures> m;
  return m;
}

void BM_RemoveEveryKey(benchmark::State& state) {
  const long n = long(state.range(0));
  const int order = int(state.range(1));
  const Keys& k = KeysOf(n, order);
  Figures& f = Measured()[{n, order}];
  bool oursFirst = true;
  for (auto _ : state) {
    auto dictionary = rt::Dictionary::New();
    std::unordered_map<QString, rt::Variant> map;
    for (size_t i = 0; i < k.keys.size(); ++i) {
      dictionary->Add(k.keys[i], int32_t(i));
      map.emplace(k.keys[i], int32_t(i));
    }
    double ours = 0, library = 0;
    const auto removeOurs = [&] {
      const auto start = Clock::now();
      for (size_t i : k.removal) dictionary->Remove(k.keys[i]);
      ours = std::chrono::duration<double>(Clock::now() - start).count();
    };
    const auto removeMap = [&] {
      const auto start = Clock::now();
      for (size_t i : k.removal) map.erase(k.keys[i]);
      library = std::chrono::duration<double>(Clock::now() - start).count();
    };
    bench::InTurns(oursFirst, removeOurs, removeMap);
    if (dictionary->Count() != 0 || !map.empty()) {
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
BENCHMARK(BM_RemoveEveryKey)
    ->ArgNames({"keys", "front_first"})
    ->Args({100000, kShuffled})
    ->Args({100000, kFrontFirst})
    ->Args({1000000, kShuffled})
    ->Args({1000000, kFrontFirst})
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

void Summary() {
  std::printf("\nSummary: Remove against std::unordered_map::erase, per removal (median)\n");
  std::printf("  %-44s %10s %14s %8s\n", "", "ours ns", "unordered ns", "ratio");
  for (const auto& [c, f] : Measured()) {
    const std::string what = std::to_string(c.first) + " keys, " +
                             (c.second == kShuffled ? "shuffled order" : "front first");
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
