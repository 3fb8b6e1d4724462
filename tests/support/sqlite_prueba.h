#pragma once
// Runs SQLite text on a handle of a test's own.

#include <sqlite3.h>

#include <QString>

namespace tf_test {

// Whether every statement of `sql` ran.
inline bool Exec(sqlite3* db, const QString& sql) {
  return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace tf_test
