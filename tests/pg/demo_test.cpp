// The demo built on a PostgreSQL server: the same data as the demo files, a login role per
// database, and the same refusal and forced rebuild.

#include "demo/demo.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/ado/translator.h"
#include "support/servidor_prueba.h"
#include "testutil.h"

namespace {

// What the two builds are compared by: every table's rows, and sums of what they hold.
const char* const kMedidas[][2] = {
    {"QUARNEL_DEMO", "SELECT COUNT(*) FROM TA_CONFIGURACION"},
    {"QUARNEL_DEMO", "SELECT COUNT(*) FROM TA_USUARIOS WHERE Administrador = 1"},
    {"QUARNEL_DEMO", "SELECT COUNT(*) FROM TA_USUARIOS"},
    {"QUARNEL_DEMO", "SELECT COUNT(*) FROM V_TA_UnidadNegocio"},
    {"QUARNEL_DEMO", "SELECT COUNT(*) FROM V_TA_DEPOSITO"},
    {"QUARNEL_DEMO", "SELECT COUNT(*) FROM V_TA_MotivoStock"},
    {"QUARNEL_DEMO", "SELECT COUNT(*) FROM V_TA_FAMILIAS"},
    {"QUARNEL_DEMO", "SELECT COUNT(*) FROM v_ta_tipoarticulo"},
    {"QUARNEL_DEMO",
     "SELECT COUNT(*) || '/' || SUM(SUSPENDIDO) || '/' || SUM(UsaLote) FROM "
     "V_MA_ARTICULOS"},
    {"QUARNEL_DEMO", "SELECT COUNT(*) || '/' || CAST(SUM(Coeficiente) AS INTEGER) FROM S_TA_EQUIV"},
    {"QUARNEL_DEMO",
     "SELECT COUNT(*) || '/' || SUM(TITULO) || '/' || SUM(HABILITADO) || '/' || "
     "CAST(SUM(CAPACIDAD) AS INTEGER) || '/' || COUNT(IdArticulo) FROM "
     "MA_POSICIONES"},
    {"QUARNEL_DEMO",
     "SELECT COUNT(*) || '/' || CAST(ROUND(SUM(saldoPOSICION) * 10000) AS "
     "INTEGER) || '/' || CAST(ROUND(SUM(SaldoArticulo) * 10000) AS INTEGER) || "
     "'/' || COUNT(NroLote) FROM ac_saldoslayout"},
    {"QUARNEL_DEMO", "SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'motivostockdefault'"},
    {"VE_ZIZODIRIZUZO",
     "SELECT COUNT(*) || '/' || MAX(VALOR) FROM TA_CONFIGURACION WHERE "
     "CLAVE = 'timeout' AND GRUPO = 'BaseDeDatos'"},
};

// Reads one measure from a demo file: the first column of the first row as text, "none" when the
// file does not open or the query gives no row or a NULL, and SQLite's own error text when the
// query does not prepare, so any of these shows up as a mismatch against the server's value.
QString SqliteScalar(const QString& path, const char* sql) {
  sqlite3* db = nullptr;
  QString out = QStringLiteral("none");
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    // The functions are registered before the statement is prepared, because a query that calls a
    // function the connection lacks fails at prepare time.
    ado::RegisterSqlServerFunctions(db);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
      out = QString::fromUtf8(sqlite3_errmsg(db));
    else if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
      out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    // Finalizing a null statement does nothing, so this line also serves the path where prepare
    // failed.
    sqlite3_finalize(st);
  }
  // Runs even when the open failed: SQLite may hand back a handle on failure, and closing a null
  // handle does nothing.
  sqlite3_close(db);
  return out;
}

// Each test reaches the server through the administrator conninfo, and whatever it built is
// dropped afterwards.
struct DemoPg : ::testing::Test {
  QString admin = tf_test::PgConninfo();

  void SetUp() override {
    // An empty conninfo means no server was set up, and a failed assertion in SetUp keeps the test
    // body from running.
    ASSERT_FALSE(admin.isEmpty()) << "no PostgreSQL server: run the tests through ctest";
  }
  void TearDown() override {
    // Both demo databases are dropped even when the test failed before building them; DropDatabase
    // also succeeds on a database that is not there.
    for (const char* db : {dbschema::kDemoDatabase, dbschema::kDemoStatisticsDatabase}) {
      QString error;
      EXPECT_TRUE(dbschema::pg::DropDatabase(admin, db, &error)) << error.toStdString();
    }
  }
  // A value read from a demo database as its own login role.
  QString Scalar(const char* database, const char* sql) {
    // ServerName lowercases the demo name, so QUARNEL_DEMO is reached as the database and login
    // role quarnel_demo.
    const QString server = dbschema::pg::ServerName(database);
    pgtest::Conexion cnn = pgtest::Conectar(dbschema::pg::Conninfo(admin, server) +
                                            QStringLiteral(" user='%1'").arg(server));
    const pgtest::Resultado r = pgtest::Ejecutar(cnn.get(), sql);
    // A failed query returns the server's message, which then shows in the failing comparison
    // instead of an empty value.
    return r.ok ? r.valor : r.mensaje;
  }
};

