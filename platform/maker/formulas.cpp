/*
 * Parses the report formula text. LeerFormula splits a "Name = 'value'" pair by the positions of
 * its quotes. LeerSeleccion runs a small Lexer and a loop that reads one condition, then either
 * the end or "and" followed by the next condition. Every malformed input goes through Fail, which
 * raises kErrReporte quoting the whole text, so a caller gets either the complete list or an
 * error.
 */
#include "platform/maker/formulas.h"

#include "platform/runtime/err.h"

namespace maker {

namespace {

// Marked noreturn so that the lexer and parser branches that fail need no value after the call.
[[noreturn]] void Fail(const QString& what, const QString& text) {
  rt::Raise(kErrReporte, QStringLiteral("Fórmula no válida (%1): %2").arg(what, text));
}

struct Token {
  // End is the default kind, so a token returned unchanged at the end of the input reads as End.
  enum Kind { Field, String, Equals, Open, Close, Word, End } kind = End;
  QString text;   // Word (upper case), String value
  QString table;  // Field
  QString field;  // Field
  int pos = 0;
};

class Lexer {
 public:
  explicit Lexer(const QString& s) : s_(s) {}

  Token Next() {
    while (i_ < s_.size() && s_[i_].isSpace()) ++i_;
    Token t;
    // Positions in the messages count from 1.
    t.pos = i_ + 1;
    if (i_ >= s_.size()) return t;
    const QChar c = s_[i_];
    if (c == QLatin1Char('{')) {
      const int close = s_.indexOf(QLatin1Char('}'), i_);
      if (close < 0) Fail(QStringLiteral("falta '}'"), s_);
      const QString inner = s_.mid(i_ + 1, close - i_ - 1).trimmed();
      const int dot = inner.indexOf(QLatin1Char('.'));
      // The field needs exactly one dot with text on both sides: "{A.B}" passes, while "{.B}",
      // "{A.}" and "{A.B.C}" fail.
      if (dot <= 0 || dot == inner.size() - 1 || inner.indexOf(QLatin1Char('.'), dot + 1) >= 0)
        Fail(QStringLiteral("campo '%1'").arg(inner), s_);
      t.kind = Token::Field;
      t.table = inner.left(dot).trimmed();
      t.field = inner.mid(dot + 1).trimmed();
      i_ = close + 1;
      return t;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      QString value;
      int j = i_ + 1;
      for (;;) {
        if (j >= s_.size())
          Fail(QStringLiteral("texto sin cerrar en la posición %1").arg(t.pos), s_);
        if (s_[j] == c) {
          // A doubled quote of the same kind is one literal quote: 'ab''c' gives ab'c. The other
          // quote kind inside is plain text.
          if (j + 1 < s_.size() && s_[j + 1] == c) {
            value += c;
            j += 2;
            continue;
          }
          break;
        }
        value += s_[j++];
      }
      t.kind = Token::String;
      t.text = value;
      i_ = j + 1;
      return t;
    }
    if (c == QLatin1Char('=')) {
      t.kind = Token::Equals;
      ++i_;
      return t;
    }
    if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
      t.kind = c == QLatin1Char('(') ? Token::Open : Token::Close;
      ++i_;
      return t;
    }
    if (c.isLetter()) {
      int j = i_;
      while (j < s_.size() && (s_[j].isLetterOrNumber() || s_[j] == QLatin1Char('_'))) ++j;
      t.kind = Token::Word;
      // Words are upper-cased, so "and", "And" and "AND" compare equal.
      t.text = s_.mid(i_, j - i_).toUpper();
      i_ = j;
      return t;
    }
    Fail(QStringLiteral("'%1' en la posición %2").arg(c).arg(t.pos), s_);
  }

 private:
  // The lexer keeps only a reference, so the string must outlive it; in LeerSeleccion both live in
  // the same call.
  const QString& s_;
  int i_ = 0;
};

}  // namespace

FormulaNombrada LeerFormula(const QString& text) {
  const int eq = text.indexOf(QLatin1Char('='));
  if (eq < 0) Fail(QStringLiteral("falta '='"), text);
  FormulaNombrada f;
  f.nombre = text.left(eq).trimmed();
  // The value runs from the first quote after "=" to the last quote of the text: "N = 'A'B'" gives
  // A'B.
  const int first = text.indexOf(QLatin1Char('\''), eq + 1);
  const int last = text.lastIndexOf(QLatin1Char('\''));
  // Text between "=" and the first quote, or after the last quote, is rejected.
  if (f.nombre.isEmpty() || first < 0 || last <= first ||
      !text.mid(eq + 1, first - eq - 1).trimmed().isEmpty() ||
      !text.mid(last + 1).trimmed().isEmpty())
    Fail(QStringLiteral("se espera Nombre = 'valor'"), text);
  f.valor = text.mid(first + 1, last - first - 1);
  return f;
}

std::vector<CondicionSeleccion> LeerSeleccion(const QString& formula) {
  std::vector<CondicionSeleccion> out;
  Lexer lex(formula);
  Token t = lex.Next();
  // An empty or blank formula yields End at once, giving no conditions.
  if (t.kind == Token::End) return out;
  auto expect = [&](Token::Kind k, const QString& what) {
    Token x = lex.Next();
    if (x.kind != k)
      Fail(QStringLiteral("se espera %1 en la posición %2").arg(what).arg(x.pos), formula);
    return x;
  };
  for (;;) {
    CondicionSeleccion c;
    if (t.kind == Token::Field) {
      expect(Token::Equals, QStringLiteral("'='"));
      Token v = expect(Token::String, QStringLiteral("un texto entre comillas"));
      c.tipo = CondicionSeleccion::Igual;
      c.tabla = t.table;
      c.campo = t.field;
      c.valor = v.text;
    } else if (t.kind == Token::Word &&
               (t.text == QLatin1String("NOT") || t.text == QLatin1String("ISNULL"))) {
      c.tipo = CondicionSeleccion::Nulo;
      // "not" must be followed by "isnull"; it has no other use here.
      if (t.text == QLatin1String("NOT")) {
        c.tipo = CondicionSeleccion::NoNulo;
        Token w = lex.Next();
        if (w.kind != Token::Word || w.text != QLatin1String("ISNULL"))
          Fail(QStringLiteral("se espera isnull en la posición %1").arg(w.pos), formula);
      }
      expect(Token::Open, QStringLiteral("'('"));
      Token f = expect(Token::Field, QStringLiteral("{tabla.campo}"));
      expect(Token::Close, QStringLiteral("')'"));
      c.tabla = f.table;
      c.campo = f.field;
    } else {
      Fail(QStringLiteral("condición en la posición %1").arg(t.pos), formula);
    }
    out.push_back(c);
    t = lex.Next();
    if (t.kind == Token::End) return out;
    // Only "and" joins conditions: "or", or two conditions with nothing between them, fail here.
    if (t.kind != Token::Word || t.text != QLatin1String("AND"))
      Fail(QStringLiteral("se espera 'and' en la posición %1").arg(t.pos), formula);
    t = lex.Next();
  }
}

}  // namespace maker
