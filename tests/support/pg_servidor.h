#pragma once
// The private PostgreSQL server of a test run (scripts/pg-instance.sh, started by ctest's fixture
// "pg_server" before the tests that need it). Its libpq connection string is TF_PG_CONNINFO when
// set, else the one the script wrote into the build's pg/ folder; empty when there is none.

#include <QFile>
#include <QString>
#include <cstdlib>

namespace tf_test {

inline QString PgConninfo() {
  if (const char* env = std::getenv("TF_PG_CONNINFO"); env && *env) return QString::fromUtf8(env);
#ifdef TF_PG_DIR
  QFile f(QStringLiteral(TF_PG_DIR "/conninfo"));
  if (f.open(QIODevice::ReadOnly)) return QString::fromUtf8(f.readAll()).trimmed();
#endif
  return {};
}

}  // namespace tf_test
