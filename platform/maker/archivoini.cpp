/*
 * Reads one key from an INI text file by scanning its lines in order. A bare file name is resolved
 * against the program folder, and the whole file is read at once. The first key that matches
 * inside a section of the wanted name gives the value; anything else leaves the default.
 */
#include "platform/maker/archivoini.h"

#include <QRegularExpression>
#include <QStringList>

#include "platform/runtime/app.h"
#include "platform/runtime/err.h"
#include "platform/runtime/files.h"

namespace maker {

namespace {
QString TrimWhite(const QString& s) {
  return s.trimmed();
}
}  // namespace

QString ArchivoIni::LeerIni(const QString& file, const QString& group, const QString& key,
                            const QString& defaultValue, QString& value) const {
  value = defaultValue;
  QString path = rt::NativePath(file);
  // After NativePath, a path with no slash is taken relative to rt::App::Path(): "conf.ini"
  // becomes the program folder plus "/conf.ini".
  if (!path.contains(QLatin1Char('/'))) path = rt::App::Path() + QLatin1Char('/') + path;
  QString text;
  // A failed read is caught by rt::Try, so the default already stored in value is returned.
  if (!rt::Try([&] { text = rt::ReadAllText(path); })) return value;

  bool inGroup = false;
  const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
  for (const QString& raw : lines) {
    QString line = TrimWhite(raw);
    if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      // Every section header resets inGroup, so keys are sought only under a matching header,
      // including a repeated one.
      inGroup =
          line.mid(1, line.size() - 2).trimmed().compare(group.trimmed(), Qt::CaseInsensitive) == 0;
      continue;
    }
    if (!inGroup) continue;
    int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) continue;
    // Only the first "=" splits the line: "a=b=c" gives key "a" and value "b=c".
    if (line.left(eq).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) == 0) {
      value = line.mid(eq + 1).trimmed();
      return value;
    }
  }
  return value;
}

}  // namespace maker
