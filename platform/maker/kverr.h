#pragma once
// The operator error log KVERR.LOG: one line per answered error, appended and closed at once.
// Every error routine of the system writes lines of this one layout.

#include <QDateTime>
#include <QString>

namespace maker {

// The word logged for a message-box answer ("Reintentar", "Ignorar", "Abortar", "Cancelar",
// "Sí", "No"); empty for any other code.
QString PalabraRespuesta(int answer);

// "MM-DD-YYYY HH:MM:SS Rutina: <routine part> Mensaje <message> Respondió : <word>", where the
// routine part and the message are trimmed of blanks.
QString LineaKverr(const QDateTime& when, const QString& routinePart, const QString& message,
                   int answer);

// Appends the line (Windows-1252, CR LF) to the file, creating it when missing. A log that
// cannot be written costs the line and nothing else: returns false, never raises.
bool AgregarLineaKverr(const QString& path, const QString& line);

// The default log: KVERR.LOG in the program folder.
QString RutaKverrPorDefecto();

}  // namespace maker
