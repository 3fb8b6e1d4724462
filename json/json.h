#pragma once
// JSON: reads a JSON text into Dictionaries (objects: keys compared exactly, insertion order
// kept), Collections (arrays, first item at 1), texts, Decimals, Booleans and Null. Lenient:
// single-quoted strings, unquoted keys, comments and a missing comma between members are read.
// Bad input never raises: every problem is appended to one error text, read afterwards with
// LeerErroresJson; an empty error text means the last parse had no problem.

#include <QString>

#include "platform/runtime/collection.h"
#include "platform/runtime/dictionary.h"
#include "platform/runtime/variant.h"

namespace JSON {

// The Dictionary or Collection of the top-level value; nullptr when the text does not start
// (after blanks and comments) with "{" or "[" (the error text is then "Invalid JSON"). Text
// after the top-level value is not examined. A partly read tree comes back with its errors.
rt::ObjectPtr ParsearJson(const QString& text);
QString LeerErroresJson();

// The readers ParsearJson is made of. Each takes the text and a 1-based position, starts by
// skipping blanks and comments and leaves the position after what it consumed.
rt::DictionaryPtr LeerObjetoJson(const QString& text, int& pos);
rt::CollectionPtr LeerArrayJson(const QString& text, int& pos);
rt::Variant LeerValorJson(const QString& text, int& pos);
QString LeerCadenaJson(const QString& text, int& pos);
// A Decimal, read with the point as the decimal separator whatever the workstation's locale;
// raises 13 when the collected text is not a number, gives Empty when the text ends while
// collecting.
rt::Variant LeerNumeroJson(const QString& text, int& pos);
bool LeerBooleanoJson(const QString& text, int& pos);
rt::Variant LeerNuloJson(const QString& text, int& pos);
QString LeerClaveJson(const QString& text, int& pos);
// Blanks, tabs, line ends, parentheses, "//" line comments and "/*" block comments.
void SaltarBlancosJson(const QString& text, int& pos);

// Containers nested deeper than this stop the parse with an error entry.
inline constexpr int kMaxNesting = 512;

}  // namespace JSON
