#pragma once
// The one way a test makes its database: dbschema::Fixture on the reference schema (the one the
// program itself creates). A file in the program folder's datos/<server>/, or, in a test program
// built with TF_MOTOR_PG (or asked for), a database of its own on the test run's PostgreSQL
// server, under a name of its own and dropped with the fixture. server() and database() say
// where the program finds it.

#include <gtest/gtest.h>

#include <QString>
#include <memory>

#include "db/fixture.h"
#include "support/pg_servidor.h"

namespace tf_test {

#ifdef TF_MOTOR_PG
inline constexpr bool kEnServidor = true;
#else
inline constexpr bool kEnServidor = false;
#endif

// Database `database` of server folder `server` under the program folder `root`, or its namesake
// on the test run's server when `enServidor`. Check ok() and error(): without a server it is not
// ok, never a file in its place.
inline std::unique_ptr<dbschema::Fixture> NuevaBase(const QString& root, const QString& server,
                                                    const QString& database,
                                                    bool enServidor = kEnServidor) {
  QString admin;
  if (enServidor) {
    admin = PgConninfo();
    if (admin.isEmpty()) {
      ADD_FAILURE() << "no PostgreSQL server: run the tests through ctest";
      admin = QStringLiteral("dbname=postgres");  // names no host: the fixture fails
    }
  }
  return std::make_unique<dbschema::Fixture>(root, server, database, admin);
}

}  // namespace tf_test
