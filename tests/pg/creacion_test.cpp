// A database created on a PostgreSQL server: its login role owns it and everything in it, it
// carries its schema version, and a creation or a schema that fails leaves nothing behind.

#include <gtest/gtest.h>

#include "support/servidor_prueba.h"

namespace {

using CreacionPg = pgtest::BaseServidor;

TEST_F(CreacionPg, TheLoginRoleOwnsTheDatabaseAndItsObjects) {
  const QString server = dbschema::pg::ServerName(nombre);
  EXPECT_EQ(server, nombre.toLower());
  EXPECT_EQ(Scalar("SELECT current_user || ' ' || pg_get_userbyid(datdba) FROM pg_database WHERE "
                   "datname = current_database()"),
            server + " " + server);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                   "WHERE n.nspname = 'public' AND pg_get_userbyid(c.relowner) <> current_user"),
            "0");
  EXPECT_EQ(Scalar("SELECT rolcanlogin FROM pg_roles WHERE rolname = current_user"), "t");
  EXPECT_EQ(Scalar("SELECT version FROM VERSION_ESQUEMA"),
            QString::number(dbschema::kSchemaVersion));
}

TEST_F(CreacionPg, ACreationThatCannotBeDoneSaysWhyAndChangesNothing) {
  struct Caso {
    QString base;
    const char* mensaje;
  };
  const Caso casos[] = {
      {nombre, "already exists"},
      {nombre.toLower(), "already exists"},
      {"QUARNEL-DEMO", "cannot be used"},
      {"1QUARNEL", "cannot be used"},
      {"", "cannot be used"},
  };
  for (const Caso& c : casos) {
    QString error;
    EXPECT_FALSE(dbschema::pg::CreateDatabase(admin, c.base, &error)) << c.base.toStdString();
    EXPECT_TRUE(error.contains(c.mensaje)) << error.toStdString();
  }
  // The database of that name is the one that was there.
  EXPECT_EQ(Scalar("SELECT version FROM VERSION_ESQUEMA"),
            QString::number(dbschema::kSchemaVersion));
  // A schema that fails part way leaves nothing of itself.
  // A schema that fails part way (its last view's name is taken) leaves nothing of itself.
  ASSERT_TRUE(
      Exec("CREATE SCHEMA otra; CREATE TABLE otra.SS_MA_CUENTAS (x INT); "
           "SET search_path = otra"))
      << error();
  QString error;
  EXPECT_FALSE(dbschema::pg::ApplySchema(cnn.get(), &error));
  EXPECT_TRUE(error.contains("already exists")) << error.toStdString();
  EXPECT_EQ(Scalar("SELECT (SELECT COUNT(*) FROM pg_class c JOIN pg_namespace n ON n.oid = "
                   "c.relnamespace WHERE n.nspname = 'otra') + (SELECT COUNT(*) FROM pg_collation "
                   "c JOIN pg_namespace n ON n.oid = c.collnamespace WHERE n.nspname = 'otra')"),
            "1");
}

TEST_F(CreacionPg, ADroppedDatabaseTakesItsLoginWithIt) {
  const QString otra = nombre + "_B";
  QString error;
  ASSERT_TRUE(dbschema::pg::CreateDatabase(admin, otra, &error)) << error.toStdString();
  const QString server = dbschema::pg::ServerName(otra);
  EXPECT_EQ(Scalar(QString("SELECT COUNT(*) FROM pg_roles WHERE rolname = '%1'").arg(server)), "1");
  ASSERT_TRUE(dbschema::pg::DropDatabase(admin, otra, &error)) << error.toStdString();
  EXPECT_EQ(Scalar(QString("SELECT (SELECT COUNT(*) FROM pg_roles WHERE rolname = '%1') + "
                           "(SELECT COUNT(*) FROM pg_database WHERE datname = '%1')")
                       .arg(server)),
            "0");
  EXPECT_TRUE(dbschema::pg::DropDatabase(admin, otra, &error)) << error.toStdString();
}

// An administrator who may create roles and databases, but is no superuser.
TEST_F(CreacionPg, AnAdministratorWhoIsNoSuperuserCreatesAndDropsADatabase) {
  const QString armador = dbschema::pg::ServerName(nombre) + "_armador";
  const QString otra = nombre + "_C";
  pgtest::Conexion su = pgtest::Conectar(admin);
  ASSERT_TRUE(
      pgtest::Ejecutar(su.get(), "CREATE ROLE " + armador + " LOGIN CREATEDB CREATEROLE").ok);
  const QString suyo = dbschema::pg::Conninfo(admin, "postgres") + " user='" + armador + "'";
  QString error;
  EXPECT_TRUE(dbschema::pg::CreateDatabase(suyo, otra, &error)) << error.toStdString();
  EXPECT_EQ(Scalar(QString("SELECT pg_get_userbyid(datdba) FROM pg_database WHERE datname = '%1'")
                       .arg(otra.toLower())),
            otra.toLower());
  EXPECT_TRUE(dbschema::pg::DropDatabase(suyo, otra, &error)) << error.toStdString();
  EXPECT_EQ(
      Scalar(QString("SELECT COUNT(*) FROM pg_roles WHERE rolname = '%1'").arg(otra.toLower())),
      "0");
  EXPECT_TRUE(pgtest::Ejecutar(su.get(), "DROP ROLE " + armador).ok);
}

}  // namespace
