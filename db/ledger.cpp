#include "db/ledger.h"

#include <sqlite3.h>

#include <cmath>
#include <functional>

#include "db/schema_sql.h"
#include "platform/ado/sqlite_handles.h"

namespace dbschema {

namespace {

void SetError(QString* error, const QString& text) {
  if (error) *error = text;
}

bool Exec(sqlite3* db, const char* sql, QString* error, int* code = nullptr) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    SetError(error, message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errmsg(db)));
    if (code) *code = rc;
  }
  sqlite3_free(message);
  return rc == SQLITE_OK;
}

// Runs a query and hands each row to `row`; false when it fails.
bool ForEachRow(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& row,
                QString* error) {
  ado::StatementHandle st;
  int rc = ado::Prepare(db, sql, -1, st);
  while (rc == SQLITE_OK && (rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    row(st.get());
    rc = SQLITE_OK;
  }
  if (rc != SQLITE_DONE && rc != SQLITE_OK) SetError(error, QString::fromUtf8(sqlite3_errmsg(db)));
  return rc == SQLITE_DONE || rc == SQLITE_OK;
}

QString Text(sqlite3_stmt* st, int col) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
  return p ? QString::fromUtf8(p) : QStringLiteral("NULL");
}

bool HasTable(sqlite3* db, const char* name) {
  bool found = false;
  ado::StatementHandle st;
  if (ado::Prepare(db,
                   "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
                   -1, st) == SQLITE_OK) {
    sqlite3_bind_text(st.get(), 1, name, -1, SQLITE_STATIC);
    found = sqlite3_step(st.get()) == SQLITE_ROW;
  }
  return found;
}

int UserVersion(sqlite3* db) {
  int version = 0;
  ado::StatementHandle st;
  if (ado::Prepare(db, "PRAGMA user_version", -1, st) == SQLITE_OK &&
      sqlite3_step(st.get()) == SQLITE_ROW)
    version = sqlite3_column_int(st.get(), 0);
  return version;
}

// The factor from unit `desde` into unit `hasta` of the article `art` (SQL expressions).
#define FACTOR(art, desde, hasta)                                                             \
  "(SELECT f.Factor FROM FACTORES_UNIDAD f WHERE f.IdArticulo = " art " AND f.Desde = " desde \
  " AND f.Hasta = " hasta " ORDER BY f.Orden LIMIT 1)"

