#pragma once
// The SQL Server dialect the system writes, rewritten for SQLite below the ADO interface, as a
// provider would. A tokenizer (strings, brackets, parentheses, comments), not text replacement.
//
// Rewrites (each applies at every nesting level, subqueries included):
// - table hints: WITH (NOLOCK, ...) and a bare (NOLOCK) after a table name are dropped;
// - owner prefixes: dbo.T and db.dbo.T become T;
// - SELECT [DISTINCT] TOP n | TOP (n) | TOP n PERCENT: the TOP clause goes and LIMIT n closes
//   that SELECT (inside its parentheses for a subquery; a member of a UNION is wrapped).
//   100 PERCENT means no limit; a smaller percentage becomes a LIMIT computed from the count;
// - ISNULL( -> IFNULL(, SUBSTRING( -> substr(, LEN(x) -> length(rtrim(x));
// - CONVERT(int types, x) and CAST(x AS int type) -> ss_toint(x) (a number truncated, integer
//   text read, any other text a conversion error, 245); CONVERT(float/real, x) -> CAST(x AS REAL);
//   CONVERT(DECIMAL(p,s)/NUMERIC/MONEY, x) rounds to the scale; CONVERT(N?VARCHAR|N?CHAR[(n)],
//   x[, style]) -> text (cut to n when n is given), a date formatted by the style (103
//   dd/mm/yyyy, 101, 104, 105, 108, 112, 120, 121, 23, ...) through ss_datetext;
//   CONVERT(DATETIME|DATE, x[, style]) -> ISO text through ss_todate. Other types are left as
//   written, so SQLite reports them;
// - N'..' -> '..'; [name] -> "name";
// - BEGIN TRAN[SACTION] -> BEGIN IMMEDIATE; COMMIT/ROLLBACK TRAN[SACTION] [name] -> COMMIT /
//   ROLLBACK;
// - runs of OR terms comparing one column with literals (a='x' OR a='y' ...) -> a IN ('x','y'),
//   which keeps long lists under SQLite's expression depth limit;
// - `+` and binary `-` (outside CREATE/ALTER/DROP): when both sides of a `+` are string
//   literals it becomes `||`; between two numeric literals it stays; otherwise it becomes
//   ss_add(a, b) (ss_sub for `-`), which decide at run time as SQL Server does from the values'
//   types: text + text concatenates, a date text plus or minus a number moves it by days, numbers
//   add (text that reads as a number is converted; other text raises a conversion error); on
//   the server the operator stays and the server's operators decide the same way;
// - LEFT(, RIGHT( -> ss_left(, ss_right(; SUBSTRING with a start or length that is not a plain
//   literal -> ss_substring (a start below 1 counts the characters before the first, a negative
//   length is an error); UPPER and LOWER change every letter, not only ASCII;
// - a CREATE statement that declares an IDENTITY column is refused (102, naming IDENTITY) on both
//   engines;
// - a string literal compared with =, <>, <, >, <=, >= gets COLLATE SQLSERVER, so comparisons
//   against computed values (LTRIM(RTRIM(col)) = 'x') ignore case and trailing blanks as on the
//   server. Columns of the schema carry the collation themselves.
// - a string literal or a ? parameter compared (=, <>, <, >, <=, >=, [NOT] BETWEEN, [NOT] IN)
//   with a plain column that the reference schema declares a date (by its name,
//   IsReferenceDateColumn) -> ss_asdate(x), which reads the text SQL Server reads as a date in any
//   language ('yyyymmdd[ hh:mm[:ss[.fff]]]', 'yyyy-mm-dd[ hh:mm...]', 'yyyy-mm-ddThh:mm:ss') as
//   the stored ISO text, and returns any other value unchanged; the column stays bare;
// - a string literal holding NUL characters -> its pieces joined with char(0), since SQLite reads
//   statement text only up to a NUL; a NUL outside a string literal is refused.
// GETDATE() and CHARINDEX() keep their names: RegisterSqlServerFunctions defines them.
// Text that is already SQLite keeps its meaning (comments become blanks).

