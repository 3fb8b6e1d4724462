#pragma once
// The fuzzer's bytes as the text of a statement: UTF-8 when they are, else each byte one
// character (so NULs, control characters and lone surrogates from \u escapes all get through).

#include <QString>
#include <cstddef>
#include <cstdint>

namespace fuzz {

inline QString TextOf(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  QString text = QString::fromUtf8(bytes);
  if (text.contains(QChar::ReplacementCharacter)) text = QString::fromLatin1(bytes);
  // "\uXXXX" stands for that UTF-16 unit, so a half of a surrogate pair can be written.
  for (qsizetype i = text.indexOf(QLatin1String("\\u")); i >= 0 && i + 6 <= text.size();
       i = text.indexOf(QLatin1String("\\u"), i + 1)) {
    bool ok = false;
    const uint unit = text.mid(i + 2, 4).toUInt(&ok, 16);
    if (ok) text.replace(i, 6, QChar(char16_t(unit)));
  }
  return text;
}

}  // namespace fuzz