// The repairs of the upgrade, after the ledger objects are in place.
const char* const kRepairs =
    // Quantities at 4 decimals (no trigger runs on an update of a movement).
    "UPDATE V_MV_STOCK_QUARNEL SET CANTIDAD = ROUND(CANTIDAD, 4) "
    "WHERE CANTIDAD <> ROUND(CANTIDAD, 4);"
    // Balances kept in another unit than their position's, when the article converts them.
    "UPDATE ac_saldoslayout SET "
    "  saldoPOSICION = ROUND(saldoPOSICION * " FACTOR(
        "ac_saldoslayout.IdArticulo", "ac_saldoslayout.idunidadposicion",
        "(SELECT p.IdUnidad FROM MA_POSICIONES p WHERE p.IdDeposito = ac_saldoslayout.IdDeposito "
        "AND p.IdPosicion = ac_saldoslayout.IdPosicion)") ", 4),"
    "  idunidadposicion = (SELECT p.IdUnidad FROM MA_POSICIONES p "
    "    WHERE p.IdDeposito = ac_saldoslayout.IdDeposito "
    "      AND p.IdPosicion = ac_saldoslayout.IdPosicion) "
    "WHERE EXISTS (SELECT 1 FROM MA_POSICIONES p, FACTORES_UNIDAD f "
    "  WHERE p.IdDeposito = ac_saldoslayout.IdDeposito "
    "    AND p.IdPosicion = ac_saldoslayout.IdPosicion AND TRIM(IFNULL(p.IdUnidad, '')) <> '' "
    "    AND p.IdUnidad <> ac_saldoslayout.idunidadposicion COLLATE SQLSERVER "
    "    AND f.IdArticulo = ac_saldoslayout.IdArticulo "
    "    AND f.Desde = ac_saldoslayout.idunidadposicion AND f.Hasta = p.IdUnidad);"
    "UPDATE ac_saldoslayout SET saldoPOSICION = ROUND(saldoPOSICION, 4) "
    "WHERE saldoPOSICION <> ROUND(saldoPOSICION, 4);"
    // The article's column follows the position's where the units convert.
    "UPDATE ac_saldoslayout SET SaldoArticulo = "
    "  CASE WHEN idunidadposicion = idunidadArticulo COLLATE SQLSERVER THEN saldoPOSICION "
    "       ELSE ROUND(saldoPOSICION * " FACTOR("ac_saldoslayout.IdArticulo",
                                                "ac_saldoslayout.idunidadposicion",
                                                "ac_saldoslayout.idunidadArticulo") ", 4) END "
    "WHERE saldoPOSICION IS NOT NULL AND (idunidadposicion = idunidadArticulo COLLATE SQLSERVER "
    "  OR " FACTOR("ac_saldoslayout.IdArticulo", "ac_saldoslayout.idunidadposicion",
                  "ac_saldoslayout.idunidadArticulo") " IS NOT NULL);"
    "UPDATE ac_saldoslayout SET SaldoArticulo = ROUND(SaldoArticulo, 4) "
    "WHERE SaldoArticulo <> ROUND(SaldoArticulo, 4);";

// The movements of one balance row `b` (correlated), and the replay of their quantities into
// the unit `unidad` of that row.
#define MOVIMIENTOS_DE_B                                                           \
  " FROM V_MV_STOCK_QUARNEL m WHERE m.ANULADO = 0 AND m.IDDEPOSITO = b.IdDeposito" \
  " AND m.IDPOSICION = b.IdPosicion AND m.IDARTICULO = b.IdArticulo"               \
  " AND IFNULL(m.NROLOTE, '') = IFNULL(b.NroLote, '') COLLATE SQLSERVER"
#define REPLAY(unidad)                                                    \
  "(SELECT ROUND(IFNULL(SUM(CASE WHEN m.IDUNIDADBASE = " unidad           \
  " COLLATE SQLSERVER"                                                    \
  " THEN ROUND(m.CANTIDAD, 4) ELSE ROUND(ROUND(m.CANTIDAD, 4) * " FACTOR( \
      "m.IDARTICULO", "m.IDUNIDADBASE", unidad) ", 4) END), 0), 4)" MOVIMIENTOS_DE_B ")"
#define SIN_FACTOR(unidad)                                                 \
  "(SELECT COUNT(*)" MOVIMIENTOS_DE_B " AND NOT (m.IDUNIDADBASE = " unidad \
  " COLLATE SQLSERVER) AND " FACTOR("m.IDARTICULO", "m.IDUNIDADBASE", unidad) " IS NULL)"

const char* const kReplay =
    "SELECT b.IdDeposito, b.IdPosicion, b.IdArticulo, IFNULL(b.NroLote, ''),"
    " b.saldoPOSICION, b.SaldoArticulo, " REPLAY("b.idunidadposicion") ", " SIN_FACTOR(
        "b.idunidadposicion") ", " REPLAY("b.idunidadArticulo") ", " SIN_FACTOR("b.idunidadArticulo") ","
    " CASE WHEN b.idunidadposicion = b.idunidadArticulo COLLATE SQLSERVER THEN 1.0"
    " ELSE " FACTOR("b.IdArticulo", "b.idunidadposicion", "b.idunidadArticulo") " END"
    " FROM ac_saldoslayout b";

bool Same4(double a, double b) {
  return std::llround(a * 10000.0) == std::llround(b * 10000.0);
}

}  // namespace

