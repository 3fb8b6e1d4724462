// The PostgreSQL rewrites of SQL Server text: the passes where PostgreSQL's dialect differs from
// SQLite's. translator.cpp runs them in place of its SQLite ones for SqlTarget::Postgres.

#include <QHash>
#include <QRegularExpression>

#include "platform/ado/date_styles.h"
#include "platform/ado/pg_rows.h"
#include "platform/ado/sqltree.h"

namespace ado::sqltree {

namespace {

const QString kDefaultCollation = QStringLiteral("\"default\"");

// COLLATE and a collation name (quoted when it is written with its quotes).
Nodes Collate(const QString& collation) {
  const K kind = collation.startsWith(u'"') ? K::QuotedName : K::Word;
  return {Sp(), W(QStringLiteral("COLLATE")), Sp(), Leaf(kind, collation)};
}

Node Str(const QString& text) {
  QString quoted = text;
  quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
  return Leaf(K::String, u'\'' + quoted + u'\'');
}

// The style of CONVERT as a number, when it is one.
std::optional<int> StyleNumber(const std::optional<Nodes>& style) {
  if (!style || style->size() != 1 || !IsKind(style->front(), K::Number)) return {};
  bool ok = false;
  const int n = style->front().tok.text.toInt(&ok);
  if (!ok) return {};
  return n;
}

// The text of a date in a style of CONVERT(VARCHAR, date, style), as the file database writes it.
Nodes DateText(const Nodes& expr, const DateStyle& style) {
  const Nodes t = Cast(expr, QStringLiteral("timestamp"));
  const auto toChar = [&](const char* pattern) {
    return Call(QStringLiteral("to_char"), {t, {Str(QString::fromLatin1(pattern))}});
  };
  const auto joined = [](const std::vector<Nodes>& parts, const QString& op) {
    Nodes out;
    for (const Nodes& part : parts) {
      if (!out.empty()) Append(out, {Sp(), Op(op), Sp()});
      Append(out, part);
    }
    return out;
  };
  if (!style.pattern) {
    // The month-name style: a blank, not a zero, before a one-digit day or hour.
    const auto padded = [&](const char* field) {
      return Call(QStringLiteral("lpad"), {toChar(field), {Num(QStringLiteral("2"))}});
    };
    return {Group(joined(
        {toChar("Mon "), padded("FMDD"), toChar(" YYYY "), padded("FMHH12"), toChar(":MIAM")},
        QStringLiteral("||")))};
  }
  if (!style.patternWithMilliseconds) return toChar(style.pattern);
  // Milliseconds only when the time has them.
  const Nodes ms =
      Cast(Call(QStringLiteral("floor"),
                {Call(QStringLiteral("date_part"), {{Str(QStringLiteral("milliseconds"))}, t})}),
           QStringLiteral("integer"));
  Nodes when = {W(QStringLiteral("CASE")), Sp(), W(QStringLiteral("WHEN")), Sp()};
  Append(when, joined({ms, {Num(QStringLiteral("1000"))}}, QStringLiteral("%")));
  Append(when, {Sp(), Op(QStringLiteral(">")), Sp(), Num(QStringLiteral("0")), Sp(),
                W(QStringLiteral("THEN")), Sp()});
  Append(when, toChar(style.patternWithMilliseconds));
  Append(when, {Sp(), W(QStringLiteral("ELSE")), Sp()});
  Append(when, toChar(style.pattern));
  Append(when, {Sp(), W(QStringLiteral("END"))});
  return {Group(std::move(when))};
}

// An expression converted to an integer type as SQL Server converts it. A number's fraction is
// cut (PostgreSQL's cast rounds it; numeric reads numbers and numeric text alike); a text
// literal must read as an integer, so it is cast directly ('4.5' and 'abc' are errors).
Nodes PgToInteger(const Nodes& expr, const QString& type) {
  const QString to = type == u"BIGINT" ? QStringLiteral("bigint") : QStringLiteral("integer");
  if (IsStringLiteral(expr)) return Cast(Trimmed(expr), to);
  return Cast(Call(QStringLiteral("trunc"), {Cast(expr, QStringLiteral("numeric"))}), to);
}

// CONVERT(type, expr[, style]) for PostgreSQL, or nothing for a type left to the server.
std::optional<Nodes> PgConvert(const Nodes& kids) {
  const std::optional<ConvertArgs> c = ParseConvert(kids);
  if (!c) return {};
  const QString& type = c->type;
  const std::vector<QString>& params = c->params;
  if (In(type, {u"INT", u"INTEGER", u"BIGINT", u"SMALLINT", u"TINYINT"}))
    return PgToInteger(c->expr, type);
  if (In(type, {u"FLOAT", u"REAL"})) return Cast(c->expr, QStringLiteral("double precision"));
  if (In(type, {u"DECIMAL", u"NUMERIC", u"MONEY", u"SMALLMONEY"})) {
    QString to = QStringLiteral("numeric(19,4)");
    if (params.size() == 2) to = QStringLiteral("numeric(%1,%2)").arg(params[0], params[1]);
    if (params.size() == 1) to = QStringLiteral("numeric(%1,0)").arg(params[0]);
    if (params.empty() && !type.endsWith(u"MONEY")) to = QStringLiteral("numeric(18,0)");
    return Cast(c->expr, to);
  }
  if (In(type, {u"CHAR", u"VARCHAR", u"NCHAR", u"NVARCHAR", u"TEXT", u"NTEXT", u"SYSNAME"})) {
    Nodes text;
    if (c->style) {
      const std::optional<int> style = StyleNumber(c->style);
      if (!style) return {};
      text = DateText(c->expr, DateStyleOf(*style));
    } else {
      text = Cast(c->expr, QStringLiteral("text"));
    }
    if (params.size() == 1 && params[0] != u"MAX")
      return Call(QStringLiteral("substr"), {text, {Num(QStringLiteral("1"))}, {Num(params[0])}});
    return text;
  }
  if (In(type, {u"DATETIME", u"SMALLDATETIME", u"DATETIME2", u"DATE"})) {
    const QString to = type == u"DATE" ? QStringLiteral("date") : QStringLiteral("timestamp");
    const std::optional<int> style = StyleNumber(c->style);
    // Day-first and ISO text read through the session's DateStyle (ISO, DMY); month-first and
    // year-first styles need their pattern.
    if (style && DateOrderOf(*style) != DateOrder::DayFirst) {
      // The two-digit-year form reads a year of four digits too; a time may follow.
      const QString pattern =
          QString::fromLatin1(DateStyleOf(*style % 100).pattern) + QStringLiteral(" HH24:MI:SS.MS");
      return Cast(Call(QStringLiteral("to_timestamp"), {c->expr, {Str(pattern)}}), to);
    }
    return Cast(c->expr, to);
  }
  return {};
}

// CAST(x AS an integer type) truncating a fraction as SQL Server does (PostgreSQL's cast rounds
// it), as CONVERT does; nothing for any other type.
std::optional<Nodes> PgCastToInteger(const Nodes& all) {
  const std::optional<CastToInteger> c = ParseCastToInteger(all);
  if (!c) return {};
  return PgToInteger(c->expr, c->type);
}

// A plain column reference (name, or qualified a.b[.c]) ends at `last`, read backwards.
bool PlainColumnEndsAt(const Nodes& v, int last) {
  if (last < 0) return false;
  auto name = [&](int k) {
    return IsKind(v[k], K::QuotedName) || (IsKind(v[k], K::Word) && !v[k].keyword);
  };
  if (!name(last)) return false;
  const int n = NextSig(v, last);
  return !(n < Size(v) && v[n].group);  // not a function call
}

// ... and starts at `first`, read forwards.
bool PlainColumnStartsAt(const Nodes& v, int first) {
  int k = first;
  for (;;) {
    if (k >= Size(v)) return false;
    if (!(IsKind(v[k], K::QuotedName) || (IsKind(v[k], K::Word) && !v[k].keyword))) return false;
    const int n = NextSig(v, k);
    if (n < Size(v) && v[n].group) return false;
    if (n < Size(v) && IsKind(v[n], K::Dot)) {
      k = NextSig(v, n);
      continue;
    }
    return true;
  }
}

// One character of a LIKE class inside a bracket expression, taken literally whatever it is:
// ASCII letters and digits as they are, anything else as its code point.
void AppendClassChar(QString& out, char32_t c) {
  if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
    out += QChar(char16_t(c));
  } else if (c <= 0xFFFF) {
    out += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
  } else {
    out += QStringLiteral("\\U%1").arg(uint(c), 8, 16, QLatin1Char('0'));
  }
}

// A LIKE class ([..], [^..]) read as the embedded database reads it: letters compared
// case-folded, a-b a range, a range whose ends are reversed holding nothing, no named classes.
// As a bracket expression of the same characters; a class that can hold none matches nothing.
QString ClassToRegex(QStringView body) {
  qsizetype k = 0;
  bool negated = false;
  if (body.size() > 1 && body[0] == u'^') {
    negated = true;
    k = 1;
  }
  // The class's characters, a surrogate pair read as the character it stands for.
  std::vector<char32_t> chars;
  for (; k < body.size(); ++k) {
    char32_t c = QChar(body[k]).toCaseFolded().unicode();
    if (QChar::isHighSurrogate(c) && k + 1 < body.size() && body[k + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(char16_t(c), body[k + 1].unicode());
      ++k;
    } else if (QChar::isSurrogate(c)) {
      continue;  // no text the server holds has a lone half of a pair
    }
    chars.push_back(c);
  }
  QString items;
  for (size_t i = 0; i < chars.size(); ++i) {
    if (i + 2 < chars.size() && chars[i + 1] == u'-') {
      if (chars[i] <= chars[i + 2]) {
        AppendClassChar(items, chars[i]);
        items += u'-';
        AppendClassChar(items, chars[i + 2]);
      }
      i += 2;
    } else {
      AppendClassChar(items, chars[i]);
    }
  }
  if (items.isEmpty()) {
    // No character at all: [^..] takes any one, [..] none (the server stores no NUL).
    return negated ? QStringLiteral(".") : QStringLiteral("[^\\U00000001-\\U0010ffff]");
  }
  return (negated ? QStringLiteral("[^") : QStringLiteral("[")) + items + u']';
}

// A LIKE pattern as a regular expression matching the whole value (trailing blanks of the
// value ignored, as the server ignores them).
QString LikeToRegex(QStringView pattern) {
  QString out = QStringLiteral("^");
  const QString special = QStringLiteral(".^$*+?()[]{}|\\");
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    if (c == u'%') {
      out += QStringLiteral(".*");
    } else if (c == u'_') {
      out += u'.';
    } else if (c == u'[') {
      const qsizetype close = pattern.indexOf(u']', i + 2);
      if (close < 0) {
        out += QStringLiteral("\\[");
        continue;
      }
      out += ClassToRegex(pattern.mid(i + 1, close - i - 1));
      i = close;
    } else {
      if (special.contains(c)) out += u'\\';
      out += c;
    }
  }
  // A pattern ending in % leaves the end open.
  if (out.endsWith(QStringLiteral(".*"))) return out.chopped(2);
  return out + QStringLiteral(" *$");
}

// The first node of the operand that ends at `last` (a column, a call, a parenthesised
// expression or a literal), or -1 when it is not one of those or an operator before it binds
// tighter than LIKE (a + b LIKE ..).
int OperandStart(const Nodes& v, int last) {
  if (last < 0) return -1;
  auto name = [&](int k) {
    return IsKind(v[k], K::QuotedName) || (IsKind(v[k], K::Word) && !v[k].keyword);
  };
  int start = -1;
  if (v[last].group) {
    start = last;
    const int p = PrevSig(v, last);
    if (p >= 0 && IsKind(v[p], K::Word) && !v[p].keyword) start = p;
  } else if (name(last)) {
    start = last;
    for (;;) {
      const int dot = PrevSig(v, start);
      if (dot < 0 || !IsKind(v[dot], K::Dot)) break;
      const int before = PrevSig(v, dot);
      if (before < 0 || !name(before)) return -1;
      start = before;
    }
  } else if (IsKind(v[last], K::String) || IsKind(v[last], K::Number)) {
    start = last;
  }
  if (start < 0) return -1;
  const int p = PrevSig(v, start);
  if (p >= 0 && (IsKind(v[p], K::Operator) || IsKind(v[p], K::Dot))) return -1;
  return start;
}

// The text of a string literal's value.
QString LiteralValue(const Node& n) {
  QString t = n.tok.text;
  if (n.tok.national) t.remove(0, 1);
  t = t.mid(1, t.size() - 2);
  return t.replace(QStringLiteral("''"), QStringLiteral("'"));
}

const QStringList& TextTypes() {
  static const QStringList types = {QStringLiteral("VARCHAR"), QStringLiteral("CHAR"),
                                    QStringLiteral("TEXT")};
  return types;
}

// 'a' || 'b' || ... from `at` on, literals only, as the one literal 'ab...'.
void FoldLiteralConcatenation(Nodes& v, int at) {
  const auto literal = [&](int k) {
    return k < Size(v) && IsKind(v[k], K::String) && v[k].tok.closed && !v[k].tok.national;
  };
  if (!literal(at)) return;
  QString value = LiteralValue(v[at]);
  int last = at;
  for (;;) {
    const int op = NextSig(v, last);
    if (op >= Size(v) || !IsOp(v[op], u"||") || !literal(NextSig(v, op))) break;
    last = NextSig(v, op);
    value += LiteralValue(v[last]);
  }
  if (last != at) Replace(v, at, last + 1, {Str(value)});
}

// ---- NULLs in ORDER BY ----------------------------------------------------------------------

// A name as the server stores it: without its quotes, in lower case.
QString NameKey(const Node& n) {
  const QString& t = n.tok.text;
  return (IsKind(n, K::QuotedName) ? t.mid(1, t.size() - 2) : t).toLower();
}

bool IsName(const Node& n) {
  return IsKind(n, K::QuotedName) || (IsKind(n, K::Word) && !n.keyword);
}

// One table of a FROM clause: its columns as the reference schema declares them, each with
// whether it holds no NULL; nothing for a subquery or an unknown table.
struct Source {
  QString name, alias;
  std::optional<QHash<QString, bool>> columns;
};

// The tables the FROM clause before `end` reads, or nothing when a column's NULLs cannot be
// told from them (an outer join, a compound SELECT).
std::optional<std::vector<Source>> FromSources(const Nodes& v, int end) {
  int from = -1;
  for (int k = FirstSig(v); k < end; k = NextSig(v, k)) {
    if (IsWord(v[k], u"UNION") || IsWord(v[k], u"EXCEPT") || IsWord(v[k], u"INTERSECT")) return {};
    if (IsWord(v[k], u"FROM")) from = k;
  }
  if (from < 0) return {};
  std::vector<Source> out;
  bool entry = true;  // a table starts here
  for (int k = NextSig(v, from); k < end; k = NextSig(v, k)) {
    const Node& n = v[k];
    if (In(Upper(n), {u"WHERE", u"GROUP", u"HAVING", u"ORDER", u"WINDOW"})) break;
    if (In(Upper(n), {u"LEFT", u"RIGHT", u"FULL", u"OUTER", u"APPLY"})) return {};
    if (IsKind(n, K::Comma) || IsWord(n, u"JOIN")) {
      entry = true;
      continue;
    }
    if (!entry) continue;
    entry = false;
    Source s;
    if (IsName(n)) {
      int last = k;
      while (NextSig(v, last) < end && IsKind(v[NextSig(v, last)], K::Dot))
        last = NextSig(v, NextSig(v, last));
      if (last >= end) return {};
      s.name = NameKey(v[last]);
      s.columns = ReferenceTableColumns(s.name);
      k = last;
    }
    int a = NextSig(v, k);
    if (a < end && IsWord(v[a], u"AS")) a = NextSig(v, a);
    if (a < end && IsName(v[a])) {
      s.alias = NameKey(v[a]);
      k = a;
    }
    out.push_back(std::move(s));
  }
  return out;
}

// Whether the column `qualifier.column` (qualifier empty when unwritten) holds no NULL.
bool ColumnNotNull(const std::vector<Source>& sources, const QString& qualifier,
                   const QString& column) {
  const Source* holder = nullptr;
  for (const Source& s : sources) {
    if (!qualifier.isEmpty() && qualifier != (s.alias.isEmpty() ? s.name : s.alias)) continue;
    if (!s.columns) return false;  // it may be this one's
    if (!s.columns->contains(column)) continue;
    if (holder) return false;  // ambiguous
    holder = &s;
  }
  return holder && holder->columns->value(column);
}

// Whether the expression can give no NULL: columns that hold none, literals, and casts, trunc,
// case and trimming functions and arithmetic over them.
bool NotNull(const Nodes& e, const std::vector<Source>& sources) {
  for (int k = FirstSig(e); k < Size(e); k = NextSig(e, k)) {
    const Node& n = e[k];
    if (n.group) {
      if (!NotNull(n.kids, sources)) return false;
      continue;
    }
    const int next = NextSig(e, k);
    if (IsWord(n, u"AS")) {
      k = next;  // the type of a CAST
      continue;
    }
    if (IsKind(n, K::Word) && next < Size(e) && e[next].group) {
      if (!In(Upper(n), {u"CAST", u"TRUNC", u"UPPER", u"LOWER", u"LTRIM", u"RTRIM"})) return false;
      continue;
    }
    if (IsName(n)) {
      QString qualifier;
      int last = k;
      if (next < Size(e) && IsKind(e[next], K::Dot)) {
        qualifier = NameKey(n);
        last = NextSig(e, next);
        if (last >= Size(e) || !IsName(e[last])) return false;
      }
      if (!ColumnNotNull(sources, qualifier, NameKey(e[last]))) return false;
      k = last;
      continue;
    }
    if (IsKind(n, K::Number) || (IsKind(n, K::String) && n.tok.closed) || IsKind(n, K::Comma) ||
        IsOp(n, u"+") || IsOp(n, u"-") || IsOp(n, u"*") || IsOp(n, u"/"))
      continue;
    return false;
  }
  return true;
}

// An alias the select list before `end` gives a result column (SELECT ... AS name).
bool IsResultAlias(const Nodes& v, int end, const QString& name) {
  for (int k = FirstSig(v); k < end; k = NextSig(v, k)) {
    if (IsWord(v[k], u"FROM")) return false;
    const int a = NextSig(v, k);
    if (IsWord(v[k], u"AS") && a < end && IsName(v[a]) && NameKey(v[a]) == name) return true;
  }
  return false;
}

// SQL Server orders NULLs first ascending and last descending, PostgreSQL the other way round:
// each ORDER BY item that may be NULL says so. One that cannot be keeps the plain form, which
// an index serves as it is.
void PgOrderNulls(Nodes& v) {
  for (int i = FirstSig(v); i < Size(v); i = NextSig(v, i)) {
    const int by = NextSig(v, i);
    if (!IsWord(v[i], u"ORDER") || by >= Size(v) || !IsWord(v[by], u"BY")) continue;
    const std::optional<std::vector<Source>> sources = FromSources(v, i);
    int start = NextSig(v, by);
    while (start < Size(v)) {
      // The item runs to a comma or to the clause after ORDER BY.
      int last = -1, k = start;
      for (; k < Size(v); k = NextSig(v, k)) {
        if (IsKind(v[k], K::Comma) || IsKind(v[k], K::Semicolon) ||
            In(Upper(v[k]), {u"LIMIT", u"OFFSET", u"FOR", u"OPTION", u"UNION", u"EXCEPT",
                             u"INTERSECT", u"NULLS"}))
          break;
        last = k;
      }
      const bool written = k < Size(v) && IsWord(v[k], u"NULLS");
      if (last >= 0 && !written) {
        const bool desc = IsWord(v[last], u"DESC");
        const int exprEnd = desc || IsWord(v[last], u"ASC") ? PrevSig(v, last) : last;
        const Nodes expr = Slice(v, start, exprEnd + 1);
        const bool alias = SigCount(expr) == 1 && IsName(expr[FirstSig(expr)]) &&
                           IsResultAlias(v, i, NameKey(expr[FirstSig(expr)]));
        if (!sources || alias || !NotNull(expr, *sources)) {
          Replace(v, last + 1, last + 1,
                  {Sp(), W(QStringLiteral("NULLS")), Sp(),
                   W(desc ? QStringLiteral("LAST") : QStringLiteral("FIRST"))});
          k += 4;
        }
      }
      while (k < Size(v) && !IsKind(v[k], K::Comma) && !IsKind(v[k], K::Semicolon) &&
             !In(Upper(v[k]),
                 {u"LIMIT", u"OFFSET", u"FOR", u"OPTION", u"UNION", u"EXCEPT", u"INTERSECT"}))
        k = NextSig(v, k);
      if (k >= Size(v) || !IsKind(v[k], K::Comma)) break;
      start = NextSig(v, k);
    }
  }
}

}  // namespace

