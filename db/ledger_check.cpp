/*
 * Checks the ledger's invariants through any engine. CheckLedgerWith runs a fixed series of
 * queries through a LedgerQuery callback. Each row either fills a count of LedgerReport or appends
 * a fault text. A failed query becomes a "query failed" fault instead of stopping the run, so the
 * later checks still run. CheckLedger(ado::Connection&) adapts recordset fields, read as variants,
 * to LedgerRow. Summary formats the counts for a report line.
 */
#include "db/ledger_check.h"

#include <cmath>

#include "platform/ado/connection.h"
#include "platform/ado/recordset.h"
#include "platform/runtime/err.h"

namespace dbschema {

namespace {

// The movements of one balance row `b` (correlated), and the replay of their quantities into
// the unit `unidad` of that row.
#define MOVIMIENTOS_DE_B                                                           \
  " FROM V_MV_STOCK_QUARNEL m WHERE m.ANULADO = 0 AND m.IDDEPOSITO = b.IdDeposito" \
  " AND m.IDPOSICION = b.IdPosicion AND m.IDARTICULO = b.IdArticulo"               \
  " AND COALESCE(m.NROLOTE, '') = COALESCE(b.NroLote, '') COLLATE SQLSERVER"
// Rounds each movement to 4 decimals. A movement in another unit is multiplied by its
// LEDGER_FACTOR and rounded again, then the total is rounded; no movements give 0. For example, 2
// and 3 boxes at factor 12 give 24 + 36 = 60. A movement with no factor becomes NULL and SUM skips
// it, which is why SIN_FACTOR exists.
#define REPLAY(unidad)                                                           \
  "(SELECT ROUND(COALESCE(SUM(CASE WHEN m.IDUNIDADBASE = " unidad                \
  " COLLATE SQLSERVER"                                                           \
  " THEN ROUND(m.CANTIDAD, 4) ELSE ROUND(ROUND(m.CANTIDAD, 4) * " LEDGER_FACTOR( \
      "m.IDARTICULO", "m.IDUNIDADBASE", unidad) ", 4) END), 0), 4)" MOVIMIENTOS_DE_B ")"
// Counts the balance's movements that are in another unit and have no factor into `unidad`; any
// count above zero makes the replay incomplete.
#define SIN_FACTOR(unidad)                                                 \
  "(SELECT COUNT(*)" MOVIMIENTOS_DE_B " AND NOT (m.IDUNIDADBASE = " unidad \
  " COLLATE SQLSERVER) AND " LEDGER_FACTOR("m.IDARTICULO", "m.IDUNIDADBASE", unidad) " IS NULL)"

const char* const kReplay =
    "SELECT b.IdDeposito, b.IdPosicion, b.IdArticulo, COALESCE(b.NroLote, ''),"
    " b.saldoPOSICION, b.SaldoArticulo, " REPLAY("b.idunidadposicion") ", " SIN_FACTOR(
        "b.idunidadposicion") ", " REPLAY("b.idunidadArticulo") ", " SIN_FACTOR("b.idunidadArticulo") ","
    " CASE WHEN b.idunidadposicion = b.idunidadArticulo COLLATE SQLSERVER THEN 1.0"
    " ELSE " LEDGER_FACTOR("b.IdArticulo", "b.idunidadArticulo", "b.idunidadposicion") " END"
    " FROM ac_saldoslayout b";

// Compares at 4 decimals by rounding the scaled values to integers. For example, 1.23449999 and
// 1.2345 both give 12345.
bool Same4(double a, double b) {
  return std::llround(a * 10000.0) == std::llround(b * 10000.0);
}

}  // namespace

// For example: "10 balances, 40 movements, 3 documents: 0 faults". The note on balances that
// cannot be replayed is added only when there are some.
QString LedgerReport::Summary() const {
  QString s = QStringLiteral("%1 balances, %2 movements, %3 documents: %4 faults")
                  .arg(balances)
                  .arg(movements)
                  .arg(documents)
                  .arg(faults.size());
  if (unconvertible > 0)
    s += QStringLiteral(" (%1 balances not replayable: no unit equivalence)").arg(unconvertible);
  return s;
}

LedgerReport CheckLedgerWith(const LedgerQuery& query) {
  LedgerReport r;
  QString error;
  auto fault = [&](const QString& text) { r.faults << text; };
  // One `error` is reused across queries; each failure appends its own message as a fault.
  auto run = [&](const char* sql, const std::function<void(const LedgerRow&)>& row) {
    if (!query(sql, row, &error)) fault(QStringLiteral("query failed: ") + error);
  };
  // In every keyed query, columns 0–3 are deposit, position, article and lot.
  auto key = [](const LedgerRow& st) {
    return QStringLiteral("%1/%2/%3/lote '%4'").arg(st.Text(0), st.Text(1), st.Text(2), st.Text(3));
  };

  run("SELECT COUNT(*) FROM ac_saldoslayout", [&](const LedgerRow& st) { r.balances = st.Int(0); });
  run("SELECT COUNT(*) FROM V_MV_STOCK_QUARNEL",
      [&](const LedgerRow& st) { r.movements = st.Int(0); });
  // Counts distinct TRP keys (SUCURSAL, NUMERO, LETRA), not rows.
  run("SELECT COUNT(*) FROM (SELECT 1 FROM V_MV_STOCK_QUARNEL WHERE TC = 'TRP' "
      "GROUP BY SUCURSAL, NUMERO, LETRA) d",
      [&](const LedgerRow& st) { r.documents = st.Int(0); });

  run(kReplay, [&](const LedgerRow& st) {
    const double pos = st.Double(4);
    const double art = st.Double(5);
    // A balance with any movement that has no factor is counted and skipped; neither of its
    // columns is checked.
    if (st.Int(7) > 0 || st.Int(9) > 0) {
      ++r.unconvertible;
      return;
    }
    // The article's column adds up the movements; the position's is derived from it where the
    // units convert (the engine rounds it: allow its own rounding of a tie), else adds them up.
    if (!Same4(art, st.Double(8)))
      fault(QStringLiteral("balance %1: SaldoArticulo %2, movements give %3")
                .arg(key(st), st.Text(5), st.Text(8)));
    // With a factor, the expected value is the article's balance times the factor, rounded to 4
    // decimals. For example, 2.5 × 12 gives 30.0, and a difference of one unit in the last place
    // is allowed. Without a factor, saldoPOSICION must equal the replay in the position's unit
    // exactly.
    const bool derived = !st.IsNull(10);
    const double expected =
        derived ? std::round(art * st.Double(10) * 10000.0) / 10000.0 : st.Double(6);
    const long long diff =
        std::llabs(std::llround(pos * 10000.0) - std::llround(expected * 10000.0));
    if (diff > (derived ? 1 : 0))
      fault(QStringLiteral("balance %1: saldoPOSICION %2, expected %3")
                .arg(key(st), st.Text(4), QString::number(expected, 'f', 4)));
  });

  // Voided movements are ignored. Grouping by the key reports each missing balance once, however
  // many movements it has.
  run("SELECT m.IDDEPOSITO, m.IDPOSICION, m.IDARTICULO, COALESCE(m.NROLOTE, ''), COUNT(*) "
      "FROM V_MV_STOCK_QUARNEL m WHERE m.ANULADO = 0 AND m.IDPOSICION IS NOT NULL "
      "AND NOT EXISTS (SELECT 1 FROM ac_saldoslayout b WHERE b.IdDeposito = m.IDDEPOSITO "
      "AND b.IdPosicion = m.IDPOSICION AND b.IdArticulo = m.IDARTICULO "
      "AND COALESCE(b.NroLote, '') = COALESCE(m.NROLOTE, '') COLLATE SQLSERVER) "
      "GROUP BY 1, 2, 3, 4",
      [&](const LedgerRow& st) { fault(QStringLiteral("movements without balance: ") + key(st)); });

  // Lots are compared under SQLSERVER, so lots that differ only as that collation ignores count as
  // the same balance.
  run("SELECT IdDeposito, IdPosicion, IdArticulo, COALESCE(NroLote, '') COLLATE SQLSERVER, "
      "COUNT(*) FROM ac_saldoslayout GROUP BY 1, 2, 3, 4 HAVING COUNT(*) > 1",
      [&](const LedgerRow& st) { fault(QStringLiteral("balance kept twice: ") + key(st)); });

  // Any stored value that changes when rounded to 4 decimals is a fault.
  run("SELECT IdDeposito, IdPosicion, IdArticulo, COALESCE(NroLote, ''), saldoPOSICION, "
      "SaldoArticulo FROM ac_saldoslayout WHERE saldoPOSICION <> ROUND(saldoPOSICION, 4) "
      "OR SaldoArticulo <> ROUND(SaldoArticulo, 4)",
      [&](const LedgerRow& st) {
        fault(QStringLiteral("balance %1 beyond 4 decimals: %2 / %3")
                  .arg(key(st), st.Text(4), st.Text(5)));
      });

  run("SELECT id, CANTIDAD FROM V_MV_STOCK_QUARNEL WHERE CANTIDAD <> ROUND(CANTIDAD, 4)",
      [&](const LedgerRow& st) {
        fault(QStringLiteral("movement %1 beyond 4 decimals: %2").arg(st.Text(0), st.Text(1)));
      });

  // Sums each TRP document per article, lot and unit. A total that is still nonzero after rounding
  // to 4 decimals is a fault; for example, +5 and -5 pass.
  run("SELECT SUCURSAL || NUMERO || LETRA, IDARTICULO, COALESCE(NROLOTE, '') COLLATE SQLSERVER, "
      "IDUNIDADBASE, ROUND(SUM(CANTIDAD), 4) FROM V_MV_STOCK_QUARNEL WHERE TC = 'TRP' "
      "GROUP BY SUCURSAL, NUMERO, LETRA, 2, 3, 4 HAVING ROUND(SUM(CANTIDAD), 4) <> 0",
      [&](const LedgerRow& st) {
        fault(QStringLiteral("document %1 article %2 lote '%3' %4 does not sum to zero: %5")
                  .arg(st.Text(0), st.Text(1), st.Text(2), st.Text(3), st.Text(4)));
      });

  // A TRP key written by more than one USUARIO means two workstations issued the same document
  // number.
  run("SELECT SUCURSAL || NUMERO || LETRA, COUNT(DISTINCT USUARIO) FROM V_MV_STOCK_QUARNEL "
      "WHERE TC = 'TRP' GROUP BY SUCURSAL, NUMERO, LETRA HAVING COUNT(DISTINCT USUARIO) > 1",
      [&](const LedgerRow& st) {
        fault(QStringLiteral("document %1 written by %2 workstations").arg(st.Text(0), st.Text(1)));
      });
  return r;
}

LedgerReport CheckLedger(ado::Connection& cnn) {
  return CheckLedgerWith(
      [&cnn](const char* sql, const std::function<void(const LedgerRow&)>& row, QString* error) {
        class Row : public LedgerRow {
         public:
          explicit Row(ado::Recordset& rs) : rs_(rs) {}
          bool IsNull(int col) const override { return Value(col).IsNull(); }
          QString Text(int col) const override {
            return IsNull(col) ? QStringLiteral("NULL") : Value(col).ToString();
          }
          double Double(int col) const override {
            return IsNull(col) ? 0.0 : Value(col).ToDouble();
          }
          // Goes through Double and rounds to the nearest integer, so a null reads as 0.
          long long Int(int col) const override { return std::llround(Double(col)); }

         private:
          rt::Variant Value(int col) const { return rs_.Fields(col).Value(); }
          ado::Recordset& rs_;
        };
        // An rt::Error from Execute or MoveNext becomes false with its message. A recordset that
        // is null or not open is success with no rows.
        try {
          const std::shared_ptr<ado::Recordset> rs = cnn.Execute(QString::fromUtf8(sql));
          while (rs && rs->State() == ado::adStateOpen && !rs->EOF_()) {
            row(Row(*rs));
            rs->MoveNext();
          }
          return true;
        } catch (const rt::Error& e) {
          *error = QString::fromUtf8(e.what());
          return false;
        }
      });
}

}  // namespace dbschema
