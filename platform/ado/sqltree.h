#pragma once
// A SQL Server statement as a tree of tokens, parenthesised groups holding their contents, and
// the helpers the translators rewrite it with. Shared by the SQLite rewrite (translator.cpp) and
// the PostgreSQL one (translator_pg.cpp); not part of the ADO interface.

#include <QString>
#include <initializer_list>
#include <optional>
#include <vector>

#include "platform/ado/sqltokenizer.h"

namespace ado::sqltree {

using K = SqlTokenKind;

struct Node {
  SqlToken tok;
  bool group = false;
  bool closed = true;  // a group whose ")" is in the text
  std::vector<Node> kids;
  QString up;            // a word's text in upper case
  bool keyword = false;  // a word that ends or separates expressions (IsExpressionKeyword)
};
using Nodes = std::vector<Node>;

bool IsExpressionKeyword(const QString& up);

// New nodes.
Node Leaf(K kind, const QString& text);
Node Sp();
Node W(const QString& text);
Node Op(const QString& text);
Node Num(const QString& text);
Node Group(Nodes kids);

// Node classes.
bool IsTrivia(const Node& n);
bool IsKind(const Node& n, K kind);
bool IsWord(const Node& n, QStringView upper);
bool IsOp(const Node& n, QStringView op);
bool IsComparison(const Node& n);
bool In(QStringView upper, std::initializer_list<QStringView> words);
// A word's upper-case text; empty for any other node.
const QString& Upper(const Node& n);

// Walking and editing a level: indices of significant (non-blank) nodes.
int Size(const Nodes& v);
int NextSig(const Nodes& v, int i);
int FirstSig(const Nodes& v);
int PrevSig(const Nodes& v, int i);
Nodes Slice(const Nodes& v, int from, int to);
void Replace(Nodes& v, int from, int to, Nodes with);
void Append(Nodes& to, Nodes from);
Nodes Trimmed(const Nodes& v);
int SigCount(const Nodes& v);

Nodes Build(const std::vector<SqlToken>& toks);

// Function calls: arguments of a group, a call, CAST(expr AS type).
std::vector<Nodes> SplitArgs(const Nodes& kids);
// The text of nodes, as the file database reads it.
QString Render(const Nodes& v);
Nodes Call(const QString& name, const std::vector<Nodes>& args);
Nodes Cast(const Nodes& expr, const QString& type);
// The index of the argument group when v[i] calls a built-in function (a word and a group, not
// a qualified name); -1 otherwise.
int BuiltinCallGroup(const Nodes& v, int i);

// CONVERT(type[(n[, s])], expr[, style]) read apart; nothing when it is not of that shape.
struct ConvertArgs {
  QString type;                 // upper case
  std::vector<QString> params;  // upper case: numbers or MAX
  Nodes expr;
  std::optional<Nodes> style;
};
std::optional<ConvertArgs> ParseConvert(const Nodes& kids);

// CAST(expr AS an integer type) read apart: the expression and the type, upper case; nothing for
// any other type.
struct CastToInteger {
  Nodes expr;
  QString type;
};
std::optional<CastToInteger> ParseCastToInteger(const Nodes& kids);
// Whether the expression is one string literal.
bool IsStringLiteral(const Nodes& expr);

// The PostgreSQL rewrites (translator_pg.cpp), run by the shared passes for that target.
void PgRewriteFunctions(Nodes& v);
void PgRewriteLike(Nodes& v);
void PgAddCollation(Nodes& v);
void PgDefinitionTypes(Nodes& v);
// LIMIT for TOP n PERCENT of the rows `body` gives.
Nodes PgPercentLimit(const QString& count, const QString& body);
// A quoted name as PostgreSQL stores an unquoted one: "name", lower case.
QString PgQuotedName(const SqlToken& t);

}  // namespace ado::sqltree