void PgRewriteFunctions(Nodes& v) {
  for (int i = 0; i < Size(v); ++i) {
    const int g = BuiltinCallGroup(v, i);
    if (g < 0) continue;
    const QString up = Upper(v[i]);
    std::optional<Nodes> with;
    if (up == u"ISNULL") {
      v[i].tok.text = QStringLiteral("COALESCE");
    } else if (up == u"GETDATE" && SigCount(v[g].kids) == 0) {
      with = Nodes{W(QStringLiteral("LOCALTIMESTAMP")), Group({Num(QStringLiteral("3"))})};
    } else if (up == u"LEN") {
      Node inner = Group(Cast(v[g].kids, QStringLiteral("text")));
      v[g].kids = {W(QStringLiteral("rtrim")), std::move(inner)};
      v[g].closed = true;
      v[i].tok.text = QStringLiteral("length");
    } else if (up == u"CHARINDEX") {
      // Ignoring case as the server's collation does; strpos takes no non-deterministic
      // collation.
      const std::vector<Nodes> args = SplitArgs(v[g].kids);
      if (args.size() == 2 || args.size() == 3) {
        Nodes within = Call(QStringLiteral("lower"), {args[1]});
        // A start of 0 or below searches from the first character.
        const Nodes start = args.size() == 3 ? Call(QStringLiteral("GREATEST"),
                                                    {args[2], {Num(QStringLiteral("1"))}})
                                             : Nodes{};
        if (args.size() == 3) within = Call(QStringLiteral("substr"), {within, start});
        Append(within, Collate(kDefaultCollation));
        Nodes found =
            Call(QStringLiteral("strpos"), {within, Call(QStringLiteral("lower"), {args[0]})});
        if (args.size() == 2) {
          with = std::move(found);
        } else {
          // Found at k of the rest: k + start - 1; not found stays 0.
          Nodes shifted = Call(QStringLiteral("NULLIF"), {found, {Num(QStringLiteral("0"))}});
          Append(shifted, {Sp(), Op(QStringLiteral("+")), Sp()});
          Append(shifted, start);
          Append(shifted, {Sp(), Op(QStringLiteral("-")), Sp(), Num(QStringLiteral("1"))});
          with = Call(QStringLiteral("COALESCE"), {shifted, {Num(QStringLiteral("0"))}});
        }
      }
    } else if (up == u"CONVERT") {
      with = PgConvert(v[g].kids);
    } else if (up == u"CAST") {
      with = PgCastToInteger(v[g].kids);
    }
    if (with) {
      const int n = Size(*with);
      Replace(v, i, g + 1, std::move(*with));
      i += n - 1;
    }
  }
}

