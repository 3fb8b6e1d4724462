/*
 * Formats and appends lines of the operator error log. PalabraRespuesta names the answer,
 * LineaKverr joins the time, routine, message and that word, and AgregarLineaKverr writes the line
 * to a file such as the one RutaKverrPorDefecto gives.
 */
#include "platform/maker/kverr.h"

#include "platform/runtime/app.h"
#include "platform/runtime/err.h"
#include "platform/runtime/files.h"
#include "platform/runtime/strings.h"

namespace maker {

QString PalabraRespuesta(int answer) {
  switch (answer) {
    case 4:
      return QStringLiteral("Reintentar");
    case 5:
      return QStringLiteral("Ignorar");
    case 3:
      return QStringLiteral("Abortar");
    case 2:
      return QStringLiteral("Cancelar");
    case 6:
      return QStringLiteral("Sí");
    case 7:
      return QStringLiteral("No");
    default:
      // An unknown code leaves the line ending in "Respondió : " with no word after it.
      return {};
  }
}

QString LineaKverr(const QDateTime& when, const QString& routinePart, const QString& message,
                   int answer) {
  // The date puts the month before the day and uses a 24-hour clock. Only the routine part and the
  // message are trimmed.
  return when.toString(QStringLiteral("MM-dd-yyyy HH:mm:ss")) + QStringLiteral(" Rutina: ") +
         rt::Trim(routinePart) + QStringLiteral(" Mensaje ") + rt::Trim(message) +
         QStringLiteral(" Respondió : ") + PalabraRespuesta(answer);
}

bool AgregarLineaKverr(const QString& path, const QString& line) {
  return rt::Try([&] { rt::AppendLine(path, line); });
}

QString RutaKverrPorDefecto() {
  return rt::App::Path() + QStringLiteral("/KVERR.LOG");
}

}  // namespace maker
