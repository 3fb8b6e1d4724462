// Parsing large JSON texts and building long texts in the chunked buffer.
#include <benchmark/benchmark.h>

#include <QString>

#include "json/json.h"
#include "json/jsonscript.h"
#include "json/stringbuilder.h"
#include "platform/runtime/locale.h"

namespace {

// A document of about `bytes` characters: an array of records with texts, escapes, numbers,
// Booleans, nulls, nested arrays and a comment now and then.
QString Document(qsizetype bytes) {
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

void BM_ParseDocument(benchmark::State& state) {
  rt::ScopedLocale locale(rt::Locale::Point());
  const QString doc = Document(state.range(0));
  for (auto _ : state) {
    rt::ObjectPtr tree = JSON::ParsearJson(doc);
    if (!tree || !JSON::LeerErroresJson().isEmpty()) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(tree);
  }
  state.SetBytesProcessed(state.iterations() * doc.size() * 2);
}
BENCHMARK(BM_ParseDocument)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

// Bad input of the same size: one long run of unterminated nesting and broken values.
void BM_ParseBrokenDocument(benchmark::State& state) {
  QString doc = QStringLiteral("{");
  while (doc.size() < state.range(0))
    doc += QStringLiteral("k%1:tru,\"s%1\":[nul,").arg(doc.size());
  for (auto _ : state) {
    rt::ObjectPtr tree = JSON::ParsearJson(doc);
    benchmark::DoNotOptimize(tree);
  }
  state.SetBytesProcessed(state.iterations() * doc.size() * 2);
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

}  // namespace

BENCHMARK_MAIN();
