/*
 * Adapts PostgreSQL results read through libpq to the provider's SQL Server view of columns and
 * values. SetReferenceSchema parses a list of DDL texts into a ReferenceSchema and publishes it as
 * an immutable shared object under a mutex; the lookup functions each take whichever schema is
 * current, so until it runs they see an empty one. PgColumnInfo combines that schema with a
 * column's type oid, typmod and the statement's select-list spelling into a ColumnInfo;
 * AppendPgRows then copies cells into a Snapshot in the form FormOf picks per column, falling back
 * to PgValue, and PgParameter turns Variants into parameter text.
 */
#include "platform/ado/pg_rows.h"

#include <libpq-fe.h>

#include <QHash>
#include <QSet>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/ado/connection.h"
#include "platform/ado/sqltokenizer.h"

namespace ado {

namespace {

// ---- The reference schema: declared types and spellings -------------------------------------

struct SchemaColumn {
  QString spelling;
  // Type words and any bracketed arguments, e.g. "NVARCHAR(50)" or "DOUBLE PRECISION"; empty when
  // nothing type-like follows the name.
  QString declType;
  bool notNull = false;  // NOT NULL, or part of the primary key
};

struct ReferenceSchema {
  // lower-case table -> lower-case column -> column
  QHash<QString, QHash<QString, SchemaColumn>> tables;
  // any lower-case column name -> its first spelling
  QHash<QString, QString> names;
  // lower-case names of the columns declared DATETIME, DATE, SMALLDATETIME or DATETIME2
  QSet<QString> dateColumns;
};

// Only the first word before any bracket counts: "datetime2(7)" gives DATETIME2 and matches, while
// "TIMESTAMP" does not.
bool IsDateType(const QString& declType) {
  const QString type = declType.section(u' ', 0, 0).section(u'(', 0, 0).toUpper();
  return type == u"DATETIME" || type == u"DATE" || type == u"SMALLDATETIME" || type == u"DATETIME2";
}

bool Significant(const SqlToken& t) {
  return t.kind != SqlTokenKind::Space && t.kind != SqlTokenKind::Comment;
}

// Drops the first and last characters of a quoted name, so [Order] and "Order" both give Order.
QString NameOf(const SqlToken& t) {
  if (t.kind == SqlTokenKind::QuotedName) return t.text.mid(1, t.text.size() - 2);
  return t.text;
}

// The columns of CREATE TABLE bodies, and views written as SELECT * FROM one table.
void ReadSchema(const QString& text, ReferenceSchema& schema) {
  // Blanks and comments are dropped first so the fixed offsets below (i + 2 for the name, i + 3
  // for the bracket or AS) land on significant tokens.
  std::vector<SqlToken> toks;
  for (SqlToken& t : TokenizeSql(text)) {
    if (Significant(t)) toks.push_back(std::move(t));
  }
  const auto word = [&](size_t i, const char* upper) {
    return i < toks.size() && toks[i].kind == SqlTokenKind::Word &&
           UpperWord(toks[i]) == QLatin1String(upper);
  };
  static const QSet<QString> kNotType = {"COLLATE",    "NOT",        "NULL",         "PRIMARY",
                                         "DEFAULT",    "REFERENCES", "UNIQUE",       "CHECK",
                                         "CONSTRAINT", "GENERATED",  "AUTOINCREMENT"};
  static const QSet<QString> kNotColumn = {"PRIMARY", "UNIQUE", "CONSTRAINT", "FOREIGN", "CHECK"};
  // Tables accumulate in schema across texts, so a view resolves only against a table created
  // earlier in this or a preceding text.
  for (size_t i = 0; i + 3 < toks.size(); ++i) {
    if (!word(i, "CREATE")) continue;
    if (word(i + 1, "VIEW") && word(i + 3, "AS") && word(i + 4, "SELECT")) {
      // SELECT * or a list of plain column names FROM one table: the view's columns are that
      // table's, as declared there.
      size_t k = i + 5;
      QStringList names;
      if (k < toks.size() && toks[k].text == QLatin1String("*")) {
        ++k;
      } else {
        // Collects plain names up to the first one not followed by a comma; for "a, b FROM t" k
        // ends on FROM, while "a AS x" leaves k on AS and the view is skipped.
        while (k + 1 < toks.size() && toks[k].kind == SqlTokenKind::Word && !word(k, "FROM")) {
          names << NameOf(toks[k]).toLower();
          if (toks[k + 1].kind != SqlTokenKind::Comma) {
            ++k;
            break;
          }
          k += 2;
        }
        if (names.isEmpty()) continue;
      }
      if (!word(k, "FROM") || k + 1 >= toks.size()) continue;
      // The table name must be the last token or be followed by a semicolon or WHERE, so a join or
      // "FROM t, u" skips the view.
      const bool oneTable = k + 2 >= toks.size() || toks[k + 2].kind == SqlTokenKind::Semicolon ||
                            word(k + 2, "WHERE");
      const auto base = schema.tables.constFind(NameOf(toks[k + 1]).toLower());
      if (!oneTable || base == schema.tables.constEnd()) continue;
      // The view gets a copy of the table's columns, spellings and types included, narrowed to the
      // listed names; its own name is not added to schema.names.
      QHash<QString, SchemaColumn> columns = *base;
      if (!names.isEmpty()) {
        columns.removeIf([&](const auto& c) { return !names.contains(c.key()); });
      }
      schema.tables.insert(NameOf(toks[i + 2]).toLower(), std::move(columns));
      continue;
    }
    if (!word(i + 1, "TABLE") || toks[i + 3].kind != SqlTokenKind::Open) continue;
    const QString table = NameOf(toks[i + 2]);
    schema.names.insert(table.toLower(), table);
    // A second CREATE TABLE of the same name adds to the existing column map, a repeated column
    // replacing the earlier one.
    auto& columns = schema.tables[table.toLower()];
    int depth = 0;
    bool atItem = true;
    QString current;  // the column whose definition is being read
    for (size_t k = i + 4; k < toks.size(); ++k) {
      const SqlToken& t = toks[k];
      if (t.kind == SqlTokenKind::Open) ++depth;
      // The bracket closing the table body is the one met at depth 0; brackets of types and
      // constraints raise and lower depth in between.
      if (t.kind == SqlTokenKind::Close && depth-- == 0) break;
      if (t.kind == SqlTokenKind::Comma && depth == 0) {
        atItem = true;
        current.clear();
        continue;
      }
      if (depth == 0 && ((word(k, "NOT") && word(k + 1, "NULL")) || word(k, "PRIMARY"))) {
        // PRIMARY KEY followed by a bracket is a table-level key naming its columns; otherwise NOT
        // NULL or PRIMARY marks the column being read, found through current.
        if (word(k, "PRIMARY") && k + 2 < toks.size() && toks[k + 2].kind == SqlTokenKind::Open) {
          // PRIMARY KEY (a, b): every column it names holds no NULL.
          for (size_t j = k + 3; j < toks.size() && toks[j].kind != SqlTokenKind::Close; ++j) {
            auto c = columns.find(NameOf(toks[j]).toLower());
            if (c != columns.end()) c->notNull = true;
          }
        } else if (auto c = columns.find(current); c != columns.end()) {
          c->notNull = true;
        }
      }
      if (!atItem) continue;
      atItem = false;
      if (t.kind == SqlTokenKind::Word && kNotColumn.contains(UpperWord(t))) continue;
      SchemaColumn c{NameOf(t), {}};
      // Words up to the first constraint keyword form the type, and a bracket after a type word is
      // copied whole: "Price NUMERIC(18,4) NOT NULL" gives "NUMERIC(18,4)".
      for (size_t j = k + 1; j < toks.size(); ++j) {
        const SqlToken& p = toks[j];
        if (p.kind == SqlTokenKind::Word && !kNotType.contains(UpperWord(p))) {
          c.declType += (c.declType.isEmpty() ? QString() : QStringLiteral(" ")) + p.text;
        } else if (p.kind == SqlTokenKind::Open && !c.declType.isEmpty()) {
          while (j < toks.size() && toks[j].kind != SqlTokenKind::Close)
            c.declType += toks[j++].text;
          c.declType += QLatin1Char(')');
        } else {
          break;
        }
      }
      const QString key = c.spelling.toLower();
      // Keeps the first spelling met for a lower-case column name across all tables.
      if (!schema.names.contains(key)) schema.names.insert(key, c.spelling);
      columns.insert(key, std::move(c));
      current = key;
    }
  }
}

// The schema installed by SetReferenceSchema (empty until then). Readers hold the one they took
// while they use it; installing another replaces it for the next reader.
struct InstalledSchema {
  std::mutex mutex;
  // The DDL list last installed; installing an equal list again returns early.
  std::vector<QString> ddl;
  std::shared_ptr<const ReferenceSchema> schema = std::make_shared<ReferenceSchema>();
};
InstalledSchema& Installed() {
  static InstalledSchema installed;
  return installed;
}

std::shared_ptr<const ReferenceSchema> Schema() {
  InstalledSchema& i = Installed();
  // Copies the pointer under the lock; the copy keeps that schema alive while a newer one replaces
  // it.
  std::lock_guard lock(i.mutex);
  return i.schema;
}

// ---- PostgreSQL types as SQL Server declared types ------------------------------------------

enum Oid : unsigned {
  kBool = 16,
  kBytea = 17,
  kName = 19,
  kInt8 = 20,
  kInt2 = 21,
  kInt4 = 23,
  kText = 25,
  kOid = 26,
  kFloat4 = 700,
  kFloat8 = 701,
  kMoney = 790,
  kBpchar = 1042,
  kVarchar = 1043,
  kDate = 1082,
  kTimestamp = 1114,
  kTimestampTz = 1184,
  kNumeric = 1700,
  kUuid = 2950,
};

// Gives the SQL Server type text DescribeDeclaredType reads, for columns the reference schema does
// not declare.
QString DeclaredTypeOf(unsigned oid, int typmod) {
  switch (oid) {
    case kBool:
      return QStringLiteral("BIT");
    case kInt2:
      return QStringLiteral("SMALLINT");
    case kInt4:
    case kOid:
      return QStringLiteral("INT");
    case kInt8:
      return QStringLiteral("BIGINT");
    case kFloat4:
    case kFloat8:
      return QStringLiteral("FLOAT");
    case kMoney:
      return QStringLiteral("MONEY");
    case kNumeric:
      // typmod holds precision and scale plus 4: NUMERIC(10,2) arrives as 655366, and 655362
      // splits into 10 above bit 16 and 2 below; without a typmod (-1) NUMERIC(38,10) is used.
      if (typmod >= 4)
        return QStringLiteral("NUMERIC(%1,%2)")
            .arg(((typmod - 4) >> 16) & 0xffff)
            .arg((typmod - 4) & 0xffff);
      return QStringLiteral("NUMERIC(38,10)");
    case kBpchar:
      // Lengths also carry 4 extra: varchar(50) arrives as 54 and gives VARCHAR(50); with no
      // length, CHAR is 1 and VARCHAR is MAX.
      return QStringLiteral("CHAR(%1)").arg(typmod >= 4 ? typmod - 4 : 1);
    case kVarchar:
      return typmod >= 4 ? QStringLiteral("VARCHAR(%1)").arg(typmod - 4)
                         : QStringLiteral("VARCHAR(MAX)");
    case kName:
      return QStringLiteral("NVARCHAR(128)");
    case kDate:
      return QStringLiteral("DATE");
    case kTimestamp:
    case kTimestampTz:
      return QStringLiteral("DATETIME");
    case kUuid:
      return QStringLiteral("UNIQUEIDENTIFIER");
    case kBytea:
      return QStringLiteral("VARBINARY(MAX)");
    default:  // text, unknown and every other type: read as text
      return QStringLiteral("TEXT");
  }
}

bool IsIntegerType(int t) {
  return t == adSmallInt || t == adInteger || t == adBigInt || t == adUnsignedTinyInt;
}
bool IsNumericType(int t) {
  return IsIntegerType(t) || t == adSingle || t == adDouble || t == adCurrency || t == adNumeric ||
         t == adDecimal;
}

QByteArray NumberText(double d, const ColumnInfo& col) {
  if (IsIntegerType(col.type) && std::isfinite(d))
    return QByteArray::number(std::nearbyint(d), 'f', 0);
  if (col.type == adBoolean) return d != 0 ? "1" : "0";
  return QByteArray::number(d, 'g', 17);
}

}  // namespace

void SetReferenceSchema(const std::vector<QString>& ddl) {
  InstalledSchema& i = Installed();
  {
    std::lock_guard lock(i.mutex);
    // Comparing under the lock and parsing outside it keeps readers from waiting on the parse; the
    // new schema replaces the old only at the end.
    if (ddl == i.ddl) return;  // installed already
  }
  auto schema = std::make_shared<ReferenceSchema>();
  for (const QString& text : ddl) ReadSchema(text, *schema);
  // Keys are column names only, so a name counts as a date column if any table or view declares it
  // so.
  for (const auto& columns : std::as_const(schema->tables)) {
    for (auto c = columns.constBegin(); c != columns.constEnd(); ++c)
      if (IsDateType(c->declType)) schema->dateColumns.insert(c.key());
  }
  std::lock_guard lock(i.mutex);
  i.ddl = ddl;
  i.schema = std::move(schema);
}

std::optional<QHash<QString, bool>> ReferenceTableColumns(const QString& table) {
  const std::shared_ptr<const ReferenceSchema> schema = Schema();
  const auto t = schema->tables.constFind(table.toLower());
  if (t == schema->tables.constEnd()) return std::nullopt;
  QHash<QString, bool> columns;
  // Each lower-case column name maps to whether it is NOT NULL or in the primary key.
  for (auto c = t->constBegin(); c != t->constEnd(); ++c) columns.insert(c.key(), c->notNull);
  return columns;
}

bool IsReferenceDateColumn(const QString& name) {
  const std::shared_ptr<const ReferenceSchema> schema = Schema();
  return !schema->dateColumns.isEmpty() && schema->dateColumns.contains(name.toLower());
}

// ---- Columns --------------------------------------------------------------------------------

ColumnInfo PgColumnInfo(const QString& name, unsigned oid, int typmod, const PgOrigin& origin,
                        const std::map<QString, QString>& spelling) {
  const std::shared_ptr<const ReferenceSchema> installed = Schema();
  const ReferenceSchema& schema = *installed;
  const SchemaColumn* declared = nullptr;
  if (!origin.table.isEmpty()) {
    auto t = schema.tables.constFind(origin.table);
    if (t != schema.tables.constEnd()) {
      auto c = t->constFind(origin.column);
      if (c != t->constEnd()) declared = &*c;
    }
  }
  // COUNT and SUM of integers are bigint here and int on SQL Server.
  const QString computed =
      oid == kInt8 && origin.table.isEmpty() ? QStringLiteral("INT") : DeclaredTypeOf(oid, typmod);
  // A declared type with text wins over the one computed from oid and typmod.
  ColumnInfo info = DescribeDeclaredType(
      declared && !declared->declType.isEmpty() ? declared->declType : computed);
  info.table = origin.table;
  info.origin = origin.column;
  const QString key = name.toLower();
  // A column as the schema spells it; an alias as the statement wrote it.
  auto written = spelling.find(key);
  // A column returned under its own name takes the schema's spelling; an alias takes the select
  // list's spelling; any other name takes the schema's recorded spelling, and an unknown one stays
  // as returned.
  if (declared && origin.column == key) {
    info.name = declared->spelling;
  } else if (written != spelling.end()) {
    info.name = written->second;
  } else if (auto any = schema.names.constFind(key); any != schema.names.constEnd()) {
    info.name = *any;
  } else {
    info.name = name;
  }
  return info;
}

QString PgSpelling(const QString& name) {
  return Schema()->names.value(name, name);
}

// Maps each top-level select item's last name, lower-cased, to its spelling: "t.Price" gives
// price→Price, "SUM(x) AS Total" gives total→Total, and "COUNT(*)" gives nothing because the
// closing bracket clears last.
std::map<QString, QString> SelectListSpelling(const QString& statement) {
  std::map<QString, QString> out;
  std::vector<SqlToken> toks;
  for (SqlToken& t : TokenizeSql(statement)) {
    if (Significant(t)) toks.push_back(std::move(t));
  }
  size_t i = 0;
  if (i >= toks.size() || UpperWord(toks[i]) != QLatin1String("SELECT")) return out;
  int depth = 0;
  const SqlToken* last = nullptr;  // the last name of the current item at depth 0
  for (++i; i < toks.size(); ++i) {
    const SqlToken& t = toks[i];
    if (t.kind == SqlTokenKind::Open) ++depth;
    if (t.kind == SqlTokenKind::Close) --depth;
    if (depth != 0) continue;
    const bool end = t.kind == SqlTokenKind::Word && UpperWord(t) == QLatin1String("FROM");
    if (t.kind == SqlTokenKind::Comma || end) {
      // emplace keeps the first spelling when two items share a lower-case name.
      if (last) out.emplace(NameOf(*last).toLower(), NameOf(*last));
      last = nullptr;
      if (end) break;
      continue;
    }
    // A dot keeps last, so a qualified name ends on its column part.
    if (t.kind == SqlTokenKind::Word || t.kind == SqlTokenKind::QuotedName)
      last = &t;
    else if (t.kind != SqlTokenKind::Dot)
      last = nullptr;
  }
  if (last) out.emplace(NameOf(*last).toLower(), NameOf(*last));
  return out;
}

// ---- Values ---------------------------------------------------------------------------------

rt::Variant PgValue(const char* text, int length, const ColumnInfo& info) {
  // Converts one text cell by the column's type; a typed branch that cannot parse the text falls
  // through to later branches and finally to the text itself.
  const int t = info.type;
  const QString s = QString::fromUtf8(text, length);
  if (t == adBoolean) {
    if (s == QLatin1String("t") || s == QLatin1String("true")) return rt::Variant(true);
    if (s == QLatin1String("f") || s == QLatin1String("false")) return rt::Variant(false);
    return rt::Variant(s.toDouble() != 0);
  }
  if (IsIntegerType(t)) {
    bool ok = false;
    const qlonglong v = s.toLongLong(&ok);
    if (ok) {
      // SMALLINT and TINYINT values in the 16-bit range give Integer; others in 32 bits a 32-bit
      // variant; larger ones, such as 5000000000, a double.
      if ((t == adSmallInt || t == adUnsignedTinyInt) && v >= -32768 && v <= 32767)
        return rt::Variant::Integer(int16_t(v));
      if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
        return rt::Variant(int32_t(v));
      return rt::Variant(double(v));
    }
  }
  if (t == adCurrency) {
    const double d = s.toDouble();
    // Rounded to the Currency's fixed scale; a value of 9.2e14 or more, or not finite, is left to
    // the double branch below.
    if (std::isfinite(d) && std::fabs(d) < 9.2e14)
      return rt::Variant(rt::Currency::FromRaw(std::llround(d * rt::Currency::kScale)));
  }
  if (IsNumericType(t)) {
    bool ok = false;
    const double d = s.toDouble(&ok);
    if (ok) return rt::Variant(d);
  }
  if (IsDateType(t)) {
    if (auto d = ParseStoredDate(s)) return rt::Variant(*d);
  }
  if (t == adVarBinary || t == adLongVarBinary) {
    size_t n = 0;
    // Each unescaped byte becomes one Latin-1 character; the libpq buffer is freed before
    // returning.
    unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &n);
    const QString bytes = QString::fromLatin1(reinterpret_cast<const char*>(raw), qsizetype(n));
    PQfreemem(raw);
    return rt::Variant(bytes);
  }
  return rt::Variant(s);
}

