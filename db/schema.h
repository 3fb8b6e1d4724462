#pragma once
// The reference schema of the embedded database, and the creation of a database from it.

#include <QString>

struct sqlite3;

namespace ado {
struct OpenedDatabase;
}

namespace dbschema {

// The schema text (SQLite DDL with SQL Server type names and the SQLSERVER collation).
const char* SchemaSql();

// Registers the SQL Server functions and collation on `db`, then creates every table, index,
// view and trigger of the schema (ledger.sql included) and sets the schema version, in one
// transaction (a savepoint, so it also works inside an open
// transaction). On failure nothing of the schema is left and `error` (when given) says why.
bool ApplySchema(sqlite3* db, QString* error);

// Creates a new database file at `path` holding the schema; missing parent folders are created.
// The file and the folders it creates are owner-only.
// Refuses to touch an existing file. On failure no file is left behind and `error` says why.
bool CreateDatabase(const QString& path, QString* error);

// The program's open hook (ado::SetOpenHook): brings a database a connection has just opened up
// to date with this build's schema, a file through UpgradeDatabase (ledger.h), a database of a
// server through pg::UpgradeDatabase (pg_schema.h). Returns 0, or the failure's code (SQLite's
// on a file) with `error` saying why.
int UpgradeOpenedDatabase(const ado::OpenedDatabase& opened, QString* error);

// Declares the reference schema (schema.sql and ledger.sql) to the connections
// (ado::SetReferenceSchema): the columns they read from a server are typed and named as the
// schema declares them.
void DeclareReferenceSchema();

}  // namespace dbschema
