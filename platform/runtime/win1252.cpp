/*
 * Converts between QString and Windows-1252 bytes, one unit at a time, using a 32-entry table for
 * 0x80-0x9F. Every other byte decodes to the code point of the same value. Encoding reverses the
 * table by a linear search and turns anything unmapped into "?".
 */
#include "platform/runtime/win1252.h"

namespace rt {

namespace {

// Unicode of the bytes 0x80-0x9F; 0 marks the bytes the code page leaves undefined.
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98-9F
};

}  // namespace

QChar FromWin1252Char(unsigned char byte) {
  // A byte whose table entry is 0 falls through and decodes like the others: 0x81 gives U+0081.
  if (byte >= 0x80 && byte <= 0x9F && kHigh[byte - 0x80] != 0) return QChar(kHigh[byte - 0x80]);
  return QChar(char16_t(byte));
}

char ToWin1252Char(QChar c) {
  const char16_t u = c.unicode();
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return char(u);
  // Here u is 0x80-0x9F. A control character whose byte is undefined encodes as itself (U+0081
  // gives 0x81), so it survives a round trip. Any other character in this range gives "?", because
  // its byte decodes to a different letter: U+0080 gives "?".
  if (u <= 0x9F) return kHigh[u - 0x80] == 0 ? char(u) : '?';
  // Searches for letters such as U+20AC, which becomes byte 0x80 + 0.
  for (int i = 0; i < 32; ++i) {
    if (kHigh[i] == u) return char(0x80 + i);
  }
  return '?';
}

QByteArray ToWin1252(QStringView text) {
  QByteArray out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // A pair of surrogates is one character with no code: one "?".
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    out.append(ToWin1252Char(c));
  }
  return out;
}

QString FromWin1252(const char* data, qsizetype size) {
  // Each byte decodes to exactly one QChar, and the loop writes every position, so the
  // uninitialized buffer is fully filled.
  QString out(size, Qt::Uninitialized);
  QChar* p = out.data();
  for (qsizetype i = 0; i < size; ++i) p[i] = FromWin1252Char(static_cast<unsigned char>(data[i]));
  return out;
}

QString FromWin1252(const QByteArray& bytes) {
  return FromWin1252(bytes.constData(), bytes.size());
}

}  // namespace rt
