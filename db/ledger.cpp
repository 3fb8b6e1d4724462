#include "db/ledger.h"

#include <sqlite3.h>

#include <functional>

#include "db/ledger_check.h"
#include "db/schema_sql.h"
#include "platform/ado/sqlite_handles.h"

namespace dbschema {

namespace {

void SetError(QString* error, const QString& text) {
  if (error) *error = text;
}

// sqlite3_exec runs each statement of `sql` in turn and stops at the first error. Its own message
// is preferred over sqlite3_errmsg and is freed on both paths. `code` is written only on failure,
// so a caller must preset it.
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
  // rc is reset to SQLITE_OK after each row so that the condition steps again. The loop ends on
  // SQLITE_DONE after the last row, or on the error from Prepare or from a step.
  while (rc == SQLITE_OK && (rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    row(st.get());
    rc = SQLITE_OK;
  }
  if (rc != SQLITE_DONE && rc != SQLITE_OK) SetError(error, QString::fromUtf8(sqlite3_errmsg(db)));
  return rc == SQLITE_DONE || rc == SQLITE_OK;
}

// Matches the name without regard to case. A failed prepare reports the table as absent, and
// UpgradeDatabase then leaves the file untouched.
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

// The repairs of the upgrade, after the ledger objects are in place.
const char* const kRepairs =
    // Quantities at 4 decimals (no trigger runs on an update of a movement).
    "UPDATE V_MV_STOCK_QUARNEL SET CANTIDAD = ROUND(CANTIDAD, 4) "
    "WHERE CANTIDAD <> ROUND(CANTIDAD, 4);"
    // Balances kept in another unit than their position's, when the article converts them.
    "UPDATE ac_saldoslayout SET "
    "  saldoPOSICION = ROUND(saldoPOSICION * " LEDGER_FACTOR(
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
    // The position's column follows the article's where the units convert.
    "UPDATE ac_saldoslayout SET SaldoArticulo = ROUND(SaldoArticulo, 4) "
    "WHERE SaldoArticulo <> ROUND(SaldoArticulo, 4);"
    "UPDATE ac_saldoslayout SET saldoPOSICION = "
    "  CASE WHEN idunidadposicion = idunidadArticulo COLLATE SQLSERVER THEN SaldoArticulo "
    "       ELSE ROUND(SaldoArticulo * " LEDGER_FACTOR("ac_saldoslayout.IdArticulo",
                                                "ac_saldoslayout.idunidadArticulo",
                                                "ac_saldoslayout.idunidadposicion") ", 4) END "
    "WHERE SaldoArticulo IS NOT NULL AND (idunidadposicion = idunidadArticulo COLLATE SQLSERVER "
    "  OR " LEDGER_FACTOR("ac_saldoslayout.IdArticulo", "ac_saldoslayout.idunidadArticulo",
                  "ac_saldoslayout.idunidadposicion") " IS NOT NULL);";

}  // namespace

// Opens no transaction of its own, so the caller's transaction decides whether the objects appear
// all at once.
bool ApplyLedger(sqlite3* db, QString* error) {
  return Exec(db, kLedgerSql, error);
}

bool UpgradeDatabase(sqlite3* db, QString* error, int* sqliteCode) {
  // Preset because Exec writes the code only on failure; each early return reports SQLITE_OK.
  if (sqliteCode) *sqliteCode = SQLITE_OK;
  // A file at a higher version than this build's is left alone as well.
  if (UserVersion(db) >= kSchemaVersion) return true;
  // A file lacking any one of these tables holds no ledger, so it succeeds without a write.
  if (!HasTable(db, "V_MV_STOCK_QUARNEL") || !HasTable(db, "ac_saldoslayout") ||
      !HasTable(db, "S_TA_EQUIV") || !HasTable(db, "MA_POSICIONES") ||
      !HasTable(db, "V_MA_ARTICULOS"))
    return true;
  // IMMEDIATE takes the write lock at once, so the version read next cannot change before COMMIT.
  // A busy lock fails here with nothing changed.
  if (!Exec(db, "BEGIN IMMEDIATE", error, sqliteCode)) return false;
  // Another workstation may have upgraded the file while this one waited for the lock.
  if (UserVersion(db) >= kSchemaVersion) return Exec(db, "COMMIT", error, sqliteCode);
  const QString version = QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion);
  // The && chain stops at the first failing step and keeps that step's error and code. The ledger
  // SQL goes first because kRepairs reads the objects it creates.
  const bool ok = Exec(db, kLedgerSql, error, sqliteCode) &&
                  Exec(db, kRepairs, error, sqliteCode) &&
                  Exec(db, version.toUtf8().constData(), error, sqliteCode) &&
                  Exec(db, "COMMIT", error, sqliteCode);
  // The result of ROLLBACK is ignored, so the failing step's error survives. This also covers a
  // COMMIT that failed.
  if (!ok) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return ok;
}

LedgerReport CheckLedger(sqlite3* db) {
  return CheckLedgerWith(
      [db](const char* sql, const std::function<void(const LedgerRow&)>& row, QString* error) {
        // Reads the statement's current row, so a Row is valid only during the callback that
        // receives it.
        class Row : public LedgerRow {
         public:
          explicit Row(sqlite3_stmt* st) : st_(st) {}
          bool IsNull(int col) const override {
            return sqlite3_column_type(st_, col) == SQLITE_NULL;
          }
          QString Text(int col) const override {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, col));
            // A null column shows as "NULL" in fault texts.
            return p ? QString::fromUtf8(p) : QStringLiteral("NULL");
          }
          // A null column reads as 0 here, through SQLite's own conversion.
          double Double(int col) const override { return sqlite3_column_double(st_, col); }
          long long Int(int col) const override { return sqlite3_column_int64(st_, col); }

         private:
          sqlite3_stmt* st_;
        };
        // A temporary Row is built for each stepped row and passed by reference.
        return ForEachRow(
            db, sql, [&](sqlite3_stmt* st) { row(Row(st)); }, error);
      });
}

}  // namespace dbschema
