#pragma once
// A small database builder for tests: a database created from the reference schema where the
// provider looks for it, and a few rows put into it.

#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

struct sqlite3;

namespace dbschema {

// Where the provider finds database `database` of server `server` under the program folder
// `root`: <root>/datos/<server>/<database>.db.
QString DatabasePath(const QString& root, const QString& server, const QString& database);

// Creates the database at DatabasePath(root, server, database) and keeps a connection to it
// (with the SQL Server functions and collation registered) until destroyed or Close()d.
// Construction never throws: check ok() and error().
class Fixture {
 public:
  using Row = std::vector<std::pair<QString, QVariant>>;

  Fixture(const QString& root, const QString& server, const QString& database);
  ~Fixture();
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;

  bool ok() const { return db_ != nullptr; }
  const QString& error() const { return error_; }
  const QString& path() const { return path_; }
  sqlite3* handle() const { return db_; }

  // Inserts one row: {{"COLUMN", value}, ...}. A null QVariant is NULL, bool is 0/1, QDate and
  // QDateTime are ISO 8601 text, numbers and text are bound as they are.
  bool Insert(const QString& table, const Row& row);

  // Runs SQLite text (one or more statements separated by ";").
  bool Exec(const QString& sql);

  // The first column of the first row of a query (SQL NULL gives a null QString variant); an
  // invalid QVariant when there is no row or the query fails (error() then says why).
  QVariant Scalar(const QString& sql);

  // Closes the connection; the file stays for the code under test.
  void Close();

 private:
  bool Fail();

  QString path_;
  QString error_;
  sqlite3* db_ = nullptr;
};

}  // namespace dbschema
