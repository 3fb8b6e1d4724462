#pragma once
// ArchivoIni: reads one value of an INI file (Windows-1252). Sections and keys match without
// regard to case; the value is the text after the first "=", trimmed. A missing file, section
// or key gives the default. Section names may hold "|" and "_": nothing in them is special.

#include <QString>

namespace maker {

class ArchivoIni {
 public:
  // A bare file name is looked for in the program folder. Returns the value through `value`
  // (by reference, as callers expect) and also as the result.
  QString LeerIni(const QString& file, const QString& group, const QString& key,
                  const QString& defaultValue, QString& value) const;
};

ArchivoIni& gArchivoIni();

}  // namespace maker
