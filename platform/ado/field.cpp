/*
 * Maps a declared column type's text to an ADO type code, size, precision and scale by
 * upper-casing it, splitting off the bracketed arguments, and comparing the base name first
 * against exact names and then against substrings. Field and Fields hold no column data: each call
 * goes back to the owning Recordset, so they follow whatever it has open.
 */
#include "platform/ado/field.h"

#include <QRegularExpression>

#include "platform/ado/errors.h"
#include "platform/ado/recordset.h"
#include "platform/runtime/err.h"

namespace ado {

namespace {

// The largest 32-bit value: DefinedSize of unbounded narrow text and binary, halved for wide text,
// and the value compared against to tell MAX from an explicit size.
constexpr long kLongText = 2147483647;

struct TypeName {
  QString base;  // upper case, inner blanks collapsed
  QStringList args;
};

// " nvarchar( 50 ) " gives base "NVARCHAR" and args ["50"]; "DECIMAL(18, 4)" gives ["18", "4"];
// with no closing bracket the rest of the text is the argument list, and anything after the
// bracket is dropped.
TypeName Split(const QString& decl) {
  TypeName t;
  QString s = decl.trimmed().toUpper();
  const int paren = s.indexOf(QLatin1Char('('));
  if (paren >= 0) {
    const int close = s.indexOf(QLatin1Char(')'), paren);
    const QString inner = s.mid(paren + 1, close < 0 ? -1 : close - paren - 1);
    for (const QString& a : inner.split(QLatin1Char(','))) t.args << a.trimmed();
    s = s.left(paren);
  }
  t.base = s.simplified();
  return t;
}

// A missing size, an empty one or a non-number such as "abc" all give whenMissing.
long SizeArg(const TypeName& t, long whenMissing, long whenMax) {
  if (t.args.isEmpty() || t.args[0].isEmpty()) return whenMissing;
  if (t.args[0] == QLatin1String("MAX")) return whenMax;
  bool ok = false;
  const long n = t.args[0].toLong(&ok);
  return ok ? n : whenMissing;
}

}  // namespace

ColumnInfo DescribeDeclaredType(const QString& declType) {
  ColumnInfo c;
  c.declType = declType;
  const TypeName t = Split(declType);
  const QString& b = t.base;
  auto set = [&](int type, long size) {
    c.type = type;
    c.definedSize = size;
  };
  if (b.isEmpty()) {
    // No declared type: wide text of size 0, marked inferred.
    c.inferred = true;
    set(adVarWChar, 0);
  } else if (b == QLatin1String("BIT") || b == QLatin1String("BOOLEAN") ||
             b == QLatin1String("BOOL")) {
    set(adBoolean, 2);
  } else if (b == QLatin1String("TINYINT")) {
    set(adUnsignedTinyInt, 1);
  } else if (b == QLatin1String("SMALLINT")) {
    set(adSmallInt, 2);
  } else if (b == QLatin1String("INT") || b == QLatin1String("INTEGER") ||
             b == QLatin1String("MEDIUMINT")) {
    set(adInteger, 4);
  } else if (b == QLatin1String("BIGINT")) {
    set(adBigInt, 8);
  } else if (b == QLatin1String("REAL") || b == QLatin1String("FLOAT") ||
             b == QLatin1String("DOUBLE") || b == QLatin1String("DOUBLE PRECISION")) {
    set(adDouble, 8);
  } else if (b == QLatin1String("MONEY") || b == QLatin1String("SMALLMONEY")) {
    set(adCurrency, 8);
    c.precision = 19;
    c.scale = 4;
  } else if (b == QLatin1String("NUMERIC") || b == QLatin1String("DECIMAL")) {
    set(b == QLatin1String("NUMERIC") ? adNumeric : adDecimal, 19);
    // NUMERIC(10) gives precision 10 and scale 0; a non-numeric argument reads as 0 through toInt.
    c.precision = t.args.isEmpty() ? 18 : t.args[0].toInt();
    c.scale = t.args.size() > 1 ? t.args[1].toInt() : 0;
  } else if (b == QLatin1String("DATETIME") || b == QLatin1String("SMALLDATETIME") ||
             b == QLatin1String("DATETIME2") || b == QLatin1String("TIMESTAMP")) {
    set(adDBTimeStamp, 16);
  } else if (b == QLatin1String("DATE")) {
    set(adDate, 8);
  } else if (b == QLatin1String("CHAR") || b == QLatin1String("CHARACTER")) {
    set(adChar, SizeArg(t, 1, 8000));
  } else if (b == QLatin1String("NCHAR")) {
    set(adWChar, SizeArg(t, 1, 4000));
  } else if (b == QLatin1String("VARCHAR") || b == QLatin1String("CHARACTER VARYING")) {
    // VARCHAR(MAX) and an explicit VARCHAR(2147483647) alike become adLongVarChar; a bare VARCHAR
    // is adVarChar of 8000.
    const long n = SizeArg(t, 8000, kLongText);
    set(n == kLongText ? adLongVarChar : adVarChar, n);
  } else if (b == QLatin1String("NVARCHAR")) {
    // Sizes count characters, so MAX is 1073741823 and a bare NVARCHAR 4000.
    const long n = SizeArg(t, 4000, kLongText / 2);
    set(n == kLongText / 2 ? adLongVarWChar : adVarWChar, n);
  } else if (b == QLatin1String("TEXT") || b == QLatin1String("CLOB")) {
    set(adLongVarChar, kLongText);
  } else if (b == QLatin1String("NTEXT")) {
    set(adLongVarWChar, kLongText / 2);
  } else if (b == QLatin1String("UNIQUEIDENTIFIER")) {
    set(adGUID, 16);
  } else if (b == QLatin1String("BLOB") || b == QLatin1String("IMAGE")) {
    set(adLongVarBinary, kLongText);
  } else if (b == QLatin1String("VARBINARY") || b == QLatin1String("BINARY")) {
    set(adVarBinary, SizeArg(t, 8000, kLongText));
  } else if (b.contains(QLatin1String("INT"))) {  // SQLite's affinity rules for the rest
    set(adInteger, 4);
  } else if (b.contains(QLatin1String("CHAR")) || b.contains(QLatin1String("CLOB")) ||
             b.contains(QLatin1String("TEXT"))) {
    set(adVarWChar, SizeArg(t, 4000, kLongText / 2));
  } else if (b.contains(QLatin1String("BLOB"))) {
    set(adLongVarBinary, kLongText);
  } else if (b.contains(QLatin1String("REAL")) || b.contains(QLatin1String("FLOA")) ||
             b.contains(QLatin1String("DOUB"))) {
    set(adDouble, 8);
  } else {
    set(adNumeric, 19);
    // Substring tests follow the exact names in order, so a name holding both INT and CHAR reads
    // as integer; one matching none, such as "JSON", lands here as NUMERIC with precision 18 and
    // scale 0.
    c.precision = 18;
  }
  return c;
}

// ---- Field ----------------------------------------------------------------------------------

QString Field::Name() const {
  // Read afresh from the recordset on each call, so a Field kept across a reopen reports whatever
  // column now sits at its position.
  return rs_->Column(index_).name;
}
int Field::Type() const {
  return rs_->Column(index_).type;
}
long Field::DefinedSize() const {
  return rs_->Column(index_).definedSize;
}
int Field::Precision() const {
  return rs_->Column(index_).precision;
}
int Field::NumericScale() const {
  return rs_->Column(index_).scale;
}
rt::Variant Field::Value() const {
  return rs_->CurrentValue(index_);
}
void Field::Value(const rt::Variant& v) {
  rs_->Assign(index_, v);
}

// ---- Fields ---------------------------------------------------------------------------------

void Fields::Reset(int count) {
  // Field objects are never destroyed while the recordset lives, so a reference kept across a
  // Close and a new Open points at a live object.
  while (int(items_.size()) < count)
    items_.push_back(std::unique_ptr<Field>(new Field(rs_, int(items_.size()))));
}

// Counts the open data's columns, not items_, which Reset only grows and may hold Fields left over
// from a wider earlier result.
long Fields::Count() const {
  rs_->RequireOpen();
  return long(rs_->data_.ColumnCount());
}

Field& Fields::Item(const QString& name) {
  rs_->RequireOpen();
  const auto& cols = rs_->data_.Columns();
  // The first match wins when two columns share a name; i indexes items_ directly, relying on
  // Reset having made a Field for every column.
  for (size_t i = 0; i < cols.size(); ++i)
    if (cols[i].name.compare(name, Qt::CaseInsensitive) == 0) return *items_[i];
  rt::Raise(kAdoItemNotFound, {}, QStringLiteral("ADODB.Fields"));
}

Field& Fields::Item(long index) {
  rs_->RequireOpen();
  // Bounded by the current column count rather than items_.size(), so left-over Fields from a
  // wider earlier result stay out of reach.
  if (index < 0 || index >= long(rs_->data_.ColumnCount()))
    rt::Raise(kAdoItemNotFound, {}, QStringLiteral("ADODB.Fields"));
  return *items_[size_t(index)];
}

}  // namespace ado
