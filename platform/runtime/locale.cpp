#include "platform/runtime/locale.h"

#include <QLocale>
#include <QtGlobal>

namespace rt {

namespace {

// The name of the environment's numeric locale, as the C library would choose it.
QString EnvironmentLocaleName() {
  for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const QString v = qEnvironmentVariable(var);
    if (!v.isEmpty()) return v;
  }
  return {};
}

Locale& CurrentLocale() {
  static Locale current = Locale::FromEnvironment();
  return current;
}

}  // namespace

QChar Locale::dateSeparator() const {
  for (QChar c : shortDate) {
    if (!c.isLetter()) return c;
  }
  return QLatin1Char('/');
}

Locale Locale::Point() {
  return Locale{};
}

Locale Locale::Comma() {
  Locale l;
  l.decimal = QLatin1Char(',');
  l.group = QLatin1Char('.');
  return l;
}

Locale Locale::FromEnvironment() {
  QString name = EnvironmentLocaleName();
  // "es_AR.UTF-8@euro" -> "es_AR"; "C", "POSIX" and nothing at all mean the point.
  name = name.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
  if (name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX")) {
    return Point();
  }
  // QLocale is only asked for the conventions of that name; no global locale is touched.
  const QLocale q(name);
  if (q.language() == QLocale::C) return Point();
  return q.decimalPoint() == QLatin1String(",") ? Comma() : Point();
}

const Locale& Locale::Current() {
  return CurrentLocale();
}

void Locale::SetCurrent(const Locale& l) {
  CurrentLocale() = l;
}

}  // namespace rt
