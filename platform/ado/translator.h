#pragma once
// The SQL Server dialect the system writes, rewritten for SQLite below the ADO interface, as a
// provider would. A tokenizer (strings, brackets, parentheses, comments), not text replacement.

#include <QString>

#include <vector>

struct sqlite3;

namespace ado {

// Splits a SQL Server batch (statements separated by ";", CR, LF, or nothing at all) into
// statements and rewrites each for SQLite. Empty statements are dropped.
std::vector<QString> TranslateBatch(const QString& sqlServerText);

// Registers on a SQLite connection what the translated text needs: the SQLSERVER collation
// (equal ignoring case, Unicode-aware, and trailing blanks), a case-insensitive Unicode LIKE,
// and the helper functions the translator emits.
void RegisterSqlServerFunctions(sqlite3* db);

}  // namespace ado
