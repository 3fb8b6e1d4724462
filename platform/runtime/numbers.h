#pragma once
// Numbers as the system's code reads and writes them. One parser and one formatter under the
// workstation Locale serve CDbl, IsNumeric, CStr and the library's ValorDoble/ValorMoneda.

#include <QString>
#include <cstdint>
#include <optional>

#include "platform/runtime/locale.h"

namespace rt {

// The one locale-aware number parser: optional sign, digits with optional group separators,
// the locale's decimal separator, an optional exponent ("1E-05"), surrounding blanks allowed.
// Returns nothing for text that is not a number (including "" and " ").
std::optional<double> ParseNumber(const QString& text, const Locale& l = Locale::Current());

// The general form of a Double: shortest text up to 15 significant digits, the locale's
// decimal separator, no grouping, no leading blank; exponent form "1E-05", "1E+15".
QString FormatGeneral(double d, const Locale& l = Locale::Current());

// IsNumeric of a text: ParseNumber succeeds.
bool IsNumeric(const QString& text, const Locale& l = Locale::Current());

// CDbl of a text: raises 13 when it is not a number, 6 when it is beyond a Double.
double CDbl(const QString& text, const Locale& l = Locale::Current());

// Val: the leading number of the text with "." as the decimal point whatever the locale.
// Blanks, tabs and LF are skipped anywhere ("1 2" gives 12); a sign, an exponent with E or D,
// and "&H" / "&O" integers are read; anything else ends the number; no number gives 0.
double Val(const QString& text);

// Halves to even; raise 6 outside -32768..32767 / the 32-bit range (and for NaN).
int16_t CInt(double d);
int32_t CLng(double d);

// Round to `digits` decimals, halves to even on the decimal value as written with up to 15
// significant digits (Round(2.5) = 2, Round(0.125, 2) = 0.12, Round(2.675, 2) = 2.68).
// Negative digits raise 5.
double Round(double d, int digits = 0);
// The same with halves away from zero (Format's rounding).
double RoundHalfAway(double d, int digits = 0);

// Str: "." decimal, a leading blank for a non-negative number, and no zero before the point
// (Str(0.5) = " .5", Str(-0.5) = "-.5").
QString Str(double d);

// A number rounded to a fixed count of decimals, as digit texts: `integer` has no leading zeros
// but is at least "0"; `fraction` has exactly the decimals asked. `negative` only when the
// rounded value is not zero. Rounding works on the value as written with 15 significant digits.
struct FixedDigits {
  bool negative = false;
  QString integer;
  QString fraction;
};
FixedDigits ToFixed(double d, int decimals, bool halfEven);

// The 16-bit integer sum; raises 6 on overflow.
int16_t AddInteger(int16_t a, int16_t b);

}  // namespace rt
