#pragma once
// The report formulas the system hands over as text: the named values of the header
// ("NombreEmpresa = 'ACME SA'") and the selection formula ("{Tabla.Campo} ='X' and
// not isnull({Tabla.Otro})"). The selection is parsed into conditions; a report that reads rows
// checks their fields against its table and puts their values into SQL only as quoted literals,
// so no text of the formula ever becomes SQL of its own.

#include <QString>
#include <vector>

namespace maker {

// Raised by the report (never 5, which the callers pass over in silence).
constexpr long kErrReporte = 20500;

struct FormulaNombrada {
  QString nombre;
  QString valor;
};

// "Name = 'value'": the value is the text between the first quote after "=" and the last quote
// (a quote inside it, as in a company name, stays). Raises kErrReporte when the text has no
// name, no "=" or no quoted value.
FormulaNombrada LeerFormula(const QString& text);

struct CondicionSeleccion {
  enum Tipo { Igual, NoNulo, Nulo } tipo = Igual;
  QString tabla;
  QString campo;
  QString valor;  // Igual only
  bool operator==(const CondicionSeleccion&) const = default;
};

// The supported subset: conditions joined by "and" (any case), each one of
//   {table.field} = 'value'      (or "value"; a doubled quote stands for one)
//   not isnull({table.field})
//   isnull({table.field})
// An empty (or blank) formula selects every row. Anything else raises kErrReporte saying where.
std::vector<CondicionSeleccion> LeerSeleccion(const QString& formula);

}  // namespace maker
