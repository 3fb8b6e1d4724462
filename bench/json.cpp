// Parsing large JSON texts, and building long texts in the chunked buffer.
// - The parser against a general JSON library (nlohmann::json, here only as a yardstick) on the
//   same strict document, an array of records of 1, 10 and 50 MB (UTF-8 bytes): each reads the
//   text as it holds it (ours a QString, the library a std::string), builds its tree and frees
//   it; both are timed in turns within one benchmark, so that the machine's load weighs on both
//   alike. Their peak memory: for each parse a fresh process of this program makes the text and
//   measures how far the parse raises its resident set's high water mark (the text itself is not
//   counted).
// - The parser alone on a lenient document (comments, single quotes, unquoted keys) and on bad
//   input.
// The summary at the end puts the ratios against their goals.

#include "json/json.h"

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "json/jsonscript.h"
#include "json/stringbuilder.h"
#include "platform/runtime/locale.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr long kMB = 1 << 20;

// ---- Documents ----------------------------------------------------------------------------------

// Strict JSON of about `bytes` UTF-8 bytes: an array of records, each an object with texts
// (escapes and accented letters among them), integers, decimals, Booleans, a null, a nested
// object and a nested array.
std::string Records(long bytes) {
  std::string doc = "[\n";
  doc.reserve(size_t(bytes) + 512);
  for (int i = 0; long(doc.size()) < bytes; ++i) {
    const std::string n = std::to_string(i), m = std::to_string(i % 97);
    if (i) doc += ",\n";
    doc += "{\"id\":" + n + ",\"codigo\":\"ART-" + n + "\",\"descripcion\":\"Art\\u00edculo \\\"" +
           n + "\\\" de prueba\\tcon escapes\",\"lote\":\"L" + m +
           "\",\"cantidad\":" + std::to_string(i % 1000) +
           ".25,\"activo\":true,\"baja\":null,\"deposito\":{\"id\":" + m +
           ",\"nombre\":\"Depósito " + m + "\",\"zona\":\"Año " + m +
           "\"},\"ubicaciones\":[\"A-01-" + m + "\",\"B-02-" + m + "\"," + m + "]}";
  }
  doc += "\n]";
  return doc;
}

// The same document in both forms, made once per size.
struct Text {
  std::string utf8;
  QString utf16;
};

const Text& RecordsOf(long bytes) {
  static std::map<long, Text> made;
  auto it = made.find(bytes);
  if (it == made.end()) {
    Text t;
    t.utf8 = Records(bytes);
    t.utf16 = QString::fromStdString(t.utf8);
    it = made.emplace(bytes, std::move(t)).first;
  }
  return it->second;
}

// A lenient document of about `bytes` characters: records with comments, single-quoted texts
// and unquoted keys.
QString Lenient(qsizetype bytes) {
  QString doc = QStringLiteral("[\n");
  doc.reserve(bytes + 512);
  for (int i = 0; doc.size() < bytes; ++i) {
    if (i) doc += QStringLiteral(",\n");
    if (i % 50 == 0) doc += QStringLiteral("/* record %1 */ ").arg(i);
    doc += QStringLiteral(
               "{\"id\":%1,\"codigo\":\"ART-%1\",\"descripcion\":\"Art\\u00edculo \\\"%1\\\" "
               "de prueba\\tcon escapes\",'lote':'L%2',cantidad:%3.25,\"activo\":true,"
               "\"baja\":null,\"ubicaciones\":[\"A-01-%2\",\"B-02-%2\",%2]}")
               .arg(i)
               .arg(i % 97)
               .arg(i % 1000);
  }
  doc += QStringLiteral("\n]");
  return doc;
}

// ---- The two parsers ----------------------------------------------------------------------------

// Each parses the text, checks the result and frees the tree; false when the parse failed.
bool ParseOurs(const Text& t) {
  rt::ObjectPtr tree = JSON::ParsearJson(t.utf16);
  return tree && JSON::LeerErroresJson().isEmpty();
}

