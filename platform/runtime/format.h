#pragma once
// Format(value, pattern) for the patterns the system uses.
//
// Numeric patterns are made of "0" (a digit always written), "#" (a digit written when
// significant), one "." (the locale's decimal separator) and "," in the integer part (the
// locale's group separator every three digits): "0000", "00000000", "########0.00". The value is
// rounded half away from zero at the last decimal of the pattern, as written with 15 significant
// digits (2.675 gives "2.68"); the integer part is padded, never cut; the sign is kept unless the
// rounded value is zero.
//
// Date patterns are made of d/dd, m/mm (month, or minutes right after an hour or right before
// seconds), yy/yyyy, h/hh, n/nn, s/ss in either case; every other character is written as it
// stands, "/" and ":" included: "dd/mm/yy hh:mm", "DD/MM/YYYY", "mm-dd-yyyy".
//
// An empty pattern gives the general form (CStr). A text that is a number (under the locale) or
// a date takes the matching pattern; any other text comes back unchanged ("0.######" stays
// "0.######"). A pattern outside these forms, or a number with a date pattern and the reverse,
// raises 5.

#include <QDate>
#include <QDateTime>
#include <QString>

#include "platform/runtime/locale.h"

namespace rt {

QString Format(double value, const QString& pattern, const Locale& l = Locale::Current());
QString Format(const QString& value, const QString& pattern, const Locale& l = Locale::Current());
QString Format(const QDateTime& value, const QString& pattern, const Locale& l = Locale::Current());
QString Format(const QDate& value, const QString& pattern, const Locale& l = Locale::Current());

}  // namespace rt
