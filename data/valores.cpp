// Values as SQL literals, the classification of field type codes, and taking object names apart.

#include <initializer_list>

#include "data/db_dll.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/strings.h"

namespace {

// The type code a Variant holds; nothing for a value that is no number.
std::optional<long> Codigo(const rt::Variant& v) {
  // Empty, null, object and non-numeric variants give nothing, so every classifier below answers
  // false for them.
  if (v.IsEmpty() || v.IsNull() || v.IsObject() || !v.IsNumeric()) return std::nullopt;
  std::optional<long> codigo;
  // The conversion runs inside rt::Try, so a failure leaves nothing instead of raising; the cast
  // truncates any fraction.
  rt::Try([&] { codigo = long(v.ToDouble()); });
  return codigo;
}

// True when the variant's code equals any entry of `codigos`; the order of the list does not
// matter.
bool EsUnoDe(const rt::Variant& v, std::initializer_list<long> codigos) {
  const auto c = Codigo(v);
  if (!c) return false;
  for (long x : codigos)
    if (x == *c) return true;
  return false;
}

}  // namespace

// Tipo "@" first rewrites the value as a money amount. Tipo "'" quotes the text and doubles inner
// apostrophes. Any other Tipo returns the text as it is.
rt::Variant DB_Dll::ValorSQL(const rt::Variant& Valor, const QString& Tipo) {
  QString apertura, cierre;
  rt::Variant valor = Valor;
  if (Tipo == QLatin1String("@")) {
    // A null amount becomes 0, so the "@" mark never yields NULL.
    if (valor.IsNull()) valor = rt::Variant(int32_t(0));
    // The amount's text has any decimal comma replaced by a point, so the server reads it as a
    // number.
    const rt::Currency monto = funciones_.ValorMoneda(valor.Text());
    valor = rt::Variant(
        funciones_.Reemplazar(monto.ToString(), QStringLiteral(","), QStringLiteral(".")));
  }
  // Only the apostrophe mark sets quotes; the "@" output stays unquoted.
  if (Tipo == QLatin1String("'")) apertura = cierre = QStringLiteral("'");
  // Null goes out as the bare keyword, whatever the mark.
  if (valor.IsNull()) return rt::Variant(QStringLiteral("NULL"));
  if (valor.Type() == rt::VarType::Date) {
    // Dates go as ISO literals whatever the mark: no other text reads the same on every server.
    return rt::Variant(QStringLiteral("'") + rt::DateSqlAuto(valor.ToDate()) + QStringLiteral("'"));
  }
  QString texto = valor.Text();
  // Doubling keeps a value such as it's inside one literal: 'it''s'.
  if (!apertura.isEmpty()) texto = rt::Replace(texto, QStringLiteral("'"), QStringLiteral("''"));
  return rt::Variant(apertura + texto + cierre);
}

rt::Variant DB_Dll::SQLValue(rt::Variant Valor, const QString& Tipo) {
  return ValorSQL(Valor, Tipo);
}

rt::Variant DB_Dll::SQLValue2(rt::Variant Valor, const QString& Tipo) {
  return ValorSQL(Valor, Tipo);
}

bool DB_Dll::adodate(const rt::Variant& Qtype) const {
  return EsUnoDe(Qtype, {7, 133, 137, 134, 135, 64});
}

bool DB_Dll::ADOText(const rt::Variant& Qtype) const {
  return EsUnoDe(Qtype, {8, 201, 203, 200, 202, 130, 129});
}

bool DB_Dll::ADONumeric(const rt::Variant& Qtype) const {
  return EsUnoDe(Qtype, {20, 14, 5, 3, 131, 4, 2, 16, 21, 19, 18, 17});
}

bool DB_Dll::ADOCurrency(const rt::Variant& Qtype) const {
  return EsUnoDe(Qtype, {6});
}

bool DB_Dll::ADOBoolean(const rt::Variant& Qtype) const {
  return EsUnoDe(Qtype, {11});
}

QString DB_Dll::ADOComilla(const rt::Variant& Qtype) const {
  // Dates and text need quotes. Every other code, and a non-numeric Qtype, gets an empty mark.
  return adodate(Qtype) || ADOText(Qtype) ? QStringLiteral("'") : QString();
}

// No dot returns the name. Two or more dots drop everything up to the first one and also write
// that back to rsName. One dot splits it: "dbo.T" gives "dbo" for rnPart 0 and "T" for any other
// rnPart. For example, "a.b.c" gives "b.c".
QString DB_Dll::stSTF(QString& rsName, int16_t rnPart) {
  const int puntos = int(rsName.count(QLatin1Char('.')));
  if (puntos == 0) return rsName;
  if (puntos >= 2) return StripOwner(rsName);
  const int p = rt::InStr(rsName, QStringLiteral("."));
  return rnPart == 0 ? rt::Left(rsName, p - 1) : rt::Mid(rsName, p + 1);
}

QString DB_Dll::AddBrackets(const QString& rObjName) const {
  // Names already starting with "[" or containing no blank are returned unchanged.
  if (!rObjName.startsWith(QLatin1Char('[')) && rObjName.contains(QLatin1Char(' ')))
    return QStringLiteral("[") + rObjName + QStringLiteral("]");
  return rObjName;
}

QString DB_Dll::StripConnect(const QString& rsTblName) const {
  const int p = rt::InStr(rsTblName, QStringLiteral("->"));
  if (p == 0) return rsTblName;
  // With p as the 1-based position of "->", this keeps p - 2 characters, dropping the one before
  // the arrow: "T ->srv" has p = 3 and gives "T".
  return rt::Left(rsTblName, p - 2);  // raises 5 when the name starts with "->"
}

QString DB_Dll::StripBrackets(const QString& rsObjName) const {
  if (!rsObjName.startsWith(QLatin1Char('['))) return rsObjName;
  // Drops the first and last characters, so "[ab]" gives "ab"; a lone "[" gives an empty string.
  return rsObjName.size() < 2 ? QString() : rsObjName.mid(1, rsObjName.size() - 2);
}

QString DB_Dll::StripOwner(QString& rsTblName) const {
  const int p = rt::InStr(rsTblName, QStringLiteral("."));
  // Everything up to and including the first dot is removed, so "dbo.T" becomes "T" in rsName as
  // well.
  if (p > 0) rsTblName = rt::Mid(rsTblName, p + 1);
  return rsTblName;
}

QString DB_Dll::StripFileName(const QString& rsFileName) const {
  // Either separator ends the folder: paths on this system use "/".
  const int p = int(std::max(rsFileName.lastIndexOf(QLatin1Char('\\')),
                             rsFileName.lastIndexOf(QLatin1Char('/'))));
  // The separator is not returned, so "a/b.txt" gives "a"; a name with no separator gives an empty
  // folder.
  return p < 0 ? QString() : rsFileName.left(p);
}
