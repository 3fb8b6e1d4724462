#include "platform/ado/translator.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <utility>

#include "platform/ado/pg_rows.h"
#include "platform/ado/sqltokenizer.h"
#include "platform/ado/sqltree.h"
#include "platform/runtime/err.h"

namespace ado {

namespace sqltree {

// ---- A statement as a tree: parenthesised groups hold their contents ------------------------

// Upper case without the general Unicode tables for the usual ASCII words; a word already in
// upper case is shared, not copied.
QString UpperText(const QString& text) {
  bool lower = false;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (u >= 128) return text.toUpper();
    lower = lower || (u >= u'a' && u <= u'z');
  }
  if (!lower) return text;
  QString up(text.size(), Qt::Uninitialized);
  QChar* out = up.data();
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text[i].unicode();
    out[i] = QChar(u >= u'a' && u <= u'z' ? char16_t(u - u'a' + u'A') : u);
  }
  return up;
}

Node WordNode(SqlToken t) {
  Node n{std::move(t), false, true, {}, {}};
  n.up = UpperText(n.tok.text);
  n.keyword = IsExpressionKeyword(n.up);
  return n;
}
Node Leaf(K kind, const QString& text) {
  if (kind == K::Word) return WordNode(SqlToken{kind, text});
  return Node{SqlToken{kind, text}, false, true, {}, {}};
}
Node Sp() {
  return Leaf(K::Space, QStringLiteral(" "));
}
Node W(const QString& text) {
  return Leaf(K::Word, text);
}
Node Op(const QString& text) {
  return Leaf(K::Operator, text);
}
Node Num(const QString& text) {
  return Leaf(K::Number, text);
}
Node Group(Nodes kids) {
  Node n{SqlToken{K::Open, QStringLiteral("(")}, true, true, std::move(kids), {}};
  return n;
}

bool IsTrivia(const Node& n) {
  return !n.group && (n.tok.kind == K::Space || n.tok.kind == K::Comment);
}
bool IsKind(const Node& n, K kind) {
  return !n.group && n.tok.kind == kind;
}
bool IsWord(const Node& n, QStringView upper) {
  return IsKind(n, K::Word) && n.up == upper;
}
bool IsOp(const Node& n, QStringView op) {
  return IsKind(n, K::Operator) && n.tok.text == op;
}

int Size(const Nodes& v) {
  return static_cast<int>(v.size());
}

int NextSig(const Nodes& v, int i) {
  int k = i + 1;
  while (k < Size(v) && IsTrivia(v[k])) ++k;
  return k;
}
int FirstSig(const Nodes& v) {
  return NextSig(v, -1);
}
int PrevSig(const Nodes& v, int i) {
  int k = i - 1;
  while (k >= 0 && IsTrivia(v[k])) --k;
  return k;
}
// The end of v[0, e) without its trailing trivia.
int TrimEnd(const Nodes& v, int e) {
  while (e > 0 && IsTrivia(v[e - 1])) --e;
  return e;
}

Nodes Slice(const Nodes& v, int from, int to) {
  return Nodes(v.begin() + from, v.begin() + to);
}
void Replace(Nodes& v, int from, int to, Nodes with) {
  v.erase(v.begin() + from, v.begin() + to);
  v.insert(v.begin() + from, std::make_move_iterator(with.begin()),
           std::make_move_iterator(with.end()));
}
void Append(Nodes& to, Nodes from) {
  to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}
Nodes Trimmed(const Nodes& v) {
  const int b = FirstSig(v);
  const int e = TrimEnd(v, Size(v));
  return b < e ? Slice(v, b, e) : Nodes{};
}
int SigCount(const Nodes& v) {
  int c = 0;
  for (const Node& n : v) c += IsTrivia(n) ? 0 : 1;
  return c;
}

Nodes Build(const std::vector<SqlToken>& toks) {
  std::vector<Nodes> stack(1);
  for (const SqlToken& t : toks) {
    if (t.kind == K::Open) {
      stack.emplace_back();
    } else if (t.kind == K::Close && stack.size() > 1) {
      Node g = Group(std::move(stack.back()));
      stack.pop_back();
      stack.back().push_back(std::move(g));
    } else if (t.kind == K::Comment) {
      // A comment is a blank to the statement; dropping it keeps appended clauses out of it.
      stack.back().push_back(Sp());
    } else {
      stack.back().push_back(t.kind == K::Word ? WordNode(t) : Node{t, false, true, {}, {}});
    }
  }
  while (stack.size() > 1) {
    Node g = Group(std::move(stack.back()));
    g.closed = false;
    stack.pop_back();
    stack.back().push_back(std::move(g));
  }
  return std::move(stack.front());
}

}  // namespace sqltree

namespace {

using namespace sqltree;

void RenderTo(const Nodes& v, QString& out, SqlTarget target = SqlTarget::Sqlite) {
  for (const Node& n : v) {
    if (n.group) {
      out += u'(';
      RenderTo(n.kids, out, target);
      if (n.closed) out += u')';
      continue;
    }
    const QString& t = n.tok.text;
    if (n.tok.kind == K::String && n.tok.national) {
      out += QStringView(t).mid(1);
    } else if (n.tok.kind == K::QuotedName && target == SqlTarget::Postgres && n.tok.closed) {
      out += PgQuotedName(n.tok);
    } else if (n.tok.kind == K::QuotedName && t.startsWith(u'[') && n.tok.closed) {
      QString inner = t.mid(1, t.size() - 2);
      inner.replace(QStringLiteral("]]"), QStringLiteral("]"));
      inner.replace(QStringLiteral("\""), QStringLiteral("\"\""));
      out += u'"' + inner + u'"';
    } else {
      out += t;
    }
  }
}

}  // namespace

