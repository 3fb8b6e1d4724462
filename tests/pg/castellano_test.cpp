// Connection failures on a server whose messages are in Spanish, seen from a workstation whose
// messages are in Spanish too: each is the same native error as in English, told by what the
// server answered (its SQLSTATE) and the connection's state, never by the words.

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/ado/connection.h"
#include "support/raises.h"
#include "support/servidor_prueba.h"

namespace {

const QString kCarpeta = QStringLiteral(TF_PG_DIR "_es");
// The locale goes where the server's user can read it too, whatever the build folder's parents
// allow (built once, kept for later runs).
const QString kLocales = QDir::tempPath() + QStringLiteral("/tf-locales");

// Runs a program with LOCPATH at the private locales; its output, or nothing when it failed.
std::optional<QString> Correr(const QString& programa, const QStringList& argumentos) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LOCPATH"), kLocales);
  p.setProcessEnvironment(env);
  p.start(programa, argumentos);
  if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    return std::nullopt;
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

std::optional<QString> Script(const char* orden, const QString& servidor) {
  return Correr(QStringLiteral("bash"), {QStringLiteral(TF_SOURCE_DIR "/scripts/pg-instance.sh"),
                                         QString::fromLatin1(orden), servidor});
}

// A private server under the build folder, in a folder of its own per test (tests may run at
// once), with lc_messages es_ES.UTF-8 (the locale built into a folder of its own and found
// through LOCPATH), a login "clave" that must give its password and a database that takes no
// connections. Stopped when it goes.
struct ServidorEnCastellano {
  QString conninfo;
  QString omitido;  // why the machine cannot run it
  const QString carpeta_;

  explicit ServidorEnCastellano(const char* carpeta)
      : carpeta_(kCarpeta + u'/' + QString::fromLatin1(carpeta)) {
    if (!QDir(kLocales + QStringLiteral("/es_ES.UTF-8")).exists()) {
      QDir().mkpath(kLocales);
      if (!Correr(QStringLiteral("localedef"),
                  {QStringLiteral("-i"), QStringLiteral("es_ES"), QStringLiteral("-f"),
                   QStringLiteral("UTF-8"), kLocales + QStringLiteral("/es_ES.UTF-8")})) {
        omitido = QStringLiteral("the es_ES.UTF-8 locale cannot be built on this machine");
        return;
      }
    }
    Script("stop", carpeta_);
    QDir(carpeta_).removeRecursively();
    const std::optional<QString> primero = Script("start", carpeta_);
    if (!primero) return;
    {
      pgtest::Conexion admin = pgtest::Conectar(*primero);
      for (const char* sql : {"ALTER SYSTEM SET lc_messages = 'es_ES.UTF-8'",
                              "CREATE ROLE clave LOGIN PASSWORD 'secreta'",
                              "CREATE DATABASE cerrada ALLOW_CONNECTIONS false"}) {
        if (!pgtest::Ejecutar(admin.get(), QString::fromLatin1(sql)).ok) return;
      }
    }
    QFile hba(carpeta_ + QStringLiteral("/data/pg_hba.conf"));
    if (!hba.open(QIODevice::ReadWrite)) return;
    const QByteArray reglas = "host all clave 127.0.0.1/32 scram-sha-256\n" + hba.readAll();
    hba.seek(0);
    hba.write(reglas);
    hba.close();
    Script("stop", carpeta_);
    if (const std::optional<QString> segundo = Script("start", carpeta_)) conninfo = *segundo;
  }
  ~ServidorEnCastellano() { Script("stop", carpeta_); }

