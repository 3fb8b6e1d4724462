#pragma once
// Owners of SQLite handles for code that talks to SQLite directly: a prepared statement is
// finalized, and a database closed, on every way out.

#include <sqlite3.h>

#include <memory>

namespace ado {

struct FinalizeStatement {
  void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};

struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

using StatementHandle = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;
using DatabaseHandle = std::unique_ptr<sqlite3, CloseDatabase>;

// sqlite3_prepare_v2 into `out`, which finalizes what it held before. Returns SQLite's code;
// `out` is empty when the text held no statement or could not be prepared.
inline int Prepare(sqlite3* db, const char* sql, int bytes, StatementHandle& out,
                   const char** tail = nullptr) {
  sqlite3_stmt* st = nullptr;
  const int rc = sqlite3_prepare_v2(db, sql, bytes, &st, tail);
  out.reset(st);
  return rc;
}

}  // namespace ado