bool ApplyLedger(sqlite3* db, QString* error) {
  return Exec(db, kLedgerSql, error);
}

bool UpgradeDatabase(sqlite3* db, QString* error, int* sqliteCode) {
  if (sqliteCode) *sqliteCode = SQLITE_OK;
  if (UserVersion(db) >= kSchemaVersion) return true;
  if (!HasTable(db, "V_MV_STOCK_QUARNEL") || !HasTable(db, "ac_saldoslayout") ||
      !HasTable(db, "S_TA_EQUIV") || !HasTable(db, "MA_POSICIONES") ||
      !HasTable(db, "V_MA_ARTICULOS"))
    return true;
  if (!Exec(db, "BEGIN IMMEDIATE", error, sqliteCode)) return false;
  // Another workstation may have upgraded the file while this one waited for the lock.
  if (UserVersion(db) >= kSchemaVersion) return Exec(db, "COMMIT", error, sqliteCode);
  const QString version = QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion);
  const bool ok = Exec(db, kLedgerSql, error, sqliteCode) &&
                  Exec(db, kRepairs, error, sqliteCode) &&
                  Exec(db, version.toUtf8().constData(), error, sqliteCode) &&
                  Exec(db, "COMMIT", error, sqliteCode);
  if (!ok) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return ok;
}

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