namespace {

// How a column's cells go into a snapshot: in the form that holds them, read back by the
// column's type exactly as PgValue converts the text (Snapshot::ValueFrom*), or through PgValue
// when the text is not in the form expected.
enum class CellForm { kInteger, kBoolean, kDouble, kText, kBytes, kValue };

// Booleans and integers are tested before the general numeric check, which would also take them.
CellForm FormOf(const ColumnInfo& info) {
  const int t = info.type;
  if (info.inferred) return CellForm::kValue;
  if (t == adBoolean) return CellForm::kBoolean;
  if (IsIntegerType(t)) return CellForm::kInteger;
  if (IsNumericType(t)) return CellForm::kDouble;  // MONEY too: read back as PgValue rounds it
  if (t == adVarBinary || t == adLongVarBinary) return CellForm::kBytes;
  return CellForm::kText;  // text, and dates as their ISO text
}

bool Digit(char c) {
  return c >= '0' && c <= '9';
}

// A whole number as the server writes it ("-12"); nothing when it is not one or is too large.
std::optional<int64_t> WholeNumber(const char* text, int length) {
  int64_t v = 0;
  // from_chars takes no leading + or blanks and fails on overflow, and the whole text must be
  // used, so "1.0" and "99999999999999999999" both give nothing.
  const auto [end, ec] = std::from_chars(text, text + length, v);
  if (ec != std::errc() || end != text + length) return std::nullopt;
  return v;
}

// A plain decimal number ("-1.2500", "1e+20"); nothing for NaN, Infinity and anything else.
std::optional<double> PlainNumber(const char* text, int length) {
  // A digit must follow the optional minus sign, ruling out NaN, Infinity and -Infinity before
  // from_chars runs.
  const char* digits = length > 0 && text[0] == '-' ? text + 1 : text;
  if (digits >= text + length || !Digit(*digits)) return std::nullopt;
  double d = 0;
  const auto [end, ec] = std::from_chars(text, text + length, d);
  if (ec != std::errc() || end != text + length) return std::nullopt;
  return d;
}

}  // namespace

