#pragma once
// The workstation's regional settings that the system's number and date texts follow. An object,
// never the C or C++ global locale: taken from the environment by default, pinned in tests.

#include <QChar>
#include <QString>

namespace rt {

struct Locale {
  QChar decimal = QLatin1Char('.');
  QChar group = QLatin1Char(',');
  // Short-date pattern in Qt's notation ("dd/MM/yyyy"); the date separator is read from it.
  QString shortDate = QStringLiteral("dd/MM/yyyy");
  QString longTime = QStringLiteral("HH:mm:ss");

  QChar dateSeparator() const;

  static Locale Point();  // "." decimal, "," group, dd/MM/yyyy
  static Locale Comma();  // "," decimal, "." group, dd/MM/yyyy
  // From LC_NUMERIC / LC_TIME / LANG of the environment (es_AR.UTF-8 gives Comma()).
  static Locale FromEnvironment();

  // The workstation locale every conversion uses by default.
  static const Locale& Current();
  static void SetCurrent(const Locale& l);
};

// Pins the workstation locale for the life of the object (tests).
class ScopedLocale {
 public:
  explicit ScopedLocale(const Locale& l) : saved_(Locale::Current()) { Locale::SetCurrent(l); }
  ~ScopedLocale() { Locale::SetCurrent(saved_); }

 private:
  Locale saved_;
};

}  // namespace rt
