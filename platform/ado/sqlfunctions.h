#pragma once
// SQL Server's text comparison, LIKE and value conversions, as the SQLite functions registered
// by RegisterSqlServerFunctions (translator.h) evaluate them. Exposed for the ADO layer and tests.

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

namespace ado {

// The SQLSERVER collation: 0 when the texts are equal ignoring case (Unicode-aware: Ñ = ñ,
// Á = á, but Á <> A) and trailing blanks; otherwise letters order with their accented forms
// (A < Á < B), then by code point.
int CompareSqlServerText(QStringView a, QStringView b);

// The same comparison on UTF-8 text, as the collation receives it from SQLite: texts of
// Latin-1 characters are compared without building strings.
int CompareSqlServerUtf8(const char* a, int na, const char* b, int nb);

// LIKE as SQL Server evaluates it with its usual collation: % any run, _ one character,
// [abc] [a-f] [^abc] one character of (or not of) a set, `escape` (when not null) takes the
// next character literally; case is ignored; trailing blanks of the value are ignored.
bool LikeSqlServer(QStringView value, QStringView pattern, QChar escape = QChar());

// A date or date-time in the text forms the database holds: 'yyyy-mm-dd' and
// 'yyyy-mm-dd hh:mm[:ss[.fff]]' (also with 'T'). `hasTime` tells whether a time was written.
std::optional<QDateTime> ParseIsoDateTime(QStringView text, bool* hasTime = nullptr);

// Reads date text as CONVERT(DATETIME, text, style) does: ISO forms and yyyymmdd always;
// otherwise day/month/year separated by / . or -, the order given by the style (101, 110: m/d/y;
// 102, 111: y/m/d; every other style, and none: d/m/y). Two-digit years below 50 are 20xx.
std::optional<QDateTime> ParseDateForStyle(QStringView text, int style);

// CONVERT(VARCHAR, date, style): 101 mm/dd/yyyy, 103 dd/mm/yyyy, 104 dd.mm.yyyy, 105
// dd-mm-yyyy, 108 hh:mm:ss, 110, 111, 112 yyyymmdd, 120, 121, 23, 126, 0/100, and their
// two-digit-year forms (1-5, 10-12). Unknown styles give 120. The styles are date_styles.h's,
// which the server's translation writes from too.
QString FormatDateForStyle(const QDateTime& value, int style);

}  // namespace ado