void AppendPgRows(PGresult* result, int first, Snapshot& out) {
  const int rows = PQntuples(result);
  // first is the result column that out's column 0 reads; out's columns must be set already, since
  // their count and forms drive the copy.
  const int cols = int(out.ColumnCount());
  std::vector<CellForm> forms;
  for (const ColumnInfo& info : out.Columns()) forms.push_back(FormOf(info));
  out.Reserve(size_t(rows));
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const int col = c + first;
      if (PQgetisnull(result, r, col)) {
        out.AppendNull();
        continue;
      }
      const char* text = PQgetvalue(result, r, col);
      const int length = PQgetlength(result, r, col);
      switch (forms[size_t(c)]) {
        case CellForm::kText:
          out.AppendText(std::string_view(text, size_t(length)));
          continue;
        case CellForm::kBoolean:
          // t and f become 1 and 0; other text is tried as a whole number, then handed to PgValue.
          if (length == 1 && (*text == 't' || *text == 'f')) {
            out.AppendInteger(*text == 't');
            continue;
          }
          [[fallthrough]];
        case CellForm::kInteger:
          if (const auto v = WholeNumber(text, length)) {
            out.AppendInteger(*v);
            continue;
          }
          break;
        case CellForm::kDouble:
          if (const auto d = PlainNumber(text, length)) {
            out.AppendDouble(*d);
            continue;
          }
          break;
        case CellForm::kBytes: {
          size_t n = 0;
          unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &n);
          out.AppendBlob(std::string_view(reinterpret_cast<const char*>(raw), n));
          PQfreemem(raw);
          continue;
        }
        case CellForm::kValue:
          break;
      }
      out.AppendValue(PgValue(text, length, out.Columns()[size_t(c)]));
    }
  }
}

