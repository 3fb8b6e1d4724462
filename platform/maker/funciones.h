#pragma once
// Funciones: the maker library's text, number and code services used by every subsystem.
// Stateless: the shared gFunciones and the private copies of the data class and the forms
// behave the same.

#include <QString>
#include <cstdint>

#include "platform/runtime/currency.h"
#include "platform/runtime/err.h"
#include "platform/runtime/variant.h"

namespace maker {

class Funciones {
 public:
  // The first n characters (all of them when shorter; nothing for n <= 0).
  QString LimitarLargo(const QString& text, int n) const;

  // Numbers in the workstation's format, all through the one runtime parser.
  // ValorDoble: "" or blank gives 0, and so does text that is not a number.
  double ValorDoble(const QString& text) const;
  // ValorMoneda: four decimals, half to even. Blank gives 0; text that is not a number raises
  // 13, an amount out of range raises 6.
  rt::Currency ValorMoneda(const QString& text) const;
  // ValorEntero: a Long, rounded half to even; blank or not a number gives 0; out of range 6.
  int32_t ValorEntero(const QString& text) const;
  // EsNumerico: True when the text is a number in the workstation's format (not for blanks).
  bool EsNumerico(const QString& text) const;

  // The text of a field value; Null and Empty give "".
  QString CampoATexto(const rt::Variant& v) const;

  // Blank-separated words.
  int CantidadPalabras(const QString& text) const;
  // The text without any of the given characters.
  QString QuitarCaracteres(const QString& text, const QString& characters) const;
  // Every occurrence of `find` replaced, left to right, exact comparison.
  QString Reemplazar(const QString& text, const QString& find, const QString& replacement) const;
  // The same, finding `find` without regard to case: it rewrites names in statements (table
  // names), which the server reads in any case.
  QString ReemplazarTexto(const QString& text, const QString& find,
                          const QString& replacement) const;

  // The code as its column stores it: a code of digits only is right-aligned with blanks to the
  // width ("1" at 4 is "   1"); any other code is trimmed. Nothing is ever cut. Without a width
  // (0 or less) the code is only trimmed.
  QString FormatearCodigo(const QString& code, int width = 0) const;

  // Reversible cipher for stored passwords. The output holds only upper-case letters and
  // digits, so it travels safely in comma-separated and INI files. Descifrar gives malformed
  // text back unchanged and never raises.
  QString Cifrar(const QString& text) const;
  QString Descifrar(const QString& text) const;

  // The folder ending in the separator.
  QString AgregarBarra(const QString& folder) const;

  // The central error routine of the forms: an Abort/Retry/Ignore box with the critical icon
  // ("Ha ocurrido el Siguiente Error (n) description", titled with the error's source, " - "
  // and the label when given, and " Aviso al operador!!!"), then one KVERR.LOG line in the
  // program folder. Returns the answer: 3 leave, 4 run the failing statement again, 5 go on.
  // An error number 0 shows and writes nothing and returns 0. Never raises.
  int TratarError(const rt::ErrObject& err, const rt::Variant& omitted = {},
                  const QString& label = {}) const;
  int TratarError(const rt::Error& err, const rt::Variant& omitted = {},
                  const QString& label = {}) const;

  // Forms need no preparation here; kept so callers read as they always have.
  template <typename Form>
  void PrepararFormulario(Form&, int = 0) const {}
};

// The shared instance, created on first use (see globales.h).
Funciones& gFunciones();

}  // namespace maker
