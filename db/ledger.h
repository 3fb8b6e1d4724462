#pragma once
// The stock ledger of a database: the version of its schema and the upgrade of an older file,
// and the checker of its invariants (balances follow the movements exactly).

#include <QString>
#include <QStringList>

struct sqlite3;

namespace ado {
class Connection;
}

namespace dbschema {

// The schema version a database of this build carries in PRAGMA user_version. 0 is a file made
// before versions were kept; 2 had no index for the next document number; 3 none for the
// movements of a balance; 4 derived the article's column of a balance from the position's; 5
// indexed the next document number on CAST(NUMERO AS INTEGER).
constexpr int kSchemaVersion = 6;

// Applies the ledger objects (view of unit factors, balance index, triggers) on `db`; part of
// every schema application and of the upgrade.
bool ApplyLedger(sqlite3* db, QString* error);

// Brings a database made by an earlier build up to date, in one write transaction: the ledger's
// triggers, view and indexes; every movement and balance rounded to 4 decimals; balances kept in
// another unit than their position's converted into it, and the position's column derived from
// the article's where the units convert; the schema version. Rows are never
// removed. A file that is up to date, or that holds no ledger tables, is left as it is. The SQL
// Server functions and collation must be registered on `db`. On failure nothing changes and
// `error` (when given) says why; `sqliteCode` gets SQLite's result code.
bool UpgradeDatabase(sqlite3* db, QString* error, int* sqliteCode = nullptr);

// What the checker found. A fault names the object and what is wrong with it.
struct LedgerReport {
  long balances = 0;
  long movements = 0;
  long documents = 0;
  long unconvertible = 0;  // balances the replay cannot check: a movement without equivalence
  QStringList faults;
  bool Ok() const { return faults.isEmpty(); }
  QString Summary() const;
};

// Checks the invariants of the ledger on `db` (functions and collation registered):
// - every balance equals the replay of its movement rows converted into its units, to 4
//   decimals; the article's column is the position's converted when the units convert;
// - every movement with a position has its balance, and no balance is kept twice;
// - every quantity and balance stored at 4 decimals (a balance below zero is no fault: the
//   replay says whether its movements explain it);
// - every transfer document's rows sum to zero per article, lot and unit;
// - no document key is shared by two workstations (users).
// Balances must all come from movements (a fixture seeds its stock with movement rows).
LedgerReport CheckLedger(sqlite3* db);
// The same checks through the program's own connection, on whichever engine it is open (the
// queries go through Execute, as the program's own do).
LedgerReport CheckLedger(ado::Connection& cnn);

}  // namespace dbschema
