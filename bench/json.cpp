// Parsing large JSON texts, and building long texts in the chunked buffer.
// - The parser against a general JSON library (nlohmann::json, here only as a yardstick) on the
//   same strict document, in four shapes of 10 and 100 MB (UTF-8 bytes): an array of records
//   (objects), deep nesting (400 levels of objects and arrays, repeated), number-heavy rows
//   and records holding long texts. Each parser reads the text as it holds it (ours a QString,
//   the library a std::string), builds its tree and frees it; both are timed in turns within one
//   benchmark (which goes first alternates), so that the machine's load weighs on both alike.
//   Each parse starts from the same allocator state: what the previous parse freed (its own tree
//   or the other's) is given back first, untimed, so that neither pays for the other's garbage.
// - Their peak memory: for each shape, size and parser a fresh process of this program makes the
//   text, gives every freed page back to the system (malloc_trim), resets the resident set's
//   high water mark (/proc/self/clear_refs) and parses once; the figure is how far the parse
//   raised the high water mark (VmHWM) above the resident set before it (VmRSS), so the text
//   itself is not counted, and everything the parse touched is (allocator overhead included).
// - The parser alone on a lenient document (comments, single quotes, unquoted keys) and on bad
//   input.
// The summary at the end puts the ratios (ours / nlohmann) against their goals. What bounds the
// memory of long texts is the representation the whole program shares: a text is UTF-16 where
// the library keeps UTF-8 (mostly ASCII prose costs about twice as much). A list of numbers is
// kept in 16-byte cells, as the library keeps its values.

#include "json/json.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/medidas.h"
#include "json/jsonscript.h"
#include "json/stringbuilder.h"
#include "platform/runtime/locale.h"

