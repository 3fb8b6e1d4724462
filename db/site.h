#pragma once
// Where whole databases live, for a builder that writes their rows through ado::Connection: a
// server folder of a program folder (the files datos/<server>/<database>.db) or a database
// server. Here they are made with this build's schema, found, put in place and removed; the
// builder reaches them with the connection string given here.

#include <QString>

namespace dbschema {

class DatabaseSite {
 public:
  // The server folder `server` of the program folder `home`. Connections find its databases
  // while ado's data root is `home` (ado::DataRootScope).
  static DatabaseSite Folder(const QString& home, const QString& server);
  // The database server that `admin` reaches (ServerAdministrator), as a user who may create
  // logins and databases.
  static DatabaseSite Server(const QString& admin);
  // The administrator's connection to the server "host[:port]", as the user the client library
  // takes from its environment.
  static QString ServerAdministrator(const QString& server);

  bool OnServer() const { return onServer_; }
  // Where `database` is: its file (its folder found without regard to case), or its name on the
  // server.
  QString Where(const QString& database) const;
  // The connection string that opens `database` as `login`, whose password is its name as the
  // suite spells it. Empty when the server cannot be named so (`error` says why).
  QString ConnectionString(const QString& database, const QString& login, QString* error) const;

  // Whether `database` is there (a file of any case in the folder). False, with `error`, when
  // that cannot be told.
  bool Exists(const QString& database, bool* exists, QString* error) const;
  // Whether the server has the login `login` (a folder has none).
  bool LoginExists(const QString& login, bool* exists, QString* error) const;
  // Creates `database` with this build's schema and no rows; on a server owned by its login
  // `login` (made when missing). Refuses one that exists. On failure nothing of it is left.
  bool Create(const QString& database, const QString& login, QString* error) const;
  // Removes `database` with all that goes with it: its journal files, or on a server its login
  // when nothing else there is the login's. One that is not there is no error.
  bool Remove(const QString& database, QString* error) const;
  // Puts `from` in the place of `to`: `to` removed first (on a server its sessions closed).
  bool Replace(const QString& from, const QString& to, QString* error) const;

 private:
  DatabaseSite() = default;
  QString FolderPath() const;

  bool onServer_ = false;
  QString home_;    // a folder's program folder
  QString server_;  // a folder's name
  QString admin_;   // a server's administrator
};

}  // namespace dbschema