bool ParseLibrary(const Text& t) {
  nlohmann::json tree = nlohmann::json::parse(t.utf8, nullptr, false);
  return tree.is_array();
}

// ---- Measurements kept for the summary ----------------------------------------------------------

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Per size in MB: the parse times of each parser, and the peak memory of one parse of each.
struct Figures {
  std::vector<double> ours, library;       // seconds
  double oursPeak = -1, libraryPeak = -1;  // bytes
};

std::map<long, Figures>& Measured() {
  static std::map<long, Figures> m;
  return m;
}

// ---- Time ---------------------------------------------------------------------------------------

void BM_ParseRecords(benchmark::State& state) {
  rt::ScopedLocale locale(rt::Locale::Point());
  const long mb = long(state.range(0));
  const Text& t = RecordsOf(mb * kMB);
  Figures& f = Measured()[mb];
  for (auto _ : state) {
    const auto start = Clock::now();
    const bool ours = ParseOurs(t);
    const auto middle = Clock::now();
    const bool library = ParseLibrary(t);
    const auto end = Clock::now();
    if (!ours || !library) {
      state.SkipWithError(ours ? "the library's parse failed" : "our parse failed");
      break;
    }
    f.ours.push_back(Seconds(middle - start));
    f.library.push_back(Seconds(end - middle));
  }
  state.counters["ours_ms"] = Median(f.ours) * 1e3;
  state.counters["nlohmann_ms"] = Median(f.library) * 1e3;
  state.counters["ratio"] = Median(f.ours) / Median(f.library);
  state.SetBytesProcessed(state.iterations() * long(t.utf8.size()));
}
BENCHMARK(BM_ParseRecords)->Arg(1)->Arg(10)->Arg(50)->MinTime(3)->Unit(benchmark::kMillisecond);

// ---- Peak memory --------------------------------------------------------------------------------

// A figure in kB from /proc/self/status ("VmRSS", "VmHWM"); -1 when not found.
long StatusKb(const std::string& field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, field.size() + 1, field + ":") == 0)
      return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

// The child's side: makes the text of `mb` MB in both forms, parses it once with `parser` and
// prints the bytes by which the parse raised the peak resident set (-1 on failure).
int PeakChild(const std::string& parser, long mb) {
  rt::ScopedLocale locale(rt::Locale::Point());
  const Text& t = RecordsOf(mb * kMB);
  double rise = -1;
  // Resets the high water mark to the present resident set.
  if (std::ofstream("/proc/self/clear_refs") << "5" << std::flush) {
    const long before = StatusKb("VmRSS");
    if (parser == "ours" ? ParseOurs(t) : ParseLibrary(t))
      rise = double(StatusKb("VmHWM") - before) * 1024;
  }
  std::printf("%.0f\n", rise);
  return rise < 0;
}

