#pragma once
// Tokens of SQL Server text: enough of the lexical grammar to rewrite statements safely (string
// literals, bracketed and quoted names, parentheses and comments are never looked into).

#include <QString>
#include <vector>

namespace ado {

enum class SqlTokenKind {
  Space,       // blanks, tabs, CR, LF
  Comment,     // -- to the end of the line, or /* ... */ (nested as SQL Server nests them)
  String,      // '...' with '' inside; N'...' has `national` set and its text keeps the N
  QuotedName,  // [name] with ]] inside, or "name" with "" inside
  Word,        // keywords, names, @variables, #temp names
  Number,      // 12, 12.5, .5, 1e+5, 0x1F
  Operator,    // + - * / % = < > <= >= <> != !< !> || & | ^ ~ ! ::
  Open,        // (
  Close,       // )
  Comma,
  Semicolon,
  Dot,
  Other,  // anything else, one character
};

struct SqlToken {
  SqlTokenKind kind;
  QString text;           // the exact source text
  bool national = false;  // N'...'
  bool closed = true;     // false for a literal, name or comment left open at the end of text
};

// A token as a span of the text it was read from: what TokenizeSql gives, without copying texts.
struct SqlSpan {
  SqlTokenKind kind;
  qsizetype pos;  // first character in the text
  qsizetype len;
  bool national = false;
  bool closed = true;
};

// Splits text into spans that cover it in order.
std::vector<SqlSpan> ScanSql(QStringView text);

// Splits text into tokens whose texts, concatenated, give the text back.
std::vector<SqlToken> TokenizeSql(const QString& text);

// The upper-case text of a Word token (keywords are compared this way).
QString UpperWord(const SqlToken& t);

}  // namespace ado
