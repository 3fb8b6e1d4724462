// Translating a typical batch of 100 statements of the system's own kinds (reads with hints and
// TOP, settings, inserts and updates of a save) from SQL Server text to SQLite statements.

#include "platform/ado/translator.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

// Builds one batch: a BEGIN TRANSACTION line, then 20 rounds of five statements, each ended by a
// carriage return, so 100 statements follow the opening line. The loop index fills every %1; the
// insert gets it zero-padded to eight digits, so i=3 gives NUMERO 00000003, article ART00000003
// and position P00000003.
QString TypicalBatch() {
  QString batch = QStringLiteral("BEGIN TRANSACTION \r\r\r");
  for (int i = 0; i < 20; ++i) {
    const QString n = QString::number(i);
    batch += QStringLiteral(
                 "SELECT TOP 1  * FROM V_MA_ARTICULOS with(nolock)  WHERE LTRIM(RTRIM(IdArticulo)) "
                 "='ART%1'\r")
                 .arg(n);
    batch += QStringLiteral(
                 "SELECT VALOR, valoraux FROM TA_CONFIGURACION with(nolock)  WHERE CLAVE = "
                 "'LAYOUT_NIVEL%1'\r")
                 .arg(n);
    batch += QStringLiteral(
                 "INSERT INTO V_MV_STOCK_QUARNEL (TC,SUCURSAL,NUMERO,LETRA,IDARTICULO,CANTIDAD,"
                 "IDPOSICION) VALUES ('TRP','0001','%1','A','ART%1',-12.5,'P%1')\r")
                 .arg(n.rightJustified(8, u'0'));
    batch += QStringLiteral(
                 "UPDATE ac_saldoslayout  SET saldoPOSICION = saldoPOSICION + 12.5 WHERE "
                 "iddeposito='0001' AND idposicion='P%1' AND idarticulo='ART%1'\r")
                 .arg(n);
    batch += QStringLiteral(
                 "SELECT MA_POSICIONES.idposicion, isnull(MA_POSICIONES.CAPACIDAD,0)as capacidad, "
                 "isnull((select sum(saldoPOSICION) from ac_saldoslayout where iddeposito='0001' "
                 "and idposicion=MA_POSICIONES.idposicion),0)As SaldoPosicion From MA_POSICIONES "
                 "WHERE MA_POSICIONES.IDDEPOSITO='0001' AND (MA_POSICIONES.IDPOSICION ='P%1' OR "
                 "MA_POSICIONES.IDPOSICION ='Q%1') ORDER BY ma_posiciones.ordeningreso\r")
                 .arg(n);
  }
  return batch;
}

void BM_TranslateBatch100(benchmark::State& state) {
  // The batch is built once, outside the timed loop, so only TranslateBatch is measured.
  const QString batch = TypicalBatch();
  size_t statements = 0;
  for (auto _ : state) {
    const std::vector<QString> out = ado::TranslateBatch(batch);
    statements = out.size();
    // Marking the result's data as used keeps the compiler from dropping the translation whose
    // output is otherwise unread.
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["statements"] = static_cast<double>(statements);
  // Items are iterations times the statement count of the last run, so the reported rate is
  // statements translated per second.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(statements));
}
BENCHMARK(BM_TranslateBatch100);

}  // namespace

BENCHMARK_MAIN();