  // "host,port" as the program's connection strings name it.
  QString Direccion() const {
    return QRegularExpression(QStringLiteral("host=(\\S+)")).match(conninfo).captured(1) + u',' +
           QRegularExpression(QStringLiteral("port=(\\d+)")).match(conninfo).captured(1);
  }
};

// The workstation's messages in Spanish while it lives.
struct MensajesEnCastellano {
  std::string antes = std::setlocale(LC_MESSAGES, nullptr);
  bool ok = false;
  MensajesEnCastellano() {
    setenv("LOCPATH", kLocales.toUtf8().constData(), 1);
    ok = std::setlocale(LC_MESSAGES, "es_ES.UTF-8") != nullptr;
  }
  ~MensajesEnCastellano() {
    std::setlocale(LC_MESSAGES, antes.c_str());
    unsetenv("LOCPATH");
  }
};

TEST(Castellano, ConnectionFailuresAreToldByWhatTheServerAnsweredNotByItsWords) {
  ServidorEnCastellano servidor("srv");
  if (!servidor.omitido.isEmpty()) GTEST_SKIP() << servidor.omitido.toStdString();
  ASSERT_FALSE(servidor.conninfo.isEmpty()) << "the private server did not start";
  MensajesEnCastellano mensajes;
  ASSERT_TRUE(mensajes.ok);

  // Both sides speak Spanish.
  pgtest::Conexion c =
      pgtest::Conectar(QString(servidor.conninfo).replace("dbname=postgres", "dbname=nada"));
  ASSERT_TRUE(QString::fromUtf8(PQerrorMessage(c.get())).contains("no existe"))
      << PQerrorMessage(c.get());
  c = pgtest::Conectar("host=no-such-host.invalid dbname=x");
  ASSERT_TRUE(QString::fromUtf8(PQerrorMessage(c.get())).contains("no se pudo"))
      << PQerrorMessage(c.get());

  const QString s = servidor.Direccion();
  const struct {
    const char* caso;
    QString texto;
    long nativo;  // 0: it opens
  } casos[] = {
      {"a database that does not exist", "Server=" + s + ";Database=tf_no_existe;UId=tf;",
       ado::kNativeCannotOpenDatabase},
      {"a login the server does not know", "Server=" + s + ";Database=postgres;UId=nadie;",
       ado::kNativeCannotOpenDatabase},
      {"a password the server refuses", "Server=" + s + ";Database=postgres;UId=clave;Pwd=mala;",
       ado::kNativeCannotOpenDatabase},
      {"no password where the server asks for one", "Server=" + s + ";Database=postgres;UId=clave;",
       ado::kNativeCannotOpenDatabase},
      {"the right password", "Server=" + s + ";Database=postgres;UId=clave;Pwd=secreta;", 0},
      {"a database that takes no connections now", "Server=" + s + ";Database=cerrada;UId=tf;",
       ado::kNativeServerNotFound},
      {"a host name that leads nowhere", "Server=no-such-host.invalid;Database=x;UId=tf;",
       ado::kNativeCannotOpenDatabase},
      {"nothing listening", "Server=127.0.0.1:1;Database=x;UId=tf;", ado::kNativeServerNotFound},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.caso);
    ado::Connection cnn;
    const long numero = testutil::ErrorOf([&] { cnn.Open("PROVIDER=SQLOLEDB;" + k.texto); });
    if (k.nativo == 0) {
      EXPECT_EQ(numero, 0);
      EXPECT_EQ(cnn.State(), ado::adStateOpen);
      continue;
    }
    EXPECT_EQ(numero, ado::kErrUnspecified);
    ASSERT_EQ(cnn.Errors().Count(), 1);
    EXPECT_EQ(cnn.Errors().Item(0).NativeError, k.nativo);
    EXPECT_EQ(cnn.State(), ado::adStateClosed);
    // The server's words, without the codes and source locations libpq was asked for.
    const QString descripcion = cnn.Errors().Item(0).Description;
    EXPECT_FALSE(descripcion.contains(QRegularExpression(":  [0-9A-Z]{5}: |\\.c:\\d+")))
        << descripcion.toStdString();
  }
}

}  // namespace

// The object a failed statement names, on a server whose messages are in Spanish: told by where
// the server points in the statement as it was sent (after characters of more than one byte,
// under a savepoint in a transaction, in a prepared statement with its values as parameters),
// never by its words. The name is as it was sent: a quoted one as the translator gives it.
TEST(Castellano, TheObjectAStatementNamesIsToldByWhereTheServerPoints) {
  ServidorEnCastellano servidor("objetos");
  if (!servidor.omitido.isEmpty()) GTEST_SKIP() << servidor.omitido.toStdString();
  ASSERT_FALSE(servidor.conninfo.isEmpty()) << "the private server did not start";
  {
    pgtest::Conexion admin = pgtest::Conectar(servidor.conninfo);
    ASSERT_TRUE(pgtest::Ejecutar(admin.get(), QStringLiteral("CREATE TABLE articulos (id int, "
                                                             "nombre text)"))
                    .ok);
  }
  ado::Connection cnn;
  cnn.Open("PROVIDER=SQLOLEDB;Server=" + servidor.Direccion() + ";Database=postgres;UId=tf;");
  const struct {
    const char* sql;
    long nativo;
    const char* descripcion;
    bool enTransaccion;
  } casos[] = {
      {"SELECT * FROM V_MV_NADA", ado::kNativeInvalidObject, "Invalid object name 'V_MV_NADA'.",
       false},
      {"SELECT id FROM articulos WHERE nombre = 'ñandú' AND id IN (SELECT id FROM "
       "\"Más_Artículos\")",
       ado::kNativeInvalidObject, "Invalid object name 'más_artículos'.", false},
      {"SELECT Nombre, Precio FROM articulos", ado::kNativeInvalidColumn,
       "Invalid column name 'Precio'.", false},
      {"SELECT id FROM articulos WHERE nombre = 'año' AND Falta = 2", ado::kNativeInvalidColumn,
       "Invalid column name 'Falta'.", false},
      {"UPDATE articulos SET nombre = 'ñ' WHERE Ausente = 1", ado::kNativeInvalidColumn,
       "Invalid column name 'Ausente'.", true},
      {"DELETE FROM Ningúna WHERE id = 1", ado::kNativeInvalidObject,
       "Invalid object name 'Ningúna'.", true},
      {"SELECT nombre FROM articulos WHERE nombre = 'ñu' AND id = = 1", ado::kNativeSyntax,
       "Incorrect syntax near '='.", false},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.sql);
    if (k.enTransaccion) cnn.BeginTrans();
    EXPECT_NE(testutil::ErrorOf([&] { cnn.Execute(QString::fromUtf8(k.sql)); }), 0);
    ASSERT_GE(cnn.Errors().Count(), 1);
    EXPECT_EQ(cnn.Errors().Item(0).NativeError, k.nativo);
    EXPECT_EQ(cnn.Errors().Item(0).Description, QString::fromUtf8(k.descripcion));
    if (k.enTransaccion) cnn.RollbackTrans();
  }
}