void PgAddCollation(Nodes& v) {
  for (int i = 0; i < Size(v); ++i) {
    if (!IsKind(v[i], K::String) || !v[i].tok.closed) continue;
    const int p = PrevSig(v, i);
    const int n = NextSig(v, i);
    bool computed = false;
    if (p >= 0 && IsComparison(v[p])) {
      computed = !PlainColumnEndsAt(v, PrevSig(v, p));
    } else if (n < Size(v) && IsComparison(v[n])) {
      computed = !PlainColumnStartsAt(v, NextSig(v, n));
    }
    if (!computed || (n < Size(v) && IsWord(v[n], u"COLLATE"))) continue;
    Replace(v, i + 1, i + 1, Collate(QStringLiteral("sqlserver")));
    i += 4;
  }
}

void PgRewriteLike(Nodes& v) {
  // The last of the server's passes over a level's expressions: ORDER BY's NULLs too, once the
  // items' calls are the server's.
  PgOrderNulls(v);
  for (int i = 0; i < Size(v); ++i) {
    if (!IsWord(v[i], u"LIKE")) continue;
    const int pat = NextSig(v, i);
    if (pat >= Size(v)) continue;
    FoldLiteralConcatenation(v, pat);
    const int after = NextSig(v, pat);
    const bool escape = after < Size(v) && IsWord(v[after], u"ESCAPE");
    const int notAt = PrevSig(v, i);
    const bool negated = notAt >= 0 && IsWord(v[notAt], u"NOT");
    const int from = negated ? notAt : i;
    // The value is matched as text, whatever its type (a number, a date), as the server
    // converts it; PostgreSQL has no text match for the other types.
    const int operandEnd = PrevSig(v, from);
    const int operand = OperandStart(v, operandEnd);
    if (IsKind(v[pat], K::String) && v[pat].tok.closed && !escape) {
      // A case-insensitive regular expression: [..] classes, trailing blanks of the value
      // ignored as the server ignores them, and a backslash a plain character.
      Nodes with = {Op(negated ? QStringLiteral("!~*") : QStringLiteral("~*")), Sp(),
                    Str(LikeToRegex(LiteralValue(v[pat])))};
      Append(with, Collate(kDefaultCollation));
      const int n = Size(with);
      Replace(v, from, pat + 1, std::move(with));
      i = from + n - 1;
    } else {
      v[i].tok.text = QStringLiteral("ILIKE");
      v[i].up = QStringLiteral("ILIKE");
      // The collation goes after the pattern's first operand (a call takes its arguments).
      int end = pat;
      if (IsKind(v[pat], K::Word) && after < Size(v) && v[after].group) end = after;
      Replace(v, end + 1, end + 1, Collate(kDefaultCollation));
      i = end + 4;
    }
    if (operand >= 0) {
      Nodes cast = Cast(Slice(v, operand, operandEnd + 1), QStringLiteral("text"));
      const int grown = Size(cast) - (operandEnd + 1 - operand);
      Replace(v, operand, operandEnd + 1, std::move(cast));
      i += grown;
    }
  }
}

