#pragma once
// A small database builder for tests: a database created from the reference schema where the
// provider looks for it, and a few rows put into it.

#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

struct sqlite3;
struct pg_conn;
typedef struct pg_conn PGconn;

namespace dbschema {

// Where the provider finds database `database` of server `server` under the program folder
// `root`: <root>/datos/<server>/<database>.db.
QString DatabasePath(const QString& root, const QString& server, const QString& database);

// Creates the database at DatabasePath(root, server, database) and keeps a connection to it
// (with the SQL Server functions and collation registered) until destroyed or Close()d.
//
// With `pgAdmin` (the libpq connection string of a user who may create roles and databases),
// the database is made on that PostgreSQL server instead (dbschema::pg::CreateDatabase), under
// a name of its own: `database`, the process id and a counter, so that tests running at once
// never meet. Its login is that name as user and password; server() and database() say where
// the program finds it, the fixture's own connection is the administrator's, and the database
// is dropped when the fixture is destroyed. Insert, Exec and Scalar then take PostgreSQL text.
//
// Construction never throws: check ok() and error().
class Fixture {
 public:
  using Row = std::vector<std::pair<QString, QVariant>>;

  Fixture(const QString& root, const QString& server, const QString& database,
          const QString& pgAdmin = {});
  ~Fixture();
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;

  bool ok() const { return db_ != nullptr || pg_ != nullptr; }
  bool onServer() const { return !pgAdmin_.isEmpty(); }
  const QString& error() const { return error_; }
  const QString& path() const { return path_; }  // empty on a server
  sqlite3* handle() const { return db_; }        // nullptr on a server
  PGconn* pg() const { return pg_; }             // nullptr on SQLite
  // The connection string's Server and Database that reach the database, and the whole
  // connection string with the database's login.
  const QString& server() const { return server_; }
  const QString& database() const { return database_; }
  QString ConnectionString() const;

  // Inserts one row: {{"COLUMN", value}, ...}. A null QVariant is NULL, bool is 0/1, QDate and
  // QDateTime are ISO 8601 text, numbers and text are bound as they are.
  bool Insert(const QString& table, const Row& row);

  // Runs the engine's text (one or more statements separated by ";").
  bool Exec(const QString& sql);

  // The first column of the first row of a query (SQL NULL gives a null QString variant); an
  // invalid QVariant when there is no row or the query fails (error() then says why).
  QVariant Scalar(const QString& sql);

  // Closes the connection; the file stays for the code under test.
  void Close();

 private:
  bool Fail();
  bool OpenOnServer();
  bool InsertOnServer(const QString& table, const Row& row);

  QString path_;
  QString server_;
  QString database_;
  QString pgAdmin_;
  QString error_;
  sqlite3* db_ = nullptr;
  PGconn* pg_ = nullptr;
  bool created_ = false;
};

}  // namespace dbschema