// ---- Parameters -----------------------------------------------------------------------------

std::optional<QByteArray> PgParameter(const rt::Variant& v, const ColumnInfo& col) {
  const int t = col.type;
  if (v.IsEmpty() || v.IsNull()) return std::nullopt;
  if (const bool* b = v.As<bool>()) return QByteArray(*b ? "1" : "0");
  if (const int16_t* i = v.As<int16_t>()) return NumberText(*i, col);
  if (const int32_t* l = v.As<int32_t>()) {
    if (t == adBoolean) return QByteArray(*l != 0 ? "1" : "0");
    return QByteArray::number(*l);
  }
  if (const double* d = v.As<double>()) return NumberText(*d, col);
  if (const rt::Currency* c = v.As<rt::Currency>()) {
    // Integer and boolean columns take NumberText of the double; others get decimal text, Currency
    // through its raw value at 4 decimal places.
    if (IsIntegerType(t) || t == adBoolean) return NumberText(c->ToDouble(), col);
    return rt::Decimal::FromScaled(c->Raw(), 4).ToString().toUtf8();
  }
  if (const rt::Decimal* dec = v.As<rt::Decimal>()) {
    if (IsIntegerType(t) || t == adBoolean) return NumberText(dec->ToDouble(), col);
    return dec->ToString().toUtf8();
  }
  if (const rt::DateValue* date = v.As<rt::DateValue>())
    return IsoText(date->value, t == adDate && date->value.time() == QTime(0, 0));
  if (const QString* s = v.As<QString>()) {
    if (IsDateType(t)) {
      // Whitespace-only text counts as blank; text ParseStoredDate rejects is reported with native
      // 241.
      if (s->trimmed().isEmpty()) return QByteArray("1900-01-01 00:00:00");  // the zero date
      const auto d = ParseStoredDate(*s);
      if (!d) ConversionFailed(kNativeDateConversion, *s, col);
      return IsoText(*d, t == adDate && d->time() == QTime(0, 0));
    }
    if (t == adBoolean) {
      // "true" or any nonzero number gives 1, "false" or zero gives 0, so " 0.0 " is 0 and "yes"
      // is a failure with native 245.
      const QString l = s->trimmed().toLower();
      bool ok = false;
      const double d = l.toDouble(&ok);
      if (l == QLatin1String("true") || (ok && d != 0)) return QByteArray("1");
      if (l == QLatin1String("false") || ok) return QByteArray("0");
      ConversionFailed(kNativeValueConversion, *s, col);
    }
    if (IsNumericType(t)) {
      const QString trimmed = s->trimmed();
      bool ok = false;
      const double d = trimmed.toDouble(&ok);
      // Blank text is 0 for integer columns but a failure for other numeric ones; integer columns
      // get the rounded value ("2.7" gives "3"), others the trimmed text unchanged, keeping digits
      // a double would lose.
      if (trimmed.isEmpty() && IsIntegerType(t)) return QByteArray("0");
      if (!ok) ConversionFailed(kNativeValueConversion, *s, col);
      if (IsIntegerType(t)) return NumberText(d, col);
      return trimmed.toUtf8();
    }
    return s->toUtf8();
  }
  // Any other variant type is reported by its type name with native 245.
  ConversionFailed(kNativeValueConversion, rt::TypeName(v), col);
}

}  // namespace ado