TEST_F(DemoPg, TheServerHoldsTheSameDemoAsTheFiles) {
  testutil::TempHome home;
  dbschema::DemoReport archivos, servidor;
  QString error;
  ASSERT_TRUE(
      dbschema::CreateDemo(home.path(), {dbschema::DemoSize::Small, false}, &archivos, &error))
      << error.toStdString();
  ASSERT_TRUE(
      dbschema::CreateServerDemo(admin, {dbschema::DemoSize::Small, false}, &servidor, &error))
      << error.toStdString();
  EXPECT_EQ(servidor.mainPath, "quarnel_demo");
  EXPECT_EQ(servidor.statisticsPath, "ve_zizodirizuzo");
  EXPECT_EQ(servidor.positions, archivos.positions);
  EXPECT_EQ(servidor.balances, archivos.balances);
  // Each measure runs against the file of its database: the main file for QUARNEL_DEMO, the
  // statistics file for any other name.
  for (const auto& m : kMedidas) {
    const QString file = QString::fromLatin1(m[0]) == dbschema::kDemoDatabase
                             ? archivos.mainPath
                             : archivos.statisticsPath;
    EXPECT_EQ(Scalar(m[0], m[1]), SqliteScalar(file, m[1])) << m[1];
  }
  EXPECT_EQ(Scalar(dbschema::kDemoDatabase,
                   "SELECT current_user || ' ' || pg_get_userbyid(datdba) FROM pg_database "
                   "WHERE datname = current_database()"),
            "quarnel_demo quarnel_demo");

  // Built again: refused without force, replaced whole with it.
  EXPECT_FALSE(
      dbschema::CreateServerDemo(admin, {dbschema::DemoSize::Small, false}, nullptr, &error));
  // The refusal names both databases that are already there.
  EXPECT_TRUE(error.contains("quarnel_demo, ve_zizodirizuzo")) << error.toStdString();
  ASSERT_TRUE(dbschema::CreateServerDemo(admin, {dbschema::DemoSize::Small, true}, nullptr, &error))
      << error.toStdString();
  EXPECT_EQ(Scalar(dbschema::kDemoDatabase, kMedidas[11][1]),
            SqliteScalar(archivos.mainPath, kMedidas[11][1]));
  // No temporary database ending in _nueva is left behind; the backslash makes LIKE match the
  // underscore itself instead of any one character.
  EXPECT_EQ(Scalar(dbschema::kDemoDatabase,
                   "SELECT COUNT(*) FROM pg_database WHERE datname LIKE '%\\_nueva'"),
            "0");

  // A rebuild that fails part way (its builder, who is no superuser, cannot take the statistics
  // database's role once the main database is built) keeps the old demo whole: a row written
  // into it is still there.
  pgtest::Conexion su = pgtest::Conectar(admin);
  // The builder role is dropped first so that one left over from an interrupted run does not make
  // CREATE ROLE fail.
  for (const char* sql : {"DROP ROLE IF EXISTS tf_demo_armador",
                          "CREATE ROLE tf_demo_armador LOGIN CREATEDB CREATEROLE",
                          "ALTER ROLE ve_zizodirizuzo SUPERUSER"})
    ASSERT_TRUE(pgtest::Ejecutar(su.get(), sql).ok) << sql;
  // RETURNING hands the written value back through Scalar, so this both writes the marker row and
  // checks the write.
  EXPECT_EQ(Scalar(dbschema::kDemoDatabase,
                   "INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO, VALOR) VALUES ('VIEJA', 'DATOS', "
                   "'si') RETURNING VALOR"),
            "si");
  const QString armador = dbschema::pg::Conninfo(admin, "postgres") + " user=tf_demo_armador";
  EXPECT_FALSE(
      dbschema::CreateServerDemo(armador, {dbschema::DemoSize::Small, true}, nullptr, &error));
  EXPECT_TRUE(error.contains("superuser")) << error.toStdString();
  // The marker row, looked up here by 'vieja' in lower case, must still be in the main database
  // after the failed rebuild.
  EXPECT_EQ(
      Scalar(dbschema::kDemoDatabase, "SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'vieja'"),
      "si");
  // The statistics database still matches its file, so the failure left neither database changed.
  EXPECT_EQ(Scalar(dbschema::kDemoStatisticsDatabase, kMedidas[13][1]),
            SqliteScalar(archivos.statisticsPath, kMedidas[13][1]));
  EXPECT_EQ(Scalar(dbschema::kDemoDatabase,
                   "SELECT COUNT(*) FROM pg_database WHERE datname LIKE '%\\_nueva'"),
            "0");
  // Only the builder role is dropped here; the statistics database and its role go in TearDown.
  EXPECT_TRUE(pgtest::Ejecutar(su.get(), "DROP ROLE tf_demo_armador").ok);
}

}  // namespace
