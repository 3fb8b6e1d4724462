#pragma once
// The system's one dynamic value: Empty, Null, Boolean, Integer (16-bit), Long, Double,
// Currency, Decimal, Date, String and Object. Empty, Null, "" and " " are different values.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

#include "platform/runtime/currency.h"
#include "platform/runtime/decimal.h"

namespace rt {

// Type codes as the system's code sees them (VarType).
enum class VarType : int {
  Empty = 0,
  Null = 1,
  Integer = 2,
  Long = 3,
  Single = 4,
  Double = 5,
  Currency = 6,
  Date = 7,
  String = 8,
  Object = 9,
  Error = 10,
  Boolean = 11,
  Decimal = 14,
  Byte = 17,
};

// Base of everything a Variant can hold as an Object (recordsets, collections, forms).
class Object {
 public:
  virtual ~Object() = default;
  virtual QString TypeName() const { return QStringLiteral("Object"); }
};
using ObjectPtr = std::shared_ptr<Object>;

// A date-time value: a wall-clock date and time with no time zone (stored with Qt::UTC so
// that daylight-saving gaps never shift it). A date alone has time 00:00:00.
struct DateValue {
  QDateTime value;
  bool operator==(const DateValue& o) const { return value == o.value; }
};

class Variant {
 public:
  struct NullTag {
    // Declared with the tag, so std::variant's comparison finds it wherever it is instantiated.
    friend bool operator==(const NullTag&, const NullTag&) { return true; }
  };
  Variant() = default;  // Empty
  static Variant Null() {
    Variant v;
    v.v_ = NullTag{};
    return v;
  }
  static Variant Integer(int16_t i) {
    Variant v;
    v.v_ = i;
    return v;
  }
  Variant(bool b) : v_(b) {}
  Variant(int32_t l) : v_(l) {}
  Variant(double d) : v_(d) {}
  Variant(Currency c) : v_(c) {}
  Variant(Decimal d) : v_(d) {}
  Variant(const QDateTime& d);  // an invalid QDateTime (no date) is Null
  Variant(const QDate& d);
  Variant(const QString& s) : v_(s) {}
  Variant(QString&& s) : v_(std::move(s)) {}
  Variant(const char* s) : v_(QString::fromUtf8(s)) {}
  Variant(ObjectPtr o) : v_(std::move(o)) {}  // a null pointer is Nothing
  template <typename T, typename = std::enable_if_t<std::is_base_of_v<Object, T>>>
  Variant(std::shared_ptr<T> o) : v_(ObjectPtr(std::move(o))) {}

  VarType Type() const;
  bool IsEmpty() const { return v_.index() == 0; }
  bool IsNull() const { return std::holds_alternative<NullTag>(v_); }
  bool IsString() const { return std::holds_alternative<QString>(v_); }
  bool IsObject() const { return std::holds_alternative<ObjectPtr>(v_); }
  bool IsNothing() const { return IsObject() && !std::get<ObjectPtr>(v_); }
  bool IsNumeric() const;  // numeric types, Boolean, or a String that IsNumeric under the locale
  bool IsDate() const;     // a Date, or a String that IsDate under the locale

  // Conversions with the language's rules under the workstation Locale. Null raises 94, a text
  // that is not a number raises 13, out of range raises 6. Empty converts to 0 / "" / False.
  bool ToBool() const;          // CBool
  int16_t ToInteger() const;    // CInt, half to even
  int32_t ToLong() const;       // CLng, half to even
  double ToDouble() const;      // CDbl
  Currency ToCurrency() const;  // CCur
  Decimal ToDecimal() const;    // CDec
  QDateTime ToDate() const;     // CDate
  QString ToString() const&;    // CStr: numbers in the locale's general form; dates regional
  QString ToString() &&;        // the same, taking the text out of a value about to go
  ObjectPtr ToObject() const;   // raises 13 when not an Object

  // Text as boxes and grids show it: Null and Empty give "" (never an error).
  QString Text() const;

  // Same type and same value (Null equals Null here; this is identity, not the = operator).
  bool operator==(const Variant& o) const { return v_ == o.v_; }

  template <typename T>
  const T* As() const {
    return std::get_if<T>(&v_);
  }

  // Arithmetic with the language's promotion: the result has the type of the more precise side
  // (Integer < Long < Double < Currency < Decimal; a numeric text counts as a Double), an
  // Integer or Long result that overflows widens, "/" gives a Double (Decimal with a Decimal).
  // Null on either side gives Null; "+" of two texts (or a text and Empty) joins them; a Date
  // plus or minus a number is a Date, a Date minus a Date a Double. Division by zero raises 11.
  friend Variant operator+(const Variant& a, const Variant& b);
  friend Variant operator-(const Variant& a, const Variant& b);
  friend Variant operator*(const Variant& a, const Variant& b);
  friend Variant operator/(const Variant& a, const Variant& b);

 private:
  std::variant<std::monostate, NullTag, bool, int16_t, int32_t, double, Currency, Decimal,
               DateValue, QString, ObjectPtr>
      v_;
};

// TypeName of a value ("Empty", "Null", "Boolean", "Integer", "Long", "Double", "Currency",
// "Decimal", "Date", "String", "Nothing", or the object's own).
QString TypeName(const Variant& v);

// A date as the language's date number: days since 30/12/1899, the time as the fraction (before
// that day the fraction still counts forward: -1.25 is 29/12/1899 06:00). NumberToDate raises 6
// outside the years 100..9999.
double DateToNumber(const QDateTime& d);
QDateTime NumberToDate(double n);

// How texts compare: Binary is exact; Text ignores case (Ñ = ñ, Á = á) and keeps accents
// distinct.
enum class Compare { Binary, Text };

// The language's comparison of two values: -1, 0 or 1; nothing when either side is Null.
// Numbers (Boolean, dates and Empty as 0 included) compare by value; texts by the mode; Empty
// against a text is "". A number against a text compares as numbers when the text is numeric
// under the locale (a date against a date text, as dates); otherwise the number is the smaller.
// An object on either side raises 13.
std::optional<int> CompareValues(const Variant& a, const Variant& b, Compare c = Compare::Binary);
std::optional<bool> Equals(const Variant& a, const Variant& b, Compare c = Compare::Binary);
std::optional<bool> Less(const Variant& a, const Variant& b, Compare c = Compare::Binary);

}  // namespace rt
