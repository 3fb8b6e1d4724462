#pragma once
// Text functions with the language's semantics. Positions are 1-based and count UTF-16 units,
// as the original strings do. Text and binary compare are separate arguments, never a global
// mode.

#include <QString>
#include <QStringList>

// rt::Compare {Binary, Text} is declared with the Variant.
#include "platform/runtime/variant.h"

namespace rt {

// Blanks only (U+0020): tabs, NUL and other white space stay.
QString Trim(const QString& s);
QString LTrim(const QString& s);
QString RTrim(const QString& s);

int Len(const QString& s);

// Left/Right take at most n characters; a negative n raises 5.
QString Left(const QString& s, long n);
QString Right(const QString& s, long n);
// Mid from a 1-based start (below 1 raises 5) to the end, or at most `length` characters
// (negative raises 5). A start past the end gives "".
QString Mid(const QString& s, long start);
QString Mid(const QString& s, long start, long length);

// Position (1-based) of `find` in `s` from `start`, 0 when absent. An empty `s` gives 0; an empty
// `find` gives `start`; a start past the end gives 0; a start below 1 raises 5.
int InStr(const QString& s, const QString& find, Compare c = Compare::Binary);
int InStr(long start, const QString& s, const QString& find, Compare c = Compare::Binary);
// Position of the last `find` that ends at or before `start` (-1: the end). 0 when absent.
// A start of 0 or below -1 raises 5.
int InStrRev(const QString& s, const QString& find, long start = -1, Compare c = Compare::Binary);
// Every occurrence, left to right, never rescanning replaced text. An empty `find` changes
// nothing.
QString Replace(const QString& s, const QString& find, const QString& with,
                Compare c = Compare::Binary);

// -1, 0 or 1. Text compare folds case (Ñ = ñ, Á = á) and keeps accents distinct (á <> a).
int StrComp(const QString& a, const QString& b, Compare c = Compare::Binary);
bool TextEquals(const QString& a, const QString& b);

// Case mapping character by character, so lengths and positions never change.
QString UCase(const QString& s);
QString LCase(const QString& s);
// Lower-cases everything, then upper-cases the character that follows the start or a blank,
// tab, CR, LF, VT, FF or NUL: "SUB-NIVEL" gives "Sub-nivel".
QString ProperCase(const QString& s);

// n blanks / n copies of a character; a negative n raises 5. String() takes the first character
// of `ch` (empty raises 5) or a character code as Chr does.
QString Space(long n);
QString String(long n, const QString& ch);
QString String(long n, int code);

// Chr of a Windows-1252 code 0..255 (128-159 give their letters: 128 is the euro sign); other
// codes raise 5. Asc is the reverse for the first character (empty raises 5); a character that
// has no Windows-1252 code gives 63 ("?").
QString Chr(int code);
int Asc(const QString& s);

// Split keeps empty elements, trailing ones included ("a," gives "a" and ""); "" gives no
// elements; an empty delimiter gives the whole text as the one element.
QStringList Split(const QString& s, const QString& delimiter, Compare c = Compare::Binary);
QString Join(const QStringList& parts, const QString& delimiter);

// The number of words: runs of characters separated by blanks, tabs, CR or LF.
int WordCount(const QString& s);

}  // namespace rt
