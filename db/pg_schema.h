#pragma once
// Databases on a PostgreSQL server: their creation from the reference schema (db/pg/schema.sql
// and db/pg/ledger.sql), their login, and the checker of their ledger.

#include <QString>

#include "db/ledger.h"

struct pg_conn;
typedef struct pg_conn PGconn;

namespace dbschema::pg {

// The name a database (and its login role) has on the server: the name the suite gives it,
// folded to lower case as the server folds unquoted names. Empty when the name cannot be one
// (letters, digits and _ only, not starting with a digit, up to 63 characters).
QString ServerName(const QString& database);

// The libpq connection string of `database` on the server `adminConninfo` reaches, as the same
// user: `adminConninfo` with its database replaced.
QString Conninfo(const QString& adminConninfo, const QString& database);

// The libpq connection string of the server `server` names ("host" or "host:port"), to its
// maintenance database, as the user libpq takes from its environment.
QString AdminConninfo(const QString& server);

// The server `adminConninfo` reaches as an ADO connection string's Server names it,
// "host:port"; empty when it names no host by name or address (a socket folder, nothing).
QString AdoServer(const QString& adminConninfo);

// Whether the server holds the database (`role` false) or the login role (`role` true) that the
// suite calls `name` (ServerName). False, `error` saying why, when the server cannot be asked.
bool Holds(const QString& adminConninfo, const QString& name, bool role, bool* exists,
           QString* error);

// Puts database `from` in the place of `to`: `to` dropped (closing its connections), `from`
// renamed to it. Neither login role changes.
bool ReplaceDatabase(const QString& adminConninfo, const QString& from, const QString& to,
                     QString* error);

// Creates the collation SQLSERVER, every table, view, index and trigger of the schema and its
// ledger, and the schema version (dbschema::kSchemaVersion), in one transaction, owned by the
// connection's current user. On failure nothing of it is left and `error` (when given) says why.
bool ApplySchema(PGconn* cnn, QString* error);

// Creates `database` on the server `adminConninfo` reaches (its user must be allowed to create
// roles and databases) with the schema applied, and its login: a role named as `login` (the
// database itself when empty), LOGIN, with that name, as the suite spells it, for password
// (created when missing), owner of the database and of every object in it. A user who is no
// superuser is made a member of that role (as the server requires to give it a database). Refuses
// a database that already exists. On failure nothing it created is left and `error` says why.
bool CreateDatabase(const QString& adminConninfo, const QString& database, QString* error,
                    const QString& login = QString());

// Drops `database` (closing its connections) and then its login role when nothing else of the
// server belongs to it. A database that does not exist is no error.
bool DropDatabase(const QString& adminConninfo, const QString& database, QString* error);

// Brings a database made by an earlier build up to date, as dbschema::UpgradeDatabase does a
// file: the operator text + text, created when missing; balances moved once per statement; the
// document key guard, run once per statement with its index of workstations; the check that
// refused a balance below zero, dropped. A database that is up to
// date, or that holds no schema of ours (no VERSION_ESQUEMA), is left as it is. The program runs
// it on every session it opens. On failure nothing changes and `error` (when given) says why.
bool UpgradeDatabase(PGconn* cnn, QString* error);

// dbschema::CheckLedger's invariants, checked on a database of the server by the same queries.
LedgerReport CheckLedger(PGconn* cnn);

}  // namespace dbschema::pg
