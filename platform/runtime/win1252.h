#pragma once
// Windows-1252, the 8-bit code page of the text files shared with the rest of the suite.
//
// Decoding: 0x80-0x9F map to their Unicode letters ("€" 0x80, "Š" 0x8A, ...). The five bytes
// the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) decode to the control
// character of the same value (U+0081, ...), so that reading and writing a file again gives
// back the same bytes.
// Encoding: every character with a code becomes that byte, including those five control
// characters; any other character (or surrogate pair) becomes a single "?".

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace rt {

QByteArray ToWin1252(QStringView text);
QString FromWin1252(const QByteArray& bytes);
QString FromWin1252(const char* data, qsizetype size);

// One character: its byte, or '?' when it has none.
char ToWin1252Char(QChar c);
QChar FromWin1252Char(unsigned char byte);

}  // namespace rt
