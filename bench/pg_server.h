#pragma once
// The PostgreSQL server of a benchmark run: the one a libpq connection string names (flag
// --pg_conninfo=... or the environment's TF_PG_CONNINFO), else a private one started with
// scripts/pg-instance.sh in a temporary folder and stopped at the end of the run. Its databases
// are made with dbschema::pg::CreateDatabase and dropped at the end.

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "db/pg_schema.h"

namespace bench_pg {

// A database of the server, as the ADO layer and as raw libpq reach it (as its login role).
struct Database {
  QString name;
  QString adoConnection;  // an ADO connection string: Server=host:port
  QString conninfo;       // libpq
};

class Server {
 public:
  // Takes --pg_conninfo=<libpq string> out of argv (before the benchmark library reads it).
  static void TakeFlag(int& argc, char** argv) {
    static const char kFlag[] = "--pg_conninfo=";
    int out = 0;
    for (int i = 0; i < argc; ++i) {
      if (std::strncmp(argv[i], kFlag, sizeof kFlag - 1) == 0)
        Given() = QString::fromUtf8(argv[i] + sizeof kFlag - 1);
      else
        argv[out++] = argv[i];
    }
    argc = out;
  }

  static Server& Get() {
    static Server server;
    return server;
  }

  // A new database `name` (dropped first when a previous run left it) with the reference schema
  // and `setup` run in it as its login. Aborts the run when it cannot be made.
  Database Create(const QString& name, const char* setup) {
    QString error;
    dbschema::pg::DropDatabase(admin_, name, nullptr);
    if (!dbschema::pg::CreateDatabase(admin_, name, &error)) Die("creating " + name, error);
    Adopt(name);
    const Database db = Of(name);
    if (setup) Run(db, setup);
    return db;
  }

  // A database of the server made otherwise, dropped at the end of the run as those made here.
  void Adopt(const QString& name) { made_.push_back(name); }

  // The database `name` of the server, reached as its login (the name in lower case).
  Database Of(const QString& name) const {
    const QString role = dbschema::pg::ServerName(name);
    return {name,
            QStringLiteral("PROVIDER=SQLOLEDB;Server=%1;Database =%2;UId=%2;Pwd=%3;")
                .arg(address_, role, name),
            dbschema::pg::Conninfo(admin_, role) + QStringLiteral(" user='%1'").arg(role)};
  }

  // Runs `sql` on `db` as its login; the run stops when it fails.
  void Run(const Database& db, const QString& sql) {
    PGconn* c = Connect(db.conninfo);
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK)
      Die("running SQL on " + db.name, QString::fromUtf8(PQresultErrorMessage(r)));
    PQclear(r);
    PQfinish(c);
  }

  const QString& Admin() const { return admin_; }
  // "host:port", as an ADO connection string's Server names the server.
  const QString& Address() const { return address_; }

  PGconn* Connect(const QString& conninfo) {
    PGconn* c = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK) Die("connecting", QString::fromUtf8(PQerrorMessage(c)));
    return c;
  }

  // Drops the databases made and stops the private server. Called once, at the end of the run.
  void Shutdown() {
    for (const QString& name : made_) dbschema::pg::DropDatabase(admin_, name, nullptr);
    made_.clear();
    if (dir_) {
      std::system(Script("stop").c_str());
      dir_.reset();
    }
  }
  static bool Started() { return started_; }

 private:
  Server() {
    started_ = true;
    admin_ = Given();
    if (admin_.isEmpty()) {
      if (const char* env = std::getenv("TF_PG_CONNINFO"); env && *env)
        admin_ = QString::fromUtf8(env);
    }
    if (admin_.isEmpty()) {
      dir_ = std::make_unique<QTemporaryDir>();
      FILE* out = popen(Script("start").c_str(), "r");
      char line[512] = {};
      const bool read = out && std::fgets(line, sizeof line, out);
      if (!out || pclose(out) != 0 || !read) Die("starting the server", "pg-instance.sh failed");
      admin_ = QString::fromUtf8(line).trimmed();
    }
    PQconninfoOption* options = PQconninfoParse(admin_.toUtf8().constData(), nullptr);
    if (!options) Die("reading the connection string", admin_);
    QString host, port = QStringLiteral("5432");
    for (PQconninfoOption* o = options; o->keyword; ++o) {
      if (!o->val) continue;
      if (std::strcmp(o->keyword, "host") == 0 || std::strcmp(o->keyword, "hostaddr") == 0)
        host = QString::fromUtf8(o->val);
      if (std::strcmp(o->keyword, "port") == 0) port = QString::fromUtf8(o->val);
    }
    PQconninfoFree(options);
    if (host.isEmpty() || host.startsWith(QLatin1Char('/')))
      Die("reading the connection string", "it names no TCP host: " + admin_);
    address_ = host + QLatin1Char(':') + port;
  }

  std::string Script(const char* command) const {
    return std::string(TF_SOURCE_DIR "/scripts/pg-instance.sh ") + command + " '" +
           dir_->path().toStdString() + "'";
  }

  [[noreturn]] void Die(const QString& what, const QString& why) {
    std::fprintf(stderr, "PostgreSQL server: %s: %s\n", qPrintable(what), qPrintable(why));
    Shutdown();
    std::exit(1);
  }

  static QString& Given() {
    static QString given;
    return given;
  }

  inline static bool started_ = false;
  std::unique_ptr<QTemporaryDir> dir_;
  QString admin_, address_;
  std::vector<QString> made_;
};

// Ends the run's use of the server, when the run used one.
inline void Shutdown() {
  if (Server::Started()) Server::Get().Shutdown();
}

// Runs the benchmarks; a failure that escapes them does not leave the private server running.
inline void RunBenchmarks() {
  try {
    benchmark::RunSpecifiedBenchmarks();
  } catch (...) {
    Shutdown();
    throw;
  }
}

}  // namespace bench_pg
