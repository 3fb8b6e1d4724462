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

}  // namespace rt
