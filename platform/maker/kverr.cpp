#include "platform/maker/kverr.h"

#include "platform/runtime/app.h"
#include "platform/runtime/err.h"
#include "platform/runtime/files.h"

namespace maker {

namespace {
QString TrimBlanks(const QString& s) {
  int b = 0, e = s.size();
  while (b < e && s[b] == QLatin1Char(' ')) ++b;
  while (e > b && s[e - 1] == QLatin1Char(' ')) --e;
  return s.mid(b, e - b);
}
}  // namespace

QString PalabraRespuesta(int answer) {
  switch (answer) {
    case 4: return QStringLiteral("Reintentar");
    case 5: return QStringLiteral("Ignorar");
    case 3: return QStringLiteral("Abortar");
    case 2: return QStringLiteral("Cancelar");
    case 6: return QStringLiteral("Sí");
    case 7: return QStringLiteral("No");
    default: return {};
  }
}

QString LineaKverr(const QDateTime& when, const QString& routinePart, const QString& message,
                   int answer) {
  return when.toString(QStringLiteral("MM-dd-yyyy HH:mm:ss")) + QStringLiteral(" Rutina: ") +
         TrimBlanks(routinePart) + QStringLiteral(" Mensaje ") + TrimBlanks(message) +
         QStringLiteral(" Respondió : ") + PalabraRespuesta(answer);
}

bool AgregarLineaKverr(const QString& path, const QString& line) {
  return rt::Try([&] { rt::AppendLine(path, line); });
}

QString RutaKverrPorDefecto() { return rt::App::Path() + QStringLiteral("/KVERR.LOG"); }

}  // namespace maker
