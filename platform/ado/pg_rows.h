#pragma once
// Rows read from PostgreSQL as the ADO layer reports them: result columns described as the
// SQL Server types of the reference schema (installed by SetReferenceSchema, connection.h) say (BIT
// as Boolean, DATETIME as dates...), names spelled as on SQL Server although PostgreSQL keeps them
// in lower case, values converted from the server's text form; and assigned values as the text
// parameters PostgreSQL reads.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <map>
#include <optional>

#include "platform/ado/field.h"
#include "platform/ado/provider.h"

typedef struct pg_result PGresult;

namespace ado {

// The catalog names of a result column's base table and column (lower case, as stored), when
// the column is one.
struct PgOrigin {
  QString table;
  QString column;
};

// The ColumnInfo of a result column: the reference schema's declared type of its base column
// when there is one, else the SQL Server type of its PostgreSQL type (`oid`, `typmod`). `name`
// is the server's (lower-case) name; `spelling` maps lower-case select-list names to the
// spelling the statement wrote.
ColumnInfo PgColumnInfo(const QString& name, unsigned oid, int typmod, const PgOrigin& origin,
                        const std::map<QString, QString>& spelling);

// A table or column name (lower case) as the reference schema spells it; itself when unknown.
QString PgSpelling(const QString& name);

// Whether a column of that name (any case) is declared DATETIME, DATE, SMALLDATETIME or
// DATETIME2 in a table of the reference schema; false while none is installed. By name alone:
// the schema gives no name a date type in one table and another type in another.
bool IsReferenceDateColumn(const QString& name);
// The columns of a table or view of the installed reference schema, lower case, each with
// whether it holds no NULL (NOT NULL, or part of the primary key); nothing for a table the
// schema does not declare (or while none is installed).
std::optional<QHash<QString, bool>> ReferenceTableColumns(const QString& table);

// The aliases and names a SELECT's outermost select list writes, by lower-case name.
std::map<QString, QString> SelectListSpelling(const QString& statement);

// A value as PostgreSQL writes it in text form, read as a column of `info`'s type.
rt::Variant PgValue(const char* text, int length, const ColumnInfo& info);

// Fills `out` (columns already described) with the rows of `result`, starting at result column
// `first` (the columns before it are row keys, read by the caller).
void AppendPgRows(PGresult* result, int first, Snapshot& out);

// A value assigned to a field of `col`'s type, as the text parameter PostgreSQL reads (nothing
// for NULL), converted as BindValue converts it. Throws ProviderFailure (native 241/245) when the
// text does not convert.
std::optional<QByteArray> PgParameter(const rt::Variant& v, const ColumnInfo& col);

}  // namespace ado
