#pragma once
// A test that runs on the test run's PostgreSQL server only: its database made the one way
// (support/base_prueba.h, the reference schema), a libpq connection to it as its login role, and
// the few calls the tests make on it.

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QRegularExpression>
#include <QString>
#include <memory>

#include "db/pg_schema.h"
#include "platform/ado/connection.h"
#include "platform/ado/provider.h"
#include "platform/ado/recordset.h"
#include "support/base_prueba.h"
#include "support/filas.h"
#include "support/muestra.h"
#include "support/raises.h"
#include "support/testutil.h"

namespace pgtest {

using Conexion = std::unique_ptr<PGconn, decltype(&PQfinish)>;

// A connection of its own to `conninfo`; check PQstatus.
inline Conexion Conectar(const QString& conninfo) {
  return Conexion(PQconnectdb(conninfo.toUtf8().constData()), &PQfinish);
}

// What a statement did: the first value it returned ("none" without rows), or the SQLSTATE and
// message of its failure.
struct Resultado {
  bool ok = false;
  QString valor;
  QString estado;
  QString mensaje;
};

inline Resultado Ejecutar(PGconn* cnn, const QString& sql) {
  Resultado out;
  std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(cnn, sql.toUtf8().constData()), &PQclear);
  const ExecStatusType s = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
  out.ok = s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
  if (!out.ok) {
    const char* estado = r ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
    out.estado = QString::fromUtf8(estado ? estado : "");
    out.mensaje = QString::fromUtf8(PQerrorMessage(cnn)).trimmed();
  } else if (s == PGRES_TUPLES_OK) {
    out.valor = PQntuples(r.get()) == 0 || PQgetisnull(r.get(), 0, 0)
                    ? QStringLiteral("none")
                    : QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
  }
  return out;
}

class BaseServidor : public ::testing::Test {
 protected:
  void SetUp() override {
    fx = tf_test::NuevaBase(home.path(), QStringLiteral("SRV"), QStringLiteral("TF_PRUEBA"), true);
    ASSERT_TRUE(fx->ok()) << fx->error();
    nombre = fx->database();
    cnn = Conectar(Conninfo());
    ASSERT_EQ(PQstatus(cnn.get()), CONNECTION_OK) << PQerrorMessage(cnn.get());
  }
  void TearDown() override {
    cnn.reset();
    fx.reset();
  }

  // The test database as its login role.
  QString Conninfo() const {
    const QString server = dbschema::pg::ServerName(nombre);
    return dbschema::pg::Conninfo(admin, server) + QStringLiteral(" user='%1'").arg(server);
  }
  bool Exec(const QString& sql) {
    ultimo = Ejecutar(cnn.get(), sql);
    return ultimo.ok;
  }
  QString Scalar(const QString& sql) {
    ultimo = Ejecutar(cnn.get(), sql);
    return ultimo.ok ? ultimo.valor : QStringLiteral("error: ") + ultimo.mensaje;
  }
  std::string error() const { return ultimo.mensaje.toStdString(); }

  testutil::TempHome home;
  const QString admin = tf_test::PgConninfo();
  std::unique_ptr<dbschema::Fixture> fx;
  QString nombre;  // the database as the suite names it (mixed case)
  Conexion cnn{nullptr, &PQfinish};
  Resultado ultimo;
};

// The program's connection (ado::Connection) on a test database holding the sample rows
// (support/muestra.h). No datos/ folder: every Server is a PostgreSQL server.
class PgTest : public BaseServidor {
 protected:
  void SetUp() override {
    ado::SetDataRoot(home.path());
    ado::faults::Reset();
    BaseServidor::SetUp();
    if (HasFatalFailure()) return;
    database_ = nombre;
    ASSERT_TRUE(tf_test::SembrarMuestra(*fx)) << fx->error();
    cnn_ = Open();
  }
  void TearDown() override {
    cnn_.reset();
    ado::faults::Reset();
    ado::SetDataRoot({});
    BaseServidor::TearDown();
  }

  // "host:port" of the server, as a connection string's Server names it.
  QString ServerName() const { return fx->server(); }
  // The program's connection string of `database` on the test server, as its administrator.
  QString ConnectionText(const QString& database) const {
    const QString user = QRegularExpression(QStringLiteral("user=(\\S+)")).match(admin).captured(1);
    return "PROVIDER=SQLOLEDB;Server=" + ServerName() + ";Database =" + database + ";UId=" + user +
           ";Pwd=;";
  }
  std::shared_ptr<ado::Connection> Open() {
    auto c = std::make_shared<ado::Connection>();
    c->Open(ConnectionText(database_));
    return c;
  }
  // Runs `sql` as the server's administrator; the server's message when it fails.
  QString Admin(const QString& sql) { return fx->Exec(sql) ? QString() : fx->error(); }

  // The rows of a query as "a|b" lines.
  QString Rows(const QString& sql, ado::Connection* on = nullptr) {
    ado::Recordset rs;
    rs.Open(sql, on ? on->shared_from_this() : cnn_);
    return tf_test::Rows(rs);
  }

  QString database_;
  std::shared_ptr<ado::Connection> cnn_;
};

}  // namespace pgtest