#include <QString>
#include <utility>
#include <vector>

#include "platform/ado/sqltokenizer.h"

struct sqlite3;

namespace ado {

// Parentheses nested deeper than this make a statement an error (SQLite itself takes far fewer).
inline constexpr int kMaxSqlNesting = 256;

// The engine the text is rewritten for. PostgreSQL (translator_pg.cpp) shares the tokenizer,
// the splitting of batches and the passes above, and differs where its dialect does:
// - names: [Name] and "Name" -> "name" (every object is stored under its lower-case name);
// - ISNULL( -> COALESCE(, LEN(x) -> length(rtrim(x::text)), CHARINDEX(a, b[, s]) -> strpos,
//   GETDATE() -> LOCALTIMESTAMP(3) (the server's clock, as on SQL Server);
// - CONVERT: CAST to the PostgreSQL type (integers truncate, as the server does), dates to text
//   with a style through to_char, text to dates with a style through to_timestamp;
// - TOP: LIMIT as above; a wrapped UNION member gets the alias top_rows; n PERCENT counts with
//   ceil();
// - `+` / `-` whose operand types are not known from the text stay as written (text + text
//   needs the database's + operator for text);
// - a string literal compared with a computed value (not a plain column, which carries its
//   collation) gets COLLATE sqlserver;
// - LIKE with a literal pattern -> a case-insensitive regular expression (~*, !~* for NOT
//   LIKE) with the [..] classes, trailing blanks of the value ignored, and a backslash a plain
//   character, as on SQL Server; with any other pattern -> ILIKE. Both under COLLATE "default":
//   PostgreSQL matches no pattern under a non-deterministic collation. A class is read as the
//   embedded database reads it (each character literal, a reversed range empty), so one the
//   server's regular expressions would refuse ([z-a], [[:alpha:]]) matches what it matches
//   there. The value matched (a column, a call, a parenthesised expression) is CAST to text,
//   so a number or a date is matched by its text as the server matches it;
// - BEGIN TRAN[SACTION] -> BEGIN; COMMIT/ROLLBACK TRAN[SACTION] -> COMMIT / ROLLBACK;
// - in CREATE/ALTER: SQL Server type names -> PostgreSQL ones, text columns COLLATE sqlserver;
// - the server stores no NUL character: in a SELECT, a NUL of a string literal becomes U+FFFF,
//   which no stored value holds either (the literal finds nothing, as on the embedded
//   database); anywhere else a NUL is refused.
enum class SqlTarget { Sqlite, Postgres };

// Splits a SQL Server batch (statements separated by ";", CR, LF, or nothing at all) into
// statements and rewrites each for the target. Empty statements are dropped. Raises rt::Error
// (the connection reports it as a syntax error, native 102) for a statement nested deeper than
// kMaxSqlNesting and for a NUL character outside a string literal.
std::vector<QString> TranslateBatch(const QString& sqlServerText,
                                    SqlTarget target = SqlTarget::Sqlite);

// The statements of a batch as TranslateBatch splits it: [begin, end) ranges of `spans`, which
// ScanSql gave for `text` (separating semicolons left out). For callers that translate each
// statement on its own.
std::vector<std::pair<size_t, size_t>> SplitBatch(QStringView text,
                                                  const std::vector<SqlSpan>& spans);

// One statement's rewrite, without splitting (the text is taken as a single statement). Raises
// as TranslateBatch.
QString TranslateStatement(const QString& sqlServerStatement, SqlTarget target = SqlTarget::Sqlite);

// Registers on a SQLite connection what the translated text needs: the SQLSERVER collation
// (equal ignoring case, Unicode-aware, and trailing blanks), a case-insensitive Unicode LIKE,
// and the helper functions the translator emits. getdate() reads rt::Now(), so tests pin it
// with rt::ScopedClock.
void RegisterSqlServerFunctions(sqlite3* db);

}  // namespace ado