// The bytes by which one parse raises the peak resident set, measured in a fresh process of this
// program, so that no memory freed by earlier parses is at hand; -1 on failure.
double PeakOfParse(const char* parser, long mb) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    const std::string size = std::to_string(mb);
    execl("/proc/self/exe", "bench_json", "--peak", parser, size.c_str(), nullptr);
    _exit(127);
  }
  close(fds[1]);
  std::string out;
  char buf[64];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
  close(fds[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return -1;
  return std::stod(out);
}

void BM_PeakMemory(benchmark::State& state) {
  rt::ScopedLocale locale(rt::Locale::Point());
  const long mb = long(state.range(0));
  Figures& f = Measured()[mb];
  for (auto _ : state) {
    f.oursPeak = PeakOfParse("ours", mb);
    f.libraryPeak = PeakOfParse("nlohmann", mb);
    if (f.oursPeak < 0 || f.libraryPeak < 0) {
      state.SkipWithError("no peak memory measured");
      break;
    }
  }
  state.counters["ours_MB"] = f.oursPeak / kMB;
  state.counters["nlohmann_MB"] = f.libraryPeak / kMB;
  state.counters["ratio"] = f.oursPeak / f.libraryPeak;
}
BENCHMARK(BM_PeakMemory)->Arg(10)->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- The parser alone ---------------------------------------------------------------------------

void BM_ParseLenient(benchmark::State& state) {
  rt::ScopedLocale locale(rt::Locale::Point());
  const QString doc = Lenient(state.range(0));
  for (auto _ : state) {
    rt::ObjectPtr tree = JSON::ParsearJson(doc);
    if (!tree || !JSON::LeerErroresJson().isEmpty()) {
      state.SkipWithError("parse failed");
      break;
    }
    benchmark::DoNotOptimize(tree);
  }
  state.SetBytesProcessed(state.iterations() * doc.size());
}
BENCHMARK(BM_ParseLenient)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

// Bad input of the same size: one long run of unterminated nesting and broken values.
void BM_ParseBrokenDocument(benchmark::State& state) {
  QString doc = QStringLiteral("{");
  while (doc.size() < state.range(0))
    doc += QStringLiteral("k%1:tru,\"s%1\":[nul,").arg(doc.size());
  for (auto _ : state) {
    rt::ObjectPtr tree = JSON::ParsearJson(doc);
    benchmark::DoNotOptimize(tree);
  }
  state.SetBytesProcessed(state.iterations() * doc.size());
}
BENCHMARK(BM_ParseBrokenDocument)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

void BM_BuildLongText(benchmark::State& state) {
  const QString piece = QStringLiteral("línea de texto número 123456\r\n");
  const qsizetype target = state.range(0);
  for (auto _ : state) {
    cStringBuilder sb;
    while (sb.Length() < target) sb.Append(piece);
    benchmark::DoNotOptimize(sb.toString());
  }
  state.SetBytesProcessed(state.iterations() * target * 2);
}
BENCHMARK(BM_BuildLongText)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

// ---- Summary ------------------------------------------------------------------------------------

void Goal(const char* what, double value, double goal) {
  if (value < 0)
    std::printf("  %-52s %8s\n", what, "not run");
  else
    std::printf("  %-52s %8.2f x  goal <= %.2f x: %s\n", what, value, goal,
                value <= goal ? "met" : "NOT MET");
}

void Summary() {
  auto& m = Measured();
  auto figures = [&](long mb) { return m.count(mb) ? m[mb] : Figures(); };
  const Figures f10 = figures(10), f50 = figures(50);
  auto ratio = [](double a, double b) { return a < 0 || b <= 0 ? -1 : a / b; };
  std::printf("\nSummary: ours against nlohmann::json on the same array of records\n");
  std::printf("  %-52s %8s %8s\n", "", "ours", "nlohmann");
  for (const auto& [mb, f] : m) {
    if (!f.ours.empty())
      std::printf("  %-52s %8.1f %8.1f\n", (std::to_string(mb) + " MB, parse ms (median)").c_str(),
                  Median(f.ours) * 1e3, Median(f.library) * 1e3);
    if (f.oursPeak >= 0)
      std::printf("  %-52s %8.1f %8.1f\n", (std::to_string(mb) + " MB, peak memory MB").c_str(),
                  f.oursPeak / kMB, f.libraryPeak / kMB);
  }
  Goal("time, ours / nlohmann, 10 MB", ratio(Median(f10.ours), Median(f10.library)), 1.0);
  Goal("peak memory, ours / nlohmann, 10 MB", ratio(f10.oursPeak, f10.libraryPeak), 1.5);
  // Linear growth: five times the text takes five times the memory, within a tenth, and five
  // times the time, within a fifth (a larger tree misses the caches a little more often).
  Goal("time per MB, ours, 50 MB / 10 MB", ratio(Median(f50.ours), 5 * Median(f10.ours)), 1.2);
  Goal("peak memory per MB, ours, 50 MB / 10 MB", ratio(f50.oursPeak, 5 * f10.oursPeak), 1.1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--peak") return PeakChild(argv[2], std::stol(argv[3]));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  Summary();
  benchmark::Shutdown();
  return 0;
}
