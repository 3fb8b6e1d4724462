#pragma once
// Statements prepared once. A batch is split and each statement is reduced to its shape: its
// text with the literals that are plain values (in the WHERE clause, the VALUES list, the SET
// list...) replaced by placeholders. The translation of a shape, with SQLite parameters where
// the literals were, and its prepared statement are kept in a small per-connection cache, so a
// save that sends thousands of statements of one shape translates and compiles it once and
// binds each statement's literals.
//
// Literals whose value the translation or SQLite's reading of the text depends on stay in the
// shape: TOP's count, anything inside CONVERT(...) or CAST(...), ORDER BY and GROUP BY terms
// (a number there is a column position), the result columns of a SELECT (their text names the
// column), string aliases after AS, hexadecimal numbers, integers beyond 64 bits, and literals
// holding NUL. Statements other than SELECT, INSERT, UPDATE and DELETE keep every literal.
//
// A parameter takes the place of the literal in the translated text, COLLATE included: the
// SQLSERVER collation the translator puts on a compared literal stays on its parameter.
//
// A cache for PostgreSQL translates for the server and numbers the parameters $1, $2...; the
// session keeps its own prepared statements for the shapes (PgSession).

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ado/sqlite_handles.h"
#include "platform/ado/translator.h"

namespace ado {

// The first keyword of a statement, upper case (blanks and "--" comments skipped).
QString FirstKeyword(const QString& sql);

// What a statement's first keyword tells whoever runs it.
struct Verb {
  bool select = false;       // SELECT
  bool changesRows = false;  // INSERT, UPDATE, DELETE, REPLACE: counted as records affected
  bool transaction = false;  // BEGIN, COMMIT, END, ROLLBACK: may be a transaction statement
};
Verb VerbOf(const QString& keyword);

// A literal of a statement, as bound in place of its parameter.
struct Literal {
  enum Kind : uint8_t { Integer, Double, Text };
  Kind kind = Integer;
  int64_t integer = 0;
  double real = 0;    // strtod's reading; bound as SQLite reads the text (BatchPlan::Bind)
  std::string text;   // UTF-8, quotes removed and '' read as '
  qsizetype pos = 0;  // the literal's source text in the batch
  qsizetype len = 0;
  bool national = false;  // N'...'
};

// The translation of one shape.
struct StatementShape {
  // translated; "?" (or "?k" out of order) stands for the shape's k-th literal, "$k" for the
  // server's (1-based)
  QString sql;
  QByteArray utf8;  // sql as sent to SQLite
  Verb verb;        // of sql's first keyword
  int parameters = 0;
  struct Mark {
    qsizetype pos;  // of "?k" in sql
    qsizetype len;
    int literal;  // 0-based
  };
  std::vector<Mark> marks;
  // The translation depends on the literals' values (it rewrote one): every statement of this
  // shape is translated as written.
  bool byValue = false;
  // Kept prepared between uses (SELECT, INSERT, UPDATE, DELETE).
  bool reusable = false;
  StatementHandle prepared;
  // On a server: the statements prepared for this shape, by the types of its literals (a
  // number is int4, int8 or numeric as the server reads it), each with the name it has on the
  // session, or an empty name when the server cannot take the shape with parameters.
  struct ServerStatement {
    QByteArray types;
    QByteArray name;
  };
  std::vector<ServerStatement> serverStatements;
  uint64_t lastUse = 0;
  // The text of this shape's statements, to know the next statement of the batch for one of
  // them without tokenizing and splitting it again: the text between the literals, the kind of
  // each literal, and what followed the statement when the pattern was taken (a keyword that
  // started the next statement, a ";", or the end of the batch). Empty until then.
  struct Pattern {
    enum Slot : uint8_t { Number, String, NationalString };
    enum End : uint8_t { None, Keyword, Semicolon, EndOfText };
    std::vector<QString> fixed;  // one more than literals
    std::vector<Slot> literals;
    End end = None;
    QString keyword;  // upper case, for End::Keyword
  } pattern;
  // The shape of the statement that followed one of this shape the last time a batch was split
  // there: a batch that cycles through several shapes (the rows of a save over several tables)
  // reads each statement by the pattern of the one it predicts.
  std::weak_ptr<StatementShape> next;
};

// A batch split and translated: per statement its shape and its literals.
struct BatchPlan {
  struct Statement {
    std::shared_ptr<StatementShape> shape;
    size_t firstLiteral = 0;
    size_t literals = 0;
    QString translated;  // the text as translated, for shapes translated by value
  };
  QString source;  // the batch as sent
  std::vector<Statement> statements;
  std::vector<Literal> literals;

  // Statement i as the translator writes it, literals in place: what TranslateBatch gives.
  QString Text(size_t i) const;
  // Binds statement i's literals to its shape's prepared statement.
  void Bind(size_t i, sqlite3_stmt* st) const;

 private:
  // A number literal with a point or an exponent as SQLite reads its text, which is not always
  // the nearest double: the value the statement as written would hold.
  double RealAsSqliteReadsIt(sqlite3* db, const Literal& lit) const;
  mutable StatementHandle realReader_;  // SELECT CAST(?1 AS REAL) on the database bound to
};

class StatementCache {
 public:
  // `capacity` shapes are kept; the least recently used goes first.
  explicit StatementCache(size_t capacity = 256, SqlTarget target = SqlTarget::Sqlite)
      : capacity_(capacity), target_(target) {}
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  // Splits and translates a batch as TranslateBatch does, and raises as it does, before any
  // statement runs. Shapes seen before take their translation from the cache.
  BatchPlan Plan(const QString& sqlServerText);
  // The prepared statement of a reusable shape, prepared on first use; null when SQLite cannot
  // prepare the parameterized text as one statement (the caller then runs the text as written).
  sqlite3_stmt* Prepared(sqlite3* db, StatementShape& shape);
  // Finalizes every kept statement (before its database is closed).
  void Clear() { shapes_.clear(); }
  size_t Size() const { return size_t(shapes_.size()); }

 private:
  std::shared_ptr<StatementShape> Find(const QString& key);
  std::shared_ptr<StatementShape> Add(const QString& key, int literals);

  size_t capacity_;
  SqlTarget target_;
  uint64_t uses_ = 0;
  QHash<QString, std::shared_ptr<StatementShape>> shapes_;
};

}  // namespace ado
