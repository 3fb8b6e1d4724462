#pragma once
// The ledger's invariant checker, whatever engine holds the database: its queries are written
// once, in SQL that SQLite and PostgreSQL both read, and each engine only runs them.

#include <QString>
#include <functional>

#include "db/ledger.h"

// The factor from unit `desde` into unit `hasta` of the article `art` (SQL expressions), as the
// triggers of both engines look it up.
#define LEDGER_FACTOR(art, desde, hasta)                                                      \
  "(SELECT f.Factor FROM FACTORES_UNIDAD f WHERE f.IdArticulo = " art " AND f.Desde = " desde \
  " AND f.Hasta = " hasta " ORDER BY f.Orden LIMIT 1)"

namespace dbschema {

// One row of a checker query.
class LedgerRow {
 public:
  virtual ~LedgerRow() = default;
  virtual bool IsNull(int col) const = 0;
  virtual QString Text(int col) const = 0;  // "NULL" for a null
  virtual double Double(int col) const = 0;
  virtual long long Int(int col) const = 0;
};

// Runs `sql` and hands each row to `row`; false, with `error` set, when the query fails.
using LedgerQuery = std::function<bool(
    const char* sql, const std::function<void(const LedgerRow&)>& row, QString* error)>;

// The invariants of CheckLedger, checked through `query`.
LedgerReport CheckLedgerWith(const LedgerQuery& query);

}  // namespace dbschema