namespace sqltree {

QString Render(const Nodes& v) {
  QString out;
  RenderTo(v, out);
  return out;
}

// ---- Word classes ---------------------------------------------------------------------------

bool In(QStringView upper, std::initializer_list<QStringView> words) {
  for (QStringView w : words) {
    if (upper == w) return true;
  }
  return false;
}

const QString& Upper(const Node& n) {
  static const QString none;
  return IsKind(n, K::Word) ? n.up : none;
}

// Words that end or separate expressions; any other word is taken for a name.
bool IsExpressionKeyword(const QString& up) {
  if (up.size() < 2 || up.size() > 10) return false;  // the lengths of the words below
  static const QSet<QString> words = {
      QStringLiteral("SELECT"),    QStringLiteral("FROM"),      QStringLiteral("WHERE"),
      QStringLiteral("AND"),       QStringLiteral("OR"),        QStringLiteral("NOT"),
      QStringLiteral("IS"),        QStringLiteral("IN"),        QStringLiteral("LIKE"),
      QStringLiteral("GLOB"),      QStringLiteral("BETWEEN"),   QStringLiteral("AS"),
      QStringLiteral("ON"),        QStringLiteral("JOIN"),      QStringLiteral("INNER"),
      QStringLiteral("LEFT"),      QStringLiteral("RIGHT"),     QStringLiteral("OUTER"),
      QStringLiteral("CROSS"),     QStringLiteral("FULL"),      QStringLiteral("GROUP"),
      QStringLiteral("ORDER"),     QStringLiteral("BY"),        QStringLiteral("HAVING"),
      QStringLiteral("UNION"),     QStringLiteral("ALL"),       QStringLiteral("EXCEPT"),
      QStringLiteral("INTERSECT"), QStringLiteral("LIMIT"),     QStringLiteral("OFFSET"),
      QStringLiteral("SET"),       QStringLiteral("VALUES"),    QStringLiteral("INTO"),
      QStringLiteral("INSERT"),    QStringLiteral("UPDATE"),    QStringLiteral("DELETE"),
      QStringLiteral("WHEN"),      QStringLiteral("THEN"),      QStringLiteral("ELSE"),
      QStringLiteral("END"),       QStringLiteral("CASE"),      QStringLiteral("DISTINCT"),
      QStringLiteral("TOP"),       QStringLiteral("ASC"),       QStringLiteral("DESC"),
      QStringLiteral("ESCAPE"),    QStringLiteral("COLLATE"),   QStringLiteral("EXISTS"),
      QStringLiteral("WITH"),      QStringLiteral("ISNULL"),    QStringLiteral("NOTNULL"),
      QStringLiteral("ANY"),       QStringLiteral("SOME"),      QStringLiteral("DEFAULT"),
      QStringLiteral("USING"),     QStringLiteral("RETURNING"), QStringLiteral("WINDOW"),
      QStringLiteral("OVER"),      QStringLiteral("FILTER"),    QStringLiteral("PERCENT"),
      QStringLiteral("NATURAL"),   QStringLiteral("INDEXED"),   QStringLiteral("REGEXP"),
      QStringLiteral("MATCH"),     QStringLiteral("CONSTRAINT")};
  return words.contains(up);
}

bool IsComparison(const Node& n) {
  if (!IsKind(n, K::Operator)) return false;
  const QString& t = n.tok.text;
  return t == u"=" || t == u"<>" || t == u"!=" || t == u"<" || t == u">" || t == u"<=" ||
         t == u">=";
}

// ---- Table hints and owner prefixes ---------------------------------------------------------

bool IsOneOf(QStringView word, std::initializer_list<QStringView> upper) {
  for (QStringView k : upper) {
    if (k.size() == word.size() && word.compare(k, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

bool IsHintWord(QStringView word) {
  return IsOneOf(word, {u"NOLOCK",         u"READUNCOMMITTED",
                        u"UPDLOCK",        u"ROWLOCK",
                        u"PAGLOCK",        u"TABLOCK",
                        u"TABLOCKX",       u"HOLDLOCK",
                        u"READCOMMITTED",  u"READCOMMITTEDLOCK",
                        u"REPEATABLEREAD", u"SERIALIZABLE",
                        u"READPAST",       u"XLOCK",
                        u"NOWAIT",         u"NOEXPAND",
                        u"FORCESEEK",      u"FORCESCAN",
                        u"SNAPSHOT",       u"KEEPIDENTITY",
                        u"KEEPDEFAULTS",   u"IGNORE_CONSTRAINTS",
                        u"IGNORE_TRIGGERS"});
}

// True when a group holds nothing but table hints: (NOLOCK), (NOLOCK, INDEX(ix)), ...
bool HintsOnly(const Nodes& kids) {
  bool any = false;
  for (int i = FirstSig(kids); i < Size(kids); i = NextSig(kids, i)) {
    const Node& n = kids[i];
    if (IsKind(n, K::Comma)) continue;
    const QString up = Upper(n);
    if (IsHintWord(up)) {
      any = true;
    } else if (up == u"INDEX") {
      any = true;
      const int k = NextSig(kids, i);
      if (k < Size(kids) && kids[k].group) {
        i = k;
      } else if (k < Size(kids) && IsOp(kids[k], u"=")) {
        i = NextSig(kids, k);
      }
    } else {
      return false;
    }
  }
  return any;
}

void RemoveHints(Nodes& v) {
  for (int i = 0; i < Size(v); ++i) {
    if (!v[i].group || !HintsOnly(v[i].kids)) continue;
    const int p = PrevSig(v, i);
    if (p < 0) continue;
    if (IsWord(v[p], u"WITH")) {
      Replace(v, p, i + 1, {Sp()});
      i = p;
    } else if (IsKind(v[p], K::QuotedName) || (IsKind(v[p], K::Word) && !v[p].keyword)) {
      Replace(v, i, i + 1, {Sp()});
    }
  }
}

bool IsDboName(const Node& n) {
  if (IsWord(n, u"DBO")) return true;
  if (!IsKind(n, K::QuotedName)) return false;
  return n.tok.text.compare(u"[dbo]", Qt::CaseInsensitive) == 0 ||
         n.tok.text.compare(QLatin1String("\"dbo\""), Qt::CaseInsensitive) == 0;
}

void RemoveOwner(Nodes& v) {
  for (int i = 0; i < Size(v); ++i) {
    if (!IsDboName(v[i])) continue;
    const int dot = NextSig(v, i);
    if (dot >= Size(v) || !IsKind(v[dot], K::Dot)) continue;
    int from = i;
    // db.dbo.T: the database name goes too (the connection is on that database).
    const int pd = PrevSig(v, i);
    if (pd >= 0 && IsKind(v[pd], K::Dot)) {
      const int db = PrevSig(v, pd);
      if (db >= 0 && (IsKind(v[db], K::Word) || IsKind(v[db], K::QuotedName))) from = db;
    }
    Replace(v, from, NextSig(v, dot), {});
    i = from - 1;
  }
}

// ---- Function calls -------------------------------------------------------------------------

std::vector<Nodes> SplitArgs(const Nodes& kids) {
  std::vector<Nodes> args(1);
  for (const Node& n : kids) {
    if (IsKind(n, K::Comma)) {
      args.emplace_back();
    } else {
      args.back().push_back(n);
    }
  }
  for (Nodes& a : args) a = Trimmed(a);
  return args;
}

Nodes Call(const QString& name, const std::vector<Nodes>& args) {
  Nodes kids;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) {
      kids.push_back(Leaf(K::Comma, QStringLiteral(",")));
      kids.push_back(Sp());
    }
    Append(kids, args[i]);
  }
  return {W(name), Group(std::move(kids))};
}

Nodes Cast(const Nodes& expr, const QString& type) {
  Nodes kids = expr;
  Append(kids, {Sp(), W(QStringLiteral("AS")), Sp(), W(type)});
  return {W(QStringLiteral("CAST")), Group(std::move(kids))};
}

int BuiltinCallGroup(const Nodes& v, int i) {
  if (!IsKind(v[i], K::Word)) return -1;
  const int g = NextSig(v, i);
  if (g >= Size(v) || !v[g].group) return -1;
  const int p = PrevSig(v, i);
  if (p >= 0 && IsKind(v[p], K::Dot)) return -1;  // a qualified name, not a built-in
  return g;
}

std::optional<ConvertArgs> ParseConvert(const Nodes& kids) {
  std::vector<Nodes> args = SplitArgs(kids);
  if (args.size() < 2 || args.size() > 3 || args[0].empty() || args[1].empty()) return {};
  const Nodes& typeArg = args[0];
  ConvertArgs c;
  c.type = Upper(typeArg[0]);
  // The type's (n) or (p, s).
  const int g = NextSig(typeArg, 0);
  if (g < Size(typeArg)) {
    if (!typeArg[g].group || NextSig(typeArg, g) < Size(typeArg)) return {};
    for (const Nodes& p : SplitArgs(typeArg[g].kids)) {
      if (p.size() != 1 || (!IsKind(p[0], K::Number) && !IsWord(p[0], u"MAX"))) {
        return {};
      }
      c.params.push_back(p[0].tok.text.toUpper());
    }
  }
  c.expr = std::move(args[1]);
  if (args.size() == 3 && !args[2].empty()) c.style = std::move(args[2]);
  return c;
}

std::optional<CastToInteger> ParseCastToInteger(const Nodes& all) {
  const Nodes kids = Trimmed(all);
  const int type = Size(kids) - 1;
  const int as = type > 0 ? PrevSig(kids, type) : -1;
  if (as <= 0 || !IsWord(kids[as], u"AS") ||
      !In(Upper(kids[type]), {u"INT", u"INTEGER", u"BIGINT", u"SMALLINT", u"TINYINT"}))
    return {};
  return CastToInteger{Trimmed(Slice(kids, 0, as)), Upper(kids[type])};
}

bool IsStringLiteral(const Nodes& expr) {
  const Nodes e = Trimmed(expr);
  return e.size() == 1 && IsKind(e[0], K::String) && e[0].tok.closed;
}

}  // namespace sqltree

namespace {

using namespace sqltree;

// CONVERT(type, expr[, style]) for SQLite, or nothing for a type left to SQLite to refuse.
std::optional<Nodes> ConvertCall(const Nodes& kids) {
  const std::optional<ConvertArgs> c = ParseConvert(kids);
  if (!c) return {};
  const QString& type = c->type;
  const std::vector<QString>& params = c->params;
  const Nodes& expr = c->expr;
  const bool hasStyle = c->style.has_value();

  // ss_toint refuses text that is not an integer, where CAST would read it as 0.
  if (In(type, {u"INT", u"INTEGER", u"BIGINT", u"SMALLINT", u"TINYINT"}))
    return Call("ss_toint", {expr});
  if (In(type, {u"FLOAT", u"REAL"})) return Cast(expr, "REAL");
  if (In(type, {u"DECIMAL", u"NUMERIC", u"MONEY", u"SMALLMONEY"})) {
    int scale = type.endsWith(u"MONEY") ? 4 : 0;
    if (params.size() == 2) scale = params[1].toInt();
    const Nodes real = Cast(expr, "REAL");
    if (scale > 0) return Call("round", {real, {Num(QString::number(scale))}});
    return Cast(Call("round", {real}), "INTEGER");
  }
  if (In(type, {u"CHAR", u"VARCHAR", u"NCHAR", u"NVARCHAR", u"TEXT", u"NTEXT", u"SYSNAME"})) {
    Nodes text = hasStyle ? Call("ss_datetext", {expr, *c->style}) : Cast(expr, "TEXT");
    if (params.size() == 1 && params[0] != u"MAX") {
      return Call("substr", {text, {Num("1")}, {Num(params[0])}});
    }
    return text;
  }
  if (In(type, {u"DATETIME", u"SMALLDATETIME", u"DATETIME2", u"DATE"})) {
    const Nodes style = hasStyle ? *c->style : Nodes{Num("0")};
    return Call("ss_todate", {expr, style, {Num(type == u"DATE" ? "0" : "1")}});
  }
  return {};
}

void RewriteFunctions(Nodes& v) {
  for (int i = 0; i < Size(v); ++i) {
    const int g = BuiltinCallGroup(v, i);
    if (g < 0) continue;
    const QString up = Upper(v[i]);
    if (up == u"ISNULL") {
      // ISNULL is an SQLite operator keyword; IFNULL takes the same two arguments.
      v[i].tok.text = QStringLiteral("IFNULL");
    } else if (up == u"SUBSTRING") {
      // substr counts a start below 1 from the right; the server's positions before the first
      // character take nothing. substr serves a start of 1 or more and a length not below 0.
      const std::vector<Nodes> args = SplitArgs(v[g].kids);
      const auto literal = [](const Nodes& a, int least) {
        return a.size() == 1 && IsKind(a[0], K::Number) && a[0].tok.text.toDouble() >= least;
      };
      const bool plain = args.size() == 3 && literal(args[1], 1) && literal(args[2], 0);
      v[i] = W(plain ? QStringLiteral("substr") : QStringLiteral("ss_substring"));
    } else if (up == u"LEFT" || up == u"RIGHT") {
      // Join keywords to SQLite: the server's functions by other names.
      v[i] = W(up == u"LEFT" ? QStringLiteral("ss_left") : QStringLiteral("ss_right"));
    } else if (up == u"LEN") {
      v[i].tok.text = QStringLiteral("length");
      Node inner = Group(std::move(v[g].kids));
      inner.closed = v[g].closed;
      v[g].kids = {W(QStringLiteral("rtrim")), std::move(inner)};
      v[g].closed = true;
    } else if (up == u"CONVERT" || up == u"CAST") {
      // CAST to an integer as CONVERT to one: text that is no integer is refused, not read as 0.
      std::optional<Nodes> with;
      if (up == u"CONVERT") {
        with = ConvertCall(v[g].kids);
      } else if (const std::optional<CastToInteger> c = ParseCastToInteger(v[g].kids)) {
        with = Call("ss_toint", {c->expr});
      }
      if (with) {
        const int n = Size(*with);
        Replace(v, i, g + 1, std::move(*with));
        i += n - 1;
      }
    }
  }
}

// ---- TOP -> LIMIT ---------------------------------------------------------------------------

bool IsCompoundWord(const Node& n) {
  const QString up = Upper(n);
  return up == u"UNION" || up == u"EXCEPT" || up == u"INTERSECT";
}

// Index of ORDER (of ORDER BY) in v[from, to), or `to`.
int FindOrderBy(const Nodes& v, int from, int to) {
  for (int k = from; k < to; ++k) {
    if (IsWord(v[k], u"ORDER")) {
      const int b = NextSig(v, k);
      if (b < to && IsWord(v[b], u"BY")) return k;
    }
  }
  return to;
}

// Parses text that this file itself wrote (already SQLite) into nodes.
Nodes Parse(const QString& text) {
  return Build(TokenizeSql(text));
}

Nodes LimitClause(const Node& count, bool percent, const Nodes& bodyWithoutOrder,
                  SqlTarget target) {
  if (!percent) return {Sp(), W(QStringLiteral("LIMIT")), Sp(), count};
  if (target == SqlTarget::Postgres) {
    QString body;
    RenderTo(bodyWithoutOrder, body, target);
    return PgPercentLimit(Render({count}), body);
  }
  // n PERCENT: as many rows as the ceiling of n% of the rows the SELECT gives.
  const QString n = Render({count});
  const QString v = QStringLiteral("(SELECT COUNT(*) * %1 / 100.0 AS v FROM (%2))")
                        .arg(n, Render(bodyWithoutOrder));
  Nodes clause = {Sp(), W(QStringLiteral("LIMIT")), Sp()};
  Append(
      clause,
      Parse(
          QStringLiteral("(SELECT CAST(v AS INTEGER) + (v > CAST(v AS INTEGER)) FROM %1)").arg(v)));
  return clause;
}

void RewriteTop(Nodes& v, SqlTarget target) {
  for (int i = 0; i < Size(v); ++i) {
    if (!IsWord(v[i], u"SELECT")) continue;
    int j = NextSig(v, i);
    if (j < Size(v) && (IsWord(v[j], u"DISTINCT") || IsWord(v[j], u"ALL"))) {
      j = NextSig(v, j);
    }
    if (j >= Size(v) || !IsWord(v[j], u"TOP")) continue;
    const int k = NextSig(v, j);
    if (k >= Size(v) || !(v[k].group || IsKind(v[k], K::Number))) continue;
    Node count = v[k];
    int m = NextSig(v, k);
    bool percent = false;
    if (m < Size(v) && IsWord(v[m], u"PERCENT")) {
      percent = true;
      m = NextSig(v, m);
    }
    if (m < Size(v) && IsWord(v[m], u"WITH")) {
      const int t = NextSig(v, m);
      if (t < Size(v) && IsWord(v[t], u"TIES")) m = NextSig(v, t);
    }
    Replace(v, j, m, {Sp()});

    const bool everything = percent && IsKind(count, K::Number) && count.tok.text.toDouble() >= 100;
    int end = i + 1;
    while (end < Size(v) && !IsCompoundWord(v[end])) ++end;
    bool compound = end < Size(v);
    for (int b = 0; b < i && !compound; ++b) compound = IsCompoundWord(v[b]);

    if (!compound) {
      if (everything) continue;
      const int orderAt = FindOrderBy(v, i, Size(v));
      Nodes clause = LimitClause(count, percent, Slice(v, i, TrimEnd(v, orderAt)), target);
      const int at = TrimEnd(v, Size(v));
      Replace(v, at, at, std::move(clause));
      continue;
    }
    // A member of a UNION: SQLite takes LIMIT only for the whole, so the member is wrapped. The
    // last member's ORDER BY orders the whole and stays outside.
    const int memberEnd = TrimEnd(v, end < Size(v) ? end : FindOrderBy(v, i, Size(v)));
    if (everything) continue;
    Nodes body = Slice(v, i, memberEnd);
    Nodes inner = body;
    Append(inner, LimitClause(count, percent, body, target));
    Nodes wrapped = {W(QStringLiteral("SELECT")), Sp(), Op(QStringLiteral("*")), Sp(),
                     W(QStringLiteral("FROM")),   Sp(), Group(std::move(inner))};
    // PostgreSQL wants a name for a subquery in FROM.
    if (target == SqlTarget::Postgres) Append(wrapped, {Sp(), W(QStringLiteral("top_rows"))});
    Replace(v, i, memberEnd, std::move(wrapped));
  }
}

// ---- col = lit OR col = lit ... -> col IN (lit, lit) ----------------------------------------

struct Term {
  int begin = 0;
  int end = 0;  // inclusive
  QString key;  // the column reference, upper case, without quotes or blanks
  Nodes column;
  Nodes literal;
};

// A column reference a[.b[.c]] starting at i; returns its last index or -1.
int MatchColumn(const Nodes& v, int i, QString& key) {
  auto namePart = [&](int k) -> bool {
    if (k >= Size(v)) return false;
    if (IsKind(v[k], K::QuotedName)) return true;
    return IsKind(v[k], K::Word) && !v[k].keyword && !IsWord(v[k], u"NULL");
  };
  auto partKey = [&](int k) {
    const QString& t = v[k].tok.text;
    return IsKind(v[k], K::QuotedName) ? t.mid(1, t.size() - 2).toUpper() : t.toUpper();
  };
  if (!namePart(i)) return -1;
  key = partKey(i);
  int last = i;
  for (;;) {
    const int d = NextSig(v, last);
    if (d >= Size(v) || !IsKind(v[d], K::Dot)) break;
    const int n = NextSig(v, d);
    if (!namePart(n)) return -1;
    key += u'.' + partKey(n);
    last = n;
  }
  const int after = NextSig(v, last);
  if (after < Size(v) && v[after].group) return -1;  // a function call
  return last;
}

// A literal starting at i ('x', N'x', 12, -12); returns its last index or -1.
int MatchLiteral(const Nodes& v, int i, Nodes& literal) {
  if (i >= Size(v)) return -1;
  if ((IsKind(v[i], K::String) && v[i].tok.closed) || IsKind(v[i], K::Number)) {
    literal = {v[i]};
    return i;
  }
  if (IsOp(v[i], u"-")) {
    const int n = NextSig(v, i);
    if (n < Size(v) && IsKind(v[n], K::Number)) {
      literal = {v[i], v[n]};
      return n;
    }
  }
  return -1;
}

std::optional<Term> MatchTerm(const Nodes& v, int p) {
  Term t;
  t.begin = p;
  int last = MatchColumn(v, p, t.key);
  if (last >= 0) {
    const int eq = NextSig(v, last);
    if (eq >= Size(v) || !IsOp(v[eq], u"=")) return {};
    t.column = Slice(v, p, last + 1);
    t.end = MatchLiteral(v, NextSig(v, eq), t.literal);
    if (t.end < 0) return {};
    return t;
  }
  last = MatchLiteral(v, p, t.literal);
  if (last < 0) return {};
  const int eq = NextSig(v, last);
  if (eq >= Size(v) || !IsOp(v[eq], u"=")) return {};
  const int c = NextSig(v, eq);
  t.end = MatchColumn(v, c, t.key);
  if (t.end < 0) return {};
  t.column = Slice(v, c, t.end + 1);
  return t;
}

// The term starting at p is a whole operand of OR (nothing binds it more tightly on the left).
bool StartsOrOperand(const Nodes& v, int p) {
  const int b = PrevSig(v, p);
  if (b < 0) return true;
  if (IsKind(v[b], K::Comma)) return true;
  return In(Upper(v[b]), {u"WHERE", u"HAVING", u"ON", u"WHEN", u"THEN", u"ELSE", u"OR", u"SELECT"});
}

// ... and on the right.
bool EndsOrOperand(const Nodes& v, int e) {
  const int a = NextSig(v, e);
  if (a >= Size(v)) return true;
  if (IsKind(v[a], K::Comma)) return true;
  return In(Upper(v[a]),
            {u"OR",    u"ORDER", u"GROUP", u"HAVING", u"UNION", u"EXCEPT", u"INTERSECT",
             u"LIMIT", u"THEN",  u"ELSE",  u"END",    u"WHERE", u"INNER",  u"LEFT",
             u"RIGHT", u"JOIN",  u"CROSS", u"FULL",   u"AS",    u"WINDOW"});
}

void RewriteOrChains(Nodes& v) {
  for (int p = FirstSig(v); p < Size(v); p = NextSig(v, p)) {
    if (!StartsOrOperand(v, p)) continue;
    std::optional<Term> first = MatchTerm(v, p);
    if (!first) continue;
    std::vector<Term> run{*first};
    for (;;) {
      const int o = NextSig(v, run.back().end);
      if (o >= Size(v) || !IsWord(v[o], u"OR")) break;
      std::optional<Term> next = MatchTerm(v, NextSig(v, o));
      if (!next || next->key != run.front().key) break;
      run.push_back(std::move(*next));
    }
    if (!EndsOrOperand(v, run.back().end)) run.pop_back();
    if (run.size() < 2) continue;
    Nodes list;
    for (size_t k = 0; k < run.size(); ++k) {
      if (k > 0) list.push_back(Leaf(K::Comma, QStringLiteral(",")));
      Append(list, run[k].literal);
    }
    Nodes with = run.front().column;
    Append(with, {Sp(), W(QStringLiteral("IN")), Sp(), Group(std::move(list))});
    const int n = Size(with);
    Replace(v, run.front().begin, run.back().end + 1, std::move(with));
    p = run.front().begin + n - 1;
  }
}

// ---- + and - --------------------------------------------------------------------------------

bool IsAddOp(const Node& n) {
  return IsOp(n, u"+") || IsOp(n, u"-");
}

bool EndsOperand(const Node& n) {
  if (n.group) return true;
  switch (n.tok.kind) {
    case K::QuotedName:
    case K::Number:
    case K::String:
      return true;
    case K::Word:
      return !n.keyword || IsWord(n, u"END");
    default:
      return false;
  }
}

bool Delimits(const Node& n) {
  if (n.group) return false;
  switch (n.tok.kind) {
    case K::Comma:
    case K::Semicolon:
    case K::Other:
      return true;
    case K::Operator: {
      const QString& t = n.tok.text;
      return !(t == u"*" || t == u"/" || t == u"%" || t == u"~" || t == u"+" || t == u"-");
    }
    case K::Word:
      return n.keyword && !IsWord(n, u"CASE");
    default:
      return false;
  }
}

// The END that closes the CASE at i, or -1.
int MatchingEnd(const Nodes& v, int i) {
  int depth = 0;
  for (int k = i; k < Size(v); ++k) {
    if (IsWord(v[k], u"CASE")) ++depth;
    if (IsWord(v[k], u"END") && --depth == 0) return k;
  }
  return -1;
}

// One operand of an additive chain from `start`: [first, last] significant indices; last is -1
// when there is none.
std::pair<int, int> ReadOperand(const Nodes& v, int start) {
  int last = -1;
  bool ending = false;
  bool prevWord = false;
  for (int k = start; k < Size(v); ++k) {
    const Node& n = v[k];
    if (IsTrivia(n)) continue;
    if (IsAddOp(n)) {
      if (ending) break;  // binary: the operand is complete
    } else if (Delimits(n)) {
      break;
    } else if (IsWord(n, u"CASE")) {
      if (ending) break;
      const int e = MatchingEnd(v, k);
      if (e < 0) return {start, -1};
      last = k = e;
      ending = true;
      prevWord = false;
      continue;
    } else if (ending && !(n.group && prevWord)) {
      // Two operands side by side: the second is an alias or another clause.
      if (EndsOperand(n) || n.group) break;
    }
    last = k;
    ending = EndsOperand(n);
    prevWord = IsKind(n, K::Word) || IsKind(n, K::QuotedName);
  }
  return {start, last};
}

enum class Kind { Number, String, Other };

Kind KindOf(const Nodes& operand) {
  const Nodes t = Trimmed(operand);
  if (t.size() == 1 && IsKind(t[0], K::String)) return Kind::String;
  if (t.size() == 1 && IsKind(t[0], K::Number)) return Kind::Number;
  if (SigCount(t) == 2 && IsAddOp(t[0]) && IsKind(t.back(), K::Number)) return Kind::Number;
  return Kind::Other;
}

// An operand written beside an operator: wrapped unless it is one node or a call.
Nodes Atom(const Nodes& operand) {
  const Nodes t = Trimmed(operand);
  if (SigCount(t) <= 1) return t;
  if (SigCount(t) == 2 && IsKind(t[0], K::Word) && t.back().group) return t;
  return {Group(t)};
}

void RewriteArithmetic(Nodes& v, SqlTarget target) {
  int i = 0;
  while (i < Size(v)) {
    if (IsTrivia(v[i]) || (Delimits(v[i]) && !IsAddOp(v[i]))) {
      ++i;
      continue;
    }
    std::vector<Nodes> operands;
    std::vector<QString> ops;
    auto [b, e] = ReadOperand(v, i);
    if (e < 0) {
      ++i;
      continue;
    }
    const int chainBegin = b;
    int chainEnd = e;
    operands.push_back(Slice(v, b, e + 1));
    for (;;) {
      const int o = NextSig(v, chainEnd);
      if (o >= Size(v) || !IsAddOp(v[o])) break;
      auto [nb, ne] = ReadOperand(v, NextSig(v, o));
      if (ne < 0) break;
      ops.push_back(v[o].tok.text);
      operands.push_back(Slice(v, nb, ne + 1));
      chainEnd = ne;
    }
    if (ops.empty()) {
      i = chainEnd + 1;
      continue;
    }
    std::vector<Kind> kinds;
    bool allNumbers = true;
    for (const Nodes& o : operands) {
      kinds.push_back(KindOf(o));
      allNumbers = allNumbers && kinds.back() == Kind::Number;
    }
    if (allNumbers) {
      i = chainEnd + 1;
      continue;
    }
    Nodes acc = Trimmed(operands[0]);
    Kind accKind = kinds[0];
    QString accOp;  // the textual operator acc is made of, if any
    for (size_t k = 0; k < ops.size(); ++k) {
      const Nodes& rhs = operands[k + 1];
      const Kind rhsKind = kinds[k + 1];
      QString textual;
      if (ops[k] == u"+" && accKind == Kind::String && rhsKind == Kind::String) {
        textual = QStringLiteral("||");
      } else if (accKind == Kind::Number && rhsKind == Kind::Number) {
        textual = ops[k];
      } else if (target == SqlTarget::Postgres) {
        // The server decides by the operands' types: numbers add, and text + text
        // concatenates through the operator the database defines for it.
        textual = ops[k];
      }
      if (textual.isEmpty()) {
        acc = Call(ops[k] == u"+" ? QStringLiteral("ss_add") : QStringLiteral("ss_sub"),
                   {acc, Trimmed(rhs)});
        accKind = Kind::Other;
        accOp.clear();
        continue;
      }
      const bool sameClass =
          accOp == textual || (accOp != u"||" && !accOp.isEmpty() && textual != u"||");
      Nodes left = (accOp.isEmpty() || sameClass) ? acc : Nodes{Group(acc)};
      Append(left, {Sp(), Op(textual), Sp()});
      Append(left, Atom(rhs));
      acc = std::move(left);
      accOp = textual;
      if (textual == u"||") accKind = Kind::String;
    }
    const int n = Size(acc);
    Replace(v, chainBegin, chainEnd + 1, std::move(acc));
    i = chainBegin + n;
  }
}

// ---- Comparisons with string literals use the server's collation ----------------------------

void AddCollation(Nodes& v) {
  for (int i = 0; i < Size(v); ++i) {
    if (!IsKind(v[i], K::String)) continue;
    const int p = PrevSig(v, i);
    const int n = NextSig(v, i);
    const bool compared = (p >= 0 && IsComparison(v[p])) || (n < Size(v) && IsComparison(v[n]));
    if (!compared || (n < Size(v) && IsWord(v[n], u"COLLATE"))) continue;
    Replace(v, i + 1, i + 1,
            {Sp(), W(QStringLiteral("COLLATE")), Sp(), W(QStringLiteral("SQLSERVER"))});
    i += 4;
  }
}

// ---- Values compared with date columns ------------------------------------------------------

// A literal or a parameter: what a date column's comparison converts as SQL Server does.
bool IsValueSlot(const Node& n) {
  return (IsKind(n, K::String) && n.tok.closed) || (IsKind(n, K::Other) && n.tok.text == u"?");
}

// Nothing binds an operand more tightly than a comparison on the side of node k: the level's
// edge, a comma, or a keyword that ends or separates expressions.
bool OperandEdge(const Nodes& v, int k) {
  if (k < 0 || k >= Size(v)) return true;
  if (IsKind(v[k], K::Comma)) return true;
  return v[k].keyword && !In(v[k].up, {u"COLLATE", u"ESCAPE", u"IS", u"LIKE", u"IN", u"BETWEEN"});
}

bool IsNamePart(const Node& n) {
  return IsKind(n, K::QuotedName) || (IsKind(n, K::Word) && !n.keyword && !IsWord(n, u"NULL"));
}

// Whether the column reference name[.name...] ending at `last` is a whole operand (nothing before
// it binds more tightly) and names a date column of the reference schema.
bool DateColumnEndsAt(const Nodes& v, int last) {
  if (last < 0 || !IsNamePart(v[last])) return false;
  int first = last;
  for (int d = PrevSig(v, first); d >= 0 && IsKind(v[d], K::Dot); d = PrevSig(v, first)) {
    const int n = PrevSig(v, d);
    if (n < 0 || !IsNamePart(v[n])) return false;
    first = n;
  }
  if (!OperandEdge(v, PrevSig(v, first))) return false;
  const QString& t = v[last].tok.text;
  return IsReferenceDateColumn(IsKind(v[last], K::QuotedName) ? t.mid(1, t.size() - 2) : t);
}

// ... starting at `first` and a whole operand on its right.
bool DateColumnStartsAt(const Nodes& v, int first) {
  QString key;
  const int last = first < Size(v) ? MatchColumn(v, first, key) : -1;
  return last >= 0 && OperandEdge(v, NextSig(v, last)) &&
         IsReferenceDateColumn(key.section(u'.', -1));
}

// SQL Server converts a text compared with a DATETIME column to a date, so '20261211' finds the
// rows of that day; SQLite would compare it as a number or a text. The literal or parameter
// side of a comparison (=, <>, <, >, <=, >=, [NOT] BETWEEN, [NOT] IN) with a plain date column
// goes through ss_asdate, which writes such text as the column stores it; the column stays bare,
// so its indexes still serve. Decided by the statement's shape only: a placeholder of the
// statement cache is a string literal here, as the literal it stands for.
void WrapDateOperands(Nodes& v) {
  std::vector<int> wrap;
  const auto columnBefore = [&](int k) {  // col [NOT] BETWEEN / IN
    int c = PrevSig(v, k);
    if (c >= 0 && IsWord(v[c], u"NOT")) c = PrevSig(v, c);
    return DateColumnEndsAt(v, c);
  };
  for (int i = 0; i < Size(v); ++i) {  // the indices of v stay: wraps wait until the end
    const Node& n = v[i];
    if (n.group || (n.tok.kind != K::Operator && !n.keyword)) continue;
    if (IsComparison(n)) {
      const int l = PrevSig(v, i), r = NextSig(v, i);
      if (r < Size(v) && IsValueSlot(v[r]) && OperandEdge(v, NextSig(v, r)) &&
          DateColumnEndsAt(v, l)) {
        wrap.push_back(r);
      } else if (l >= 0 && IsValueSlot(v[l]) && OperandEdge(v, PrevSig(v, l)) &&
                 DateColumnStartsAt(v, r)) {
        wrap.push_back(l);
      }
    } else if (n.up == u"BETWEEN") {
      const int low = NextSig(v, i);
      const int andAt = NextSig(v, low);
      if (andAt >= Size(v) || !IsWord(v[andAt], u"AND")) continue;
      const int high = NextSig(v, andAt);
      const bool lowSlot = IsValueSlot(v[low]);
      const bool highSlot =
          high < Size(v) && IsValueSlot(v[high]) && OperandEdge(v, NextSig(v, high));
      if ((lowSlot || highSlot) && columnBefore(i)) {
        if (lowSlot) wrap.push_back(low);
        if (highSlot) wrap.push_back(high);
      }
    } else if (n.up == u"IN") {
      const int g = NextSig(v, i);
      if (g >= Size(v) || !v[g].group || !columnBefore(i)) continue;
      Nodes& kids = v[g].kids;
      for (int k = Size(kids) - 1; k >= 0; --k) {
        if (!IsValueSlot(kids[k])) continue;
        const int p = PrevSig(kids, k), q = NextSig(kids, k);
        if ((p < 0 || IsKind(kids[p], K::Comma)) && (q >= Size(kids) || IsKind(kids[q], K::Comma)))
          Replace(kids, k, k + 1, Call(QStringLiteral("ss_asdate"), {{kids[k]}}));
      }
    }
  }
  std::sort(wrap.begin(), wrap.end());
  wrap.erase(std::unique(wrap.begin(), wrap.end()), wrap.end());
  for (auto k = wrap.rbegin(); k != wrap.rend(); ++k)
    Replace(v, *k, *k + 1, Call(QStringLiteral("ss_asdate"), {{v[*k]}}));
}

// ---- A statement ----------------------------------------------------------------------------

void TransformLevel(Nodes& v, bool expressions, SqlTarget target) {
  for (Node& n : v) {
    if (n.group) TransformLevel(n.kids, expressions, target);
  }
  const bool pg = target == SqlTarget::Postgres;
  RemoveHints(v);
  RemoveOwner(v);
  if (pg) {
    PgRewriteFunctions(v);
  } else {
    RewriteFunctions(v);
  }
  RewriteOrChains(v);
  if (expressions) {
    RewriteArithmetic(v, target);
    if (pg) {
      PgAddCollation(v);
      PgRewriteLike(v);
    } else {
      WrapDateOperands(v);
      AddCollation(v);
    }
  }
  // Last: a UNION member that takes a LIMIT moves into a new group, past the passes above.
  RewriteTop(v, target);
}

std::vector<QString> LeadingWords(const Nodes& v, int count) {
  std::vector<QString> words;
  for (int i = FirstSig(v); i < Size(v) && static_cast<int>(words.size()) < count;
       i = NextSig(v, i)) {
    words.push_back(Upper(v[i]));
  }
  while (static_cast<int>(words.size()) < count) words.emplace_back();
  return words;
}

// Transaction statements, or nothing for any other statement.
std::optional<QString> TransactionStatement(const Nodes& v, SqlTarget target) {
  const std::vector<QString> w = LeadingWords(v, 3);
  const auto tran = [](const QString& s) { return s == u"TRAN" || s == u"TRANSACTION"; };
  if (w[0] == u"BEGIN" && (tran(w[1]) || (w[1] == u"DISTRIBUTED" && tran(w[2])))) {
    return target == SqlTarget::Postgres ? QStringLiteral("BEGIN")
                                         : QStringLiteral("BEGIN IMMEDIATE");
  }
  if (w[0] == u"COMMIT" || w[0] == u"ROLLBACK") {
    if (w[1].isEmpty() && SigCount(v) == 1) return w[0];
    if ((tran(w[1]) || w[1] == u"WORK") && w[2] != u"TO") return w[0];
  }
  return {};
}

// False when no rewrite can apply, so the statement goes through as written (most inserts of a
// save); a cheap scan that errs on the side of the full rewrite.
bool MayNeedRewrite(QStringView src, const SqlSpan* b, const SqlSpan* e) {
  const SqlSpan* prev = nullptr;
  const SqlSpan* prev2 = nullptr;  // the one before prev
  auto text = [&](const SqlSpan& t) { return src.mid(t.pos, t.len); };
  // A value that may be compared with a date column: after BETWEEN or AND, or first in IN (..).
  auto dateOperand = [&] {
    if (!prev) return false;
    if (prev->kind == K::Word) return IsOneOf(text(*prev), {u"BETWEEN", u"AND"});
    return prev->kind == K::Open && prev2 && prev2->kind == K::Word &&
           IsOneOf(text(*prev2), {u"IN"});
  };
  for (const SqlSpan* p = b; p != e; ++p) {
    const SqlSpan& t = *p;
    switch (t.kind) {
      case K::Space:
        continue;
      case K::Comment:
        return true;
      case K::Other:
        if (text(t) == u"?" && (dateOperand() || (prev && prev->kind == K::Operator))) return true;
        break;
      case K::String:
        if (t.national || dateOperand()) return true;
        if (prev && prev->kind == K::Operator) {
          const QStringView op = text(*prev);
          if (op != u"||" && op != u"*" && op != u"/") return true;
        }
        break;
      case K::QuotedName:
        if (src[t.pos] == u'[') return true;
        break;
      case K::Word: {
        const QStringView w = text(t);
        if (IsOneOf(w, {u"TOP", u"ISNULL", u"SUBSTRING", u"LEN", u"CONVERT", u"CAST", u"DBO", u"OR",
                        u"BEGIN", u"COMMIT", u"ROLLBACK", u"INDEX", u"LEFT", u"RIGHT"}) ||
            IsHintWord(w)) {
          return true;
        }
        break;
      }
      case K::Operator: {
        const QStringView op = text(t);
        if (op == u"+" || op == u"-") {
          if (prev &&
              (prev->kind == K::Word || prev->kind == K::QuotedName || prev->kind == K::Number ||
               prev->kind == K::String || prev->kind == K::Close)) {
            return true;
          }
        } else if (prev &&
                   (prev->kind == K::String || (prev->kind == K::Other && text(*prev) == u"?"))) {
          return true;  // 'x' = ..., ? = ...
        }
        break;
      }
      default:
        break;
    }
    prev2 = prev;
    prev = &t;
  }
  return false;
}

// A span's text; one-character ASCII tokens (blanks, commas, parentheses, operators) share one
// string each instead of each allocating its own.
QString SpanText(const QString& src, const SqlSpan& t) {
  if (t.len == 1 && src[t.pos].unicode() < 128) {
    static const std::vector<QString> single = [] {
      std::vector<QString> v(128);
      for (char16_t c = 0; c < 128; ++c) v[c] = QString(QChar(c));
      return v;
    }();
    return single[src[t.pos].unicode()];
  }
  return src.mid(t.pos, t.len);
}

// One statement's spans [b, e) of `src` rewritten. Text with nothing to rewrite is copied in one
// piece; only the rest is built into a tree.
QString RewriteSpans(const QString& src, const SqlSpan* b, const SqlSpan* e, SqlTarget target) {
  if (b == e) return {};
  if (target == SqlTarget::Sqlite && !MayNeedRewrite(src, b, e)) {
    const SqlSpan* first = b;
    while (first != e && first->kind == K::Space) ++first;
    const SqlSpan* last = e;
    while (last != first && (last - 1)->kind == K::Space) --last;
    if (first == last) return {};
    const qsizetype from = first->pos;
    return src.mid(from, (last - 1)->pos + (last - 1)->len - from).trimmed();
  }
  std::vector<SqlToken> toks;
  toks.reserve(size_t(e - b));
  for (const SqlSpan* p = b; p != e; ++p) {
    toks.push_back(SqlToken{p->kind, SpanText(src, *p), p->national, p->closed});
  }
  Nodes v = Build(toks);
  if (std::optional<QString> t = TransactionStatement(v, target)) return *t;
  const std::vector<QString> w = LeadingWords(v, 2);
  const bool definition =
      w[0] == u"ALTER" || w[0] == u"DROP" || (w[0] == u"CREATE" && w[1] != u"VIEW");
  TransformLevel(v, !definition, target);
  if (definition && target == SqlTarget::Postgres) PgDefinitionTypes(v);
  QString out;
  out.reserve((e - 1)->pos + (e - 1)->len - b->pos + 64);
  RenderTo(v, out, target);
  return std::move(out).trimmed();
}

// Statements nested deeper than kMaxSqlNesting are refused before anything is built: the tree
// and its passes recurse once per level.
void CheckNesting(const SqlSpan* b, const SqlSpan* e) {
  int depth = 0;
  for (const SqlSpan* p = b; p != e; ++p) {
    if (p->kind == K::Open && ++depth > kMaxSqlNesting) {
      rt::Raise(rt::kErrInvalidCall,
                QStringLiteral("The statement is nested too deeply: more than %1 levels of "
                               "parentheses.")
                    .arg(kMaxSqlNesting));
    }
    if (p->kind == K::Close && depth > 0) --depth;
  }
}

// SQL Server keeps the trailing blanks of a LIKE pattern and ignores those of the value; the
// server's text columns keep no trailing blanks to compare, so neither engine could answer as it
// does. A pattern of string literals (joined with + or not) ending in a blank is refused.
void CheckLikePatterns(QStringView src, const SqlSpan* b, const SqlSpan* e) {
  const auto next = [&](const SqlSpan* p) {
    do ++p;
    while (p != e && (p->kind == K::Space || p->kind == K::Comment));
    return p;
  };
  for (const SqlSpan* p = b; p != e; ++p) {
    if (p->kind != K::Word || src.mid(p->pos, p->len).compare(u"LIKE", Qt::CaseInsensitive) != 0)
      continue;
    const SqlSpan* lit = next(p);
    bool blank = false;
    while (lit != e && lit->kind == K::String && lit->closed) {
      const QStringView body = src.mid(lit->pos, lit->len).chopped(1);
      if (body.size() > (lit->national ? 2 : 1)) blank = body.endsWith(u' ');
      const SqlSpan* op = next(lit);
      if (op == e || op->kind != K::Operator || src.mid(op->pos, op->len) != u"+") break;
      lit = next(op);
    }
    if (blank)
      rt::Raise(rt::kErrInvalidCall, QStringLiteral("A LIKE pattern may not end in a blank."));
  }
}

// SQLite reads statement text only up to a NUL character. A string literal holding NUL is
// written as its pieces joined with char(0), so the NUL stays a character of the value:
// 'a<NUL>b' becomes ('a' || char(0) || 'b'). A NUL anywhere else would end the statement early
// without a word, so it is refused.
QString WithoutNul(const QString& sql) {
  if (!sql.contains(QChar(0))) return sql;
  QString out;
  out.reserve(sql.size() + 32);
  for (const SqlSpan& t : ScanSql(sql)) {
    const QStringView text = QStringView(sql).mid(t.pos, t.len);
    if (!text.contains(QChar(0))) {
      out += text;
      continue;
    }
    const qsizetype open = text.indexOf(u'\'');
    if (t.kind != K::String || !t.closed || open < 0)
      rt::Raise(rt::kErrInvalidCall,
                QStringLiteral("Incorrect syntax: a NUL character outside a string literal."));
    const QStringView body = text.mid(open + 1, text.size() - open - 2);
    QStringList parts;
    qsizetype from = 0;
    for (qsizetype k = 0; k <= body.size(); ++k) {
      if (k < body.size() && body[k] != QChar(0)) continue;
      if (k > from) parts << QStringLiteral("'%1'").arg(body.mid(from, k - from));
      if (k < body.size()) parts << QStringLiteral("char(0)");
      from = k + 1;
    }
    out += QStringLiteral("(%1)").arg(parts.join(QStringLiteral(" || ")));
  }
  return out;
}

// An IDENTITY column in CREATE: the file engine would leave it NULL and the server reads no such
// syntax, so both refuse it alike, in words that name it.
void RefuseIdentity(const QString& src, const SqlSpan* b, const SqlSpan* e) {
  const auto word = [&](const SqlSpan* p, QStringView w) {
    return p->kind == K::Word &&
           QStringView(src).mid(p->pos, p->len).compare(w, Qt::CaseInsensitive) == 0;
  };
  const SqlSpan* first = b;
  while (first != e && (first->kind == K::Space || first->kind == K::Comment)) ++first;
  if (first == e || !word(first, u"CREATE")) return;
  for (const SqlSpan* p = first; p != e; ++p) {
    if (word(p, u"IDENTITY"))
      rt::Raise(rt::kErrInvalidCall,
                QStringLiteral("Incorrect syntax near 'IDENTITY': an identity column is not "
                               "supported."));
  }
}

QString TranslateSpans(const QString& src, const SqlSpan* b, const SqlSpan* e, SqlTarget target) {
  CheckNesting(b, e);
  RefuseIdentity(src, b, e);
  CheckLikePatterns(src, b, e);
  if (target == SqlTarget::Sqlite) return WithoutNul(RewriteSpans(src, b, e, target));
  // PostgreSQL text holds no NUL character at all, so no stored value holds one. In a query a
  // NUL of a string literal becomes U+FFFF, a character no value holds either: the literal
  // finds what it finds on the embedded database, nothing. A statement that writes cannot store
  // it, and is refused.
  QString copy;
  const SqlSpan* first = b;
  while (first != e && (first->kind == K::Space || first->kind == K::Comment)) ++first;
  const bool query =
      first != e && first->kind == K::Word &&
      QStringView(src).mid(first->pos, first->len).compare(u"SELECT", Qt::CaseInsensitive) == 0;
  for (const SqlSpan* p = b; p != e; ++p) {
    const QStringView text = QStringView(src).mid(p->pos, p->len);
    if (!text.contains(QChar(0))) continue;
    if (!query || p->kind != K::String || !p->closed)
      rt::Raise(rt::kErrInvalidCall,
                QStringLiteral("Incorrect syntax: a NUL character cannot be sent to the server."));
    if (copy.isEmpty()) copy = src;
    for (qsizetype k = p->pos; k < p->pos + p->len; ++k)
      if (copy[k] == QChar(0)) copy[k] = QChar(0xFFFF);
  }
  return RewriteSpans(copy.isEmpty() ? src : copy, b, e, target);
}

// ---- Splitting a batch ----------------------------------------------------------------------

// A word in upper case when it may be a keyword (ASCII, at most 15 letters), kept without
// allocating; other words read as "?", which is no keyword.
class Keyword {
 public:
  Keyword() = default;
  explicit Keyword(QStringView word) {
    if (word.size() > qsizetype(sizeof(buf_) / sizeof(buf_[0]))) {
      Mark();
      return;
    }
    for (qsizetype i = 0; i < word.size(); ++i) {
      char16_t c = word[i].unicode();
      if (c >= 128) {
        Mark();
        return;
      }
      if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
      buf_[i] = c;
    }
    n_ = int(word.size());
  }
  QStringView view() const { return QStringView(buf_, n_); }
  bool isEmpty() const { return n_ == 0; }

 private:
  void Mark() {
    buf_[0] = u'?';
    n_ = 1;
  }
  char16_t buf_[15] = {};
  int n_ = 0;
};

// Against a literal: its length is known without reading it, and most words differ in length.
template <size_t N>
bool operator==(const Keyword& k, const char16_t (&s)[N]) {
  const QStringView v = k.view();
  return v.size() == qsizetype(N - 1) && std::equal(s, s + N - 1, v.utf16());
}

bool In(const Keyword& k, std::initializer_list<QStringView> words) {
  return sqltree::In(k.view(), words);
}

struct SplitState {
  bool any = false;
  Keyword first, second, third;
  Keyword prevWord;  // the previous significant token when it is a word, else empty
  bool prevDot = false;
  bool selectSeen = false;  // at depth 0
  bool valuesSeen = false;
  bool setSeen = false;
  bool trigger = false;
  int block = 0;  // BEGIN/CASE ... END depth inside a trigger body
};

bool StartsStatement(const Keyword& kw, const SplitState& st) {
  if (st.trigger || st.prevDot) return false;
  const Keyword& p = st.prevWord;
  const bool insertHead = st.first == u"INSERT" && !st.valuesSeen && !st.selectSeen;
  if (kw == u"INSERT" || kw == u"DELETE" || kw == u"UPDATE") {
    return !In(p, {u"ON", u"OF", u"FOR", u"AFTER", u"BEFORE", u"DO", u"THEN"});
  }
  if (kw == u"SELECT") {
    if (In(p, {u"UNION", u"ALL", u"EXCEPT", u"INTERSECT", u"DISTINCT"})) return false;
    if (insertHead) return false;
    if ((st.first == u"WITH" || st.first == u"CREATE") && !st.selectSeen) return false;
    if (st.first == u"DECLARE" && p == u"FOR") return false;
    return true;
  }
  if (kw == u"SET") {
    if (st.first == u"UPDATE" && !st.setSeen) return false;
    if (p == u"DELETE" || p == u"UPDATE" || st.first == u"ALTER") return false;
    return true;
  }
  if (kw == u"BEGIN" || kw == u"COMMIT" || kw == u"ROLLBACK") {
    return !(p == u"CONFLICT") && !(p == u"OR") && !(p == u"ON");
  }
  if (kw == u"DROP") return !(st.first == u"ALTER");
  if (kw == u"EXEC" || kw == u"EXECUTE") return !insertHead;
  if (kw == u"IF") return !In(p, {u"TABLE", u"VIEW", u"INDEX", u"TRIGGER"});
  return kw == u"DECLARE" || kw == u"CREATE" || kw == u"ALTER";
}

// The statements of a batch as [begin, end) ranges of its spans (separating semicolons left out).
std::vector<std::pair<size_t, size_t>> SplitStatements(QStringView src,
                                                       const std::vector<SqlSpan>& toks) {
  std::vector<std::pair<size_t, size_t>> out;
  size_t begin = 0;
  SplitState st;
  int depth = 0;
  auto flush = [&](size_t end) {
    if (st.any) out.emplace_back(begin, end);
    st = SplitState{};
    depth = 0;
  };
  for (size_t i = 0; i < toks.size(); ++i) {
    const SqlSpan& t = toks[i];
    const bool sig = t.kind != K::Space && t.kind != K::Comment;
    if (t.kind == K::Semicolon && depth == 0 && st.block == 0) {
      flush(i);
      begin = i + 1;
      continue;
    }
    const Keyword kw = t.kind == K::Word ? Keyword(src.mid(t.pos, t.len)) : Keyword();
    if (!kw.isEmpty() && depth == 0 && st.any && StartsStatement(kw, st)) {
      flush(i);
      begin = i;
    }
    if (!sig) continue;
    if (t.kind == K::Open) ++depth;
    if (t.kind == K::Close && depth > 0) --depth;
    if (!kw.isEmpty()) {
      if (!st.any) {
        st.first = kw;
      } else if (st.second.isEmpty()) {
        st.second = kw;
      } else if (st.third.isEmpty()) {
        st.third = kw;
      }
      if (st.first == u"CREATE" &&
          (st.second == u"TRIGGER" ||
           ((st.second == u"TEMP" || st.second == u"TEMPORARY") && st.third == u"TRIGGER"))) {
        st.trigger = true;
      }
      if (st.trigger && (kw == u"BEGIN" || kw == u"CASE")) ++st.block;
      if (st.trigger && kw == u"END" && st.block > 0) --st.block;
      if (depth == 0) {
        if (kw == u"SELECT") st.selectSeen = true;
        if (kw == u"VALUES") st.valuesSeen = true;
        if (kw == u"SET") st.setSeen = true;
      }
    }
    st.prevWord = kw;
    st.prevDot = t.kind == K::Dot;
    st.any = true;
  }
  flush(toks.size());
  return out;
}

}  // namespace

QString TranslateStatement(const QString& sqlServerStatement, SqlTarget target) {
  const std::vector<SqlSpan> spans = ScanSql(sqlServerStatement);
  return TranslateSpans(sqlServerStatement, spans.data(), spans.data() + spans.size(), target);
}

std::vector<std::pair<size_t, size_t>> SplitBatch(QStringView text,
                                                  const std::vector<SqlSpan>& spans) {
  return SplitStatements(text, spans);
}

std::vector<QString> TranslateBatch(const QString& sqlServerText, SqlTarget target) {
  std::vector<QString> out;
  const std::vector<SqlSpan> spans = ScanSql(sqlServerText);
  const auto ranges = SplitStatements(sqlServerText, spans);
  out.reserve(ranges.size());
  for (const auto& [b, e] : ranges) {
    QString s = TranslateSpans(sqlServerText, spans.data() + b, spans.data() + e, target);
    if (!s.isEmpty()) out.push_back(std::move(s));
  }
  return out;
}

}  // namespace ado