LedgerReport CheckLedger(sqlite3* db) {
  LedgerReport r;
  QString error;
  auto fault = [&](const QString& text) { r.faults << text; };
  auto run = [&](const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
    if (!ForEachRow(db, sql, row, &error)) fault(QStringLiteral("query failed: ") + error);
  };
  auto key = [](sqlite3_stmt* st) {
    return QStringLiteral("%1/%2/%3/lote '%4'")
        .arg(Text(st, 0), Text(st, 1), Text(st, 2), Text(st, 3));
  };

  run("SELECT COUNT(*) FROM ac_saldoslayout",
      [&](sqlite3_stmt* st) { r.balances = sqlite3_column_int64(st, 0); });
  run("SELECT COUNT(*) FROM V_MV_STOCK_QUARNEL",
      [&](sqlite3_stmt* st) { r.movements = sqlite3_column_int64(st, 0); });
  run("SELECT COUNT(*) FROM (SELECT 1 FROM V_MV_STOCK_QUARNEL WHERE TC = 'TRP' "
      "GROUP BY SUCURSAL, NUMERO, LETRA)",
      [&](sqlite3_stmt* st) { r.documents = sqlite3_column_int64(st, 0); });

  run(kReplay, [&](sqlite3_stmt* st) {
    const double pos = sqlite3_column_double(st, 4);
    const double art = sqlite3_column_double(st, 5);
    if (sqlite3_column_int64(st, 7) > 0 || sqlite3_column_int64(st, 9) > 0) {
      ++r.unconvertible;
      return;
    }
    const double replayPos = sqlite3_column_double(st, 6);
    if (!Same4(pos, replayPos))
      fault(QStringLiteral("balance %1: saldoPOSICION %2, movements give %3")
                .arg(key(st), Text(st, 4), Text(st, 6)));
    const bool derived = sqlite3_column_type(st, 10) != SQLITE_NULL;
    const double expected =
        derived ? std::round(pos * sqlite3_column_double(st, 10) * 10000.0) / 10000.0
                : sqlite3_column_double(st, 8);
    // The derived column is rounded by SQLite; allow its own rounding of a tie.
    const long long diff =
        std::llabs(std::llround(art * 10000.0) - std::llround(expected * 10000.0));
    if (diff > (derived ? 1 : 0))
      fault(QStringLiteral("balance %1: SaldoArticulo %2, expected %3")
                .arg(key(st), Text(st, 5), QString::number(expected, 'f', 4)));
  });

  run("SELECT m.IDDEPOSITO, m.IDPOSICION, m.IDARTICULO, IFNULL(m.NROLOTE, ''), COUNT(*) "
      "FROM V_MV_STOCK_QUARNEL m WHERE m.ANULADO = 0 AND m.IDPOSICION IS NOT NULL "
      "AND NOT EXISTS (SELECT 1 FROM ac_saldoslayout b WHERE b.IdDeposito = m.IDDEPOSITO "
      "AND b.IdPosicion = m.IDPOSICION AND b.IdArticulo = m.IDARTICULO "
      "AND IFNULL(b.NroLote, '') = IFNULL(m.NROLOTE, '') COLLATE SQLSERVER) "
      "GROUP BY 1, 2, 3, 4",
      [&](sqlite3_stmt* st) { fault(QStringLiteral("movements without balance: ") + key(st)); });

  run("SELECT IdDeposito, IdPosicion, IdArticulo, IFNULL(NroLote, '') COLLATE SQLSERVER, "
      "COUNT(*) FROM ac_saldoslayout GROUP BY 1, 2, 3, 4 HAVING COUNT(*) > 1",
      [&](sqlite3_stmt* st) { fault(QStringLiteral("balance kept twice: ") + key(st)); });

  run("SELECT IdDeposito, IdPosicion, IdArticulo, IFNULL(NroLote, ''), saldoPOSICION, "
      "SaldoArticulo FROM ac_saldoslayout WHERE saldoPOSICION < 0 OR SaldoArticulo < 0",
      [&](sqlite3_stmt* st) {
        fault(
            QStringLiteral("negative balance %1: %2 / %3").arg(key(st), Text(st, 4), Text(st, 5)));
      });

  run("SELECT IdDeposito, IdPosicion, IdArticulo, IFNULL(NroLote, ''), saldoPOSICION, "
      "SaldoArticulo FROM ac_saldoslayout WHERE saldoPOSICION <> ROUND(saldoPOSICION, 4) "
      "OR SaldoArticulo <> ROUND(SaldoArticulo, 4)",
      [&](sqlite3_stmt* st) {
        fault(QStringLiteral("balance %1 beyond 4 decimals: %2 / %3")
                  .arg(key(st), Text(st, 4), Text(st, 5)));
      });

  run("SELECT id, CANTIDAD FROM V_MV_STOCK_QUARNEL WHERE CANTIDAD <> ROUND(CANTIDAD, 4)",
      [&](sqlite3_stmt* st) {
        fault(QStringLiteral("movement %1 beyond 4 decimals: %2").arg(Text(st, 0), Text(st, 1)));
      });

  run("SELECT SUCURSAL || NUMERO || LETRA, IDARTICULO, IFNULL(NROLOTE, '') COLLATE SQLSERVER, "
      "IDUNIDADBASE, ROUND(SUM(CANTIDAD), 4) FROM V_MV_STOCK_QUARNEL WHERE TC = 'TRP' "
      "GROUP BY SUCURSAL, NUMERO, LETRA, 2, 3, 4 HAVING ROUND(SUM(CANTIDAD), 4) <> 0",
      [&](sqlite3_stmt* st) {
        fault(QStringLiteral("document %1 article %2 lote '%3' %4 does not sum to zero: %5")
                  .arg(Text(st, 0), Text(st, 1), Text(st, 2), Text(st, 3), Text(st, 4)));
      });

  run("SELECT SUCURSAL || NUMERO || LETRA, COUNT(DISTINCT USUARIO) FROM V_MV_STOCK_QUARNEL "
      "WHERE TC = 'TRP' GROUP BY SUCURSAL, NUMERO, LETRA HAVING COUNT(DISTINCT USUARIO) > 1",
      [&](sqlite3_stmt* st) {
        fault(
            QStringLiteral("document %1 written by %2 workstations").arg(Text(st, 0), Text(st, 1)));
      });
  return r;
}

}  // namespace dbschema