namespace {

using bench::Median;

using Clock = std::chrono::steady_clock;
constexpr long kMB = 1 << 20;

// ---- Documents ----------------------------------------------------------------------------------

enum Shape { kRecords, kDeep, kNumbers, kLongTexts, kShapes };
const char* const kShapeNames[kShapes] = {"records", "deep nesting", "numbers", "long texts"};

// An array of records, each an object with texts (escapes and accented letters among them),
// integers, decimals, Booleans, a null, a nested object and a nested array.
void AddRecord(std::string& doc, int i) {
  const std::string n = std::to_string(i), m = std::to_string(i % 97);
  doc += "{\"id\":" + n + ",\"codigo\":\"ART-" + n + "\",\"descripcion\":\"Art\\u00edculo \\\"" +
         n + "\\\" de prueba\\tcon escapes\",\"lote\":\"L" + m +
         "\",\"cantidad\":" + std::to_string(i % 1000) +
         ".25,\"activo\":true,\"baja\":null,\"deposito\":{\"id\":" + m + ",\"nombre\":\"Depósito " +
         m + "\",\"zona\":\"Año " + m + "\"},\"ubicaciones\":[\"A-01-" + m + "\",\"B-02-" + m +
         "\"," + m + "]}";
}

// 399 levels below the top array (400 in all), objects and arrays in turn, each holding only the
// next level: the containers are all there is.
void AddNest(std::string& doc, int i) {
  constexpr int kLevels = 399;
  for (int level = 0; level < kLevels; ++level) doc += level % 2 ? "[" : "{\"hijo\":";
  doc += std::to_string(i);
  for (int level = kLevels - 1; level >= 0; --level) doc += level % 2 ? "]" : "}";
}

// Rows of 16 numbers as a program exports readings: integers, decimals, negatives, exponents.
void AddRow(std::string& doc, int i) {
  doc += '[';
  for (int j = 0; j < 16; ++j) {
    if (j) doc += ',';
    const int v = (i * 31 + j * 7919) % 100000;
    switch (j % 4) {
      case 0:
        doc += std::to_string(v);
        break;
      case 1:
        doc += std::to_string(v / 100) + "." + std::to_string(10 + v % 90);
        break;
      case 2:
        doc += '-';
        doc += std::to_string(v % 1000) + "." + std::to_string(1000 + v % 9000);
        break;
      default:
        doc += std::to_string(1 + v % 9) + "." + std::to_string(v % 10) + "e" +
               std::to_string(v % 12 - 6);
    }
  }
  doc += ']';
}

// Records holding a long text (4 to 36 KB of prose with accented letters, and now and then a
// line break or a quote as an escape).
void AddLongText(std::string& doc, int i) {
  static const std::string words[] = {"El ",        "depósito ", "recibió ",  "la ",
                                      "mercancía ", "según ",    "el ",       "albarán ",
                                      "número ",    "y ",        "se ",       "ubicó ",
                                      "en ",        "su ",       "posición ", "habitual "};
  doc += "{\"id\":" + std::to_string(i) + ",\"nota\":\"";
  const size_t length = 4096 + size_t(i % 9) * 4096;
  for (size_t w = size_t(i), start = doc.size(); doc.size() - start < length; ++w) {
    doc += words[w % 16];
    if (w % 97 == 0) doc += "\\n";
    if (w % 211 == 0) doc += "\\\"cita\\\" ";
  }
  doc += "\"}";
}

// Strict JSON of about `bytes` UTF-8 bytes: an array of entries of the shape.
std::string Document(Shape shape, long bytes) {
  std::string doc = "[\n";
  doc.reserve(size_t(bytes) + 64 * 1024);
  for (int i = 0; long(doc.size()) < bytes; ++i) {
    if (i) doc += ",\n";
    switch (shape) {
      case kRecords:
        AddRecord(doc, i);
        break;
      case kDeep:
        AddNest(doc, i);
        break;
      case kNumbers:
        AddRow(doc, i);
        break;
      default:
        AddLongText(doc, i);
    }
  }
  doc += "\n]";
  return doc;
}

// The same document in both forms.
struct Text {
  std::string utf8;
  QString utf16;
};

Text Make(Shape shape, long mb) {
  Text t;
  t.utf8 = Document(shape, mb * kMB);
  t.utf16 = QString::fromStdString(t.utf8);
  return t;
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

// Per shape and size in MB: the parse times of each parser, and the peak memory of one parse
// of each.
struct Figures {
  std::vector<double> ours, library;       // seconds
  double oursPeak = -1, libraryPeak = -1;  // bytes
};

Figures& Measured(int shape, long mb) {
  static std::map<std::pair<int, long>, Figures> m;
  return m[{shape, mb}];
}

// ---- Time ---------------------------------------------------------------------------------------

void BM_Parse(benchmark::State& state) {
  rt::ScopedLocale locale(rt::Locale::Point());
  const Shape shape = Shape(state.range(0));
  const long mb = long(state.range(1));
  state.SetLabel(kShapeNames[shape]);
  const Text t = Make(shape, mb);
  Figures& f = Measured(shape, mb);
  bool oursFirst = true;
  for (auto _ : state) {
    bool ours = false, library = false;
    double oursTime = 0, libraryTime = 0;
    const auto runOurs = [&] {
      malloc_trim(0);
      const auto start = Clock::now();
      ours = ParseOurs(t);
      oursTime = Seconds(Clock::now() - start);
    };
    const auto runLibrary = [&] {
      malloc_trim(0);
      const auto start = Clock::now();
      library = ParseLibrary(t);
      libraryTime = Seconds(Clock::now() - start);
    };
    bench::InTurns(oursFirst, runOurs, runLibrary);
    if (!ours || !library) {
      state.SkipWithError(ours ? "the library's parse failed" : "our parse failed");
      break;
    }
    f.ours.push_back(oursTime);
    f.library.push_back(libraryTime);
  }
  state.counters["ours_ms"] = Median(f.ours) * 1e3;
  state.counters["nlohmann_ms"] = Median(f.library) * 1e3;
  state.counters["ratio"] = Median(f.ours) / Median(f.library);
  state.SetBytesProcessed(state.iterations() * long(t.utf8.size()));
}
BENCHMARK(BM_Parse)
    ->ArgNames({"shape", "MB"})
    ->ArgsProduct({{kRecords, kDeep, kNumbers, kLongTexts}, {10}})
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse)
    ->ArgNames({"shape", "MB"})
    ->ArgsProduct({{kRecords, kDeep, kNumbers, kLongTexts}, {100}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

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

// The child's side: makes the text of the shape in both forms, parses it once with `parser`
// and prints the bytes by which the parse raised the peak resident set (-1 on failure).
int PeakChild(const std::string& parser, int shape, long mb) {
  rt::ScopedLocale locale(rt::Locale::Point());
  const Text t = Make(Shape(shape), mb);
  double rise = -1;
  malloc_trim(0);  // no freed page of the text's making is left for the parse to reuse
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
// program; -1 on failure.
double PeakOfParse(const char* parser, int shape, long mb) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    const std::string kind = std::to_string(shape), size = std::to_string(mb);
    execl("/proc/self/exe", "bench_json", "--peak", parser, kind.c_str(), size.c_str(), nullptr);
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
  const int shape = int(state.range(0));
  const long mb = long(state.range(1));
  state.SetLabel(kShapeNames[shape]);
  Figures& f = Measured(shape, mb);
  for (auto _ : state) {
    f.oursPeak = PeakOfParse("ours", shape, mb);
    f.libraryPeak = PeakOfParse("nlohmann", shape, mb);
    if (f.oursPeak < 0 || f.libraryPeak < 0) {
      state.SkipWithError("no peak memory measured");
      break;
    }
  }
  state.counters["ours_MB"] = f.oursPeak / kMB;
  state.counters["nlohmann_MB"] = f.libraryPeak / kMB;
  state.counters["ratio"] = f.oursPeak / f.libraryPeak;
}
BENCHMARK(BM_PeakMemory)
    ->ArgNames({"shape", "MB"})
    ->ArgsProduct({{kRecords, kDeep, kNumbers, kLongTexts}, {10, 100}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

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

// "  1.23x  " against a goal, or "  -" when not measured.
std::string Against(double value, double goal) {
  char out[32];
  if (value < 0 || !std::isfinite(value)) return "        -";
  std::snprintf(out, sizeof out, "%7.2fx%s", value, value <= goal ? " " : "!");
  return out;
}

void Summary() {
#ifndef __OPTIMIZE__
  std::printf(
      "\nNot an optimised build: these figures say nothing of the parser's speed; build "
      "the benchmarks with -DCMAKE_BUILD_TYPE=Release.\n");
#endif
  auto ratio = [](double a, double b) { return a < 0 || b <= 0 ? -1 : a / b; };
  std::printf(
      "\nSummary: ours / nlohmann::json on the same document (time: median parse; memory: peak "
      "rise)\n"
      "Goals: time <= 1.00x, memory <= 1.50x; from 10 to 100 MB, time per MB within 1.20x and "
      "memory per MB within 1.10x. A ratio that misses its goal is marked !\n");
  std::printf("  %-14s %9s %9s %9s %9s %12s %12s\n", "", "time 10", "time 100", "mem 10", "mem 100",
              "time/MB 100", "mem/MB 100");
  std::printf("  %-14s %9s %9s %9s %9s %12s %12s\n", "", "MB", "MB", "MB", "MB", "/ 10", "/ 10");
  for (int shape = 0; shape < kShapes; ++shape) {
    const Figures& a = Measured(shape, 10);
    const Figures& b = Measured(shape, 100);
    std::printf("  %-14s %9s %9s %9s %9s %12s %12s\n", kShapeNames[shape],
                Against(ratio(Median(a.ours), Median(a.library)), 1.0).c_str(),
                Against(ratio(Median(b.ours), Median(b.library)), 1.0).c_str(),
                Against(ratio(a.oursPeak, a.libraryPeak), 1.5).c_str(),
                Against(ratio(b.oursPeak, b.libraryPeak), 1.5).c_str(),
                Against(ratio(Median(b.ours), 10 * Median(a.ours)), 1.2).c_str(),
                Against(ratio(b.oursPeak, 10 * a.oursPeak), 1.1).c_str());
  }
  std::printf("  %-14s %9s %9s %9s %9s\n", "", "ms ours", "ms nloh.", "MB ours", "MB nloh.");
  for (int shape = 0; shape < kShapes; ++shape) {
    for (long mb : {10L, 100L}) {
      const Figures& f = Measured(shape, mb);
      std::printf("  %-14s %9.1f %9.1f %9.1f %9.1f\n",
                  (std::string(kShapeNames[shape]) + " " + std::to_string(mb)).c_str(),
                  Median(f.ours) * 1e3, Median(f.library) * 1e3, f.oursPeak / kMB,
                  f.libraryPeak / kMB);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--peak")
    return PeakChild(argv[2], std::stoi(argv[3]), std::stol(argv[4]));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  Summary();
  benchmark::Shutdown();
  return 0;
}