void PgDefinitionTypes(Nodes& v) {
  for (int i = 0; i < Size(v); ++i) {
    if (v[i].group) {
      PgDefinitionTypes(v[i].kids);
      continue;
    }
    if (!IsKind(v[i], K::Word)) continue;
    const int prev = PrevSig(v, i);
    // A type follows a column name; a name word never follows another word here.
    if (prev < 0 || !(IsKind(v[prev], K::Word) || IsKind(v[prev], K::QuotedName))) continue;
    const QString up = Upper(v[i]);
    static const std::vector<std::pair<QStringView, QStringView>> kTypes = {
        {u"NVARCHAR", u"VARCHAR"},
        {u"NCHAR", u"CHAR"},
        {u"NTEXT", u"TEXT"},
        {u"DATETIME", u"TIMESTAMP(3)"},
        {u"SMALLDATETIME", u"TIMESTAMP(0)"},
        {u"DATETIME2", u"TIMESTAMP"},
        {u"TINYINT", u"SMALLINT"},
        {u"BIT", u"SMALLINT"},
        {u"MONEY", u"NUMERIC(19,4)"},
        {u"SMALLMONEY", u"NUMERIC(10,4)"},
        {u"FLOAT", u"DOUBLE PRECISION"},
        {u"UNIQUEIDENTIFIER", u"UUID"},
        {u"IMAGE", u"BYTEA"},
    };
    for (const auto& [from, to] : kTypes) {
      if (up == from) {
        v[i] = W(to.toString());
        break;
      }
    }
    const QString& type = Upper(v[i]);
    if (!TextTypes().contains(type)) continue;
    int end = i;
    const int g = NextSig(v, i);
    if (g < Size(v) && v[g].group) end = g;
    const int next = NextSig(v, end);
    if (next < Size(v) && IsWord(v[next], u"COLLATE")) {
      // SQLite's collation name is PostgreSQL's too, in lower case.
      const int name = NextSig(v, next);
      if (name < Size(v) && IsWord(v[name], u"SQLSERVER")) v[name] = W(QStringLiteral("sqlserver"));
      continue;
    }
    Replace(v, end + 1, end + 1, Collate(QStringLiteral("sqlserver")));
  }
}

Nodes PgPercentLimit(const QString& count, const QString& body) {
  Nodes clause = {Sp(), W(QStringLiteral("LIMIT")), Sp()};
  Append(
      clause,
      Build(TokenizeSql(QStringLiteral("(SELECT CAST(ceil(COUNT(*) * %1 / 100.0) AS bigint) FROM "
                                       "(%2) AS top_percent)")
                            .arg(count, body))));
  return clause;
}

QString PgQuotedName(const SqlToken& t) {
  const QString& text = t.text;
  QString inner = text.mid(1, text.size() - 2);
  if (text.startsWith(u'[')) {
    inner.replace(QStringLiteral("]]"), QStringLiteral("]"));
  } else {
    inner.replace(QStringLiteral("\"\""), QStringLiteral("\""));
  }
  inner = inner.toLower();
  inner.replace(QStringLiteral("\""), QStringLiteral("\"\""));
  return u'"' + inner + u'"';
}

}  // namespace ado::sqltree
