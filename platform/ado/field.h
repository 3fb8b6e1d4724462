#pragma once
// Fields and Field of a Recordset. A Field is a view on the recordset's current row; it lives
// as long as the recordset stays open.

#include <QString>
#include <memory>
#include <vector>

#include "platform/runtime/variant.h"

namespace ado {

class Recordset;

// ADO DataTypeEnum codes reported by Field.Type.
enum DataType : int {
  adEmpty = 0,
  adSmallInt = 2,
  adInteger = 3,
  adSingle = 4,
  adDouble = 5,
  adCurrency = 6,
  adDate = 7,
  adBoolean = 11,
  adDecimal = 14,
  adUnsignedTinyInt = 17,
  adBigInt = 20,
  adGUID = 72,
  adChar = 129,
  adWChar = 130,
  adNumeric = 131,
  adDBTimeStamp = 135,
  adVarChar = 200,
  adLongVarChar = 201,
  adVarWChar = 202,
  adLongVarWChar = 203,
  adVarBinary = 204,
  adLongVarBinary = 205,
};

// What is known of one result column.
struct ColumnInfo {
  QString name;      // as the statement names it (alias included)
  QString declType;  // declared type as written in the schema; empty for expressions
  QString table;     // base table of the column; empty for expressions
  QString origin;    // column name in the base table
  int type = adVarWChar;
  long definedSize = 0;
  int precision = 0;
  int scale = 0;
  bool inferred = false;  // no declared type: Type comes from the values
};

inline bool IsTextType(int t) {
  return t == adChar || t == adWChar || t == adVarChar || t == adVarWChar || t == adLongVarChar ||
         t == adLongVarWChar || t == adGUID;
}
inline bool IsDateType(int t) {
  return t == adDate || t == adDBTimeStamp;
}

// Type code, DefinedSize, precision and scale of a declared column type ("nvarchar(50)",
// "NUMERIC(18,4)", "BIT", "DATETIME", "INTEGER"...). An empty text gives inferred = true.
ColumnInfo DescribeDeclaredType(const QString& declType);

class Field {
 public:
  QString Name() const;
  int Type() const;
  long DefinedSize() const;
  int Precision() const;
  int NumericScale() const;

  // The value in the current row: SQL NULL gives Null, BIT gives Boolean, DATETIME gives Date.
  // Raises 3021 at BOF/EOF and 3704 when the recordset is closed.
  rt::Variant Value() const;
  // Assignment, for updatable recordsets: starts an edit of the current row unless AddNew is
  // pending. Raises 3251 on a read-only recordset and 3021 at BOF/EOF.
  void Value(const rt::Variant& v);

 private:
  friend class Recordset;
  friend class Fields;
  Field(Recordset* rs, int index) : rs_(rs), index_(index) {}
  Recordset* rs_;
  int index_;
};

class Fields {
 public:
  long Count() const;
  // By name, ignoring case (3265 when unknown); by 0-based index (3265 when out of range).
  Field& Item(const QString& name);
  Field& Item(long index);
  Field& Item(int index) { return Item(long(index)); }
  Field& operator()(const QString& name) { return Item(name); }
  Field& operator()(long index) { return Item(index); }
  Field& operator()(int index) { return Item(long(index)); }

 private:
  friend class Recordset;
  explicit Fields(Recordset* rs) : rs_(rs) {}
  void Reset(int count);
  Recordset* rs_;
  std::vector<std::unique_ptr<Field>> items_;
};

}  // namespace ado
