#pragma once
// The desktop shortcut of the connection dialog: a launcher file "<title>.desktop" (run bit set)
// in the user's desktop folder, whose Exec starts this program with a session parameter string
// as one quoted argument.

#include <QString>

// The user's desktop folder as the desktop names it (XDG_DESKTOP_DIR of the user's
// user-dirs.dirs, ~/Escritorio on a Spanish desktop), else ~/Desktop.
QString CarpetaEscritorio();

// The running program's executable (its full path).
QString ProgramaEjecutable();

// The session parameter string the shortcut passes: server, database and user as given
// (untrimmed), the password, the additional parameter, the logged user and the cash desk empty.
QString ArgumentosAccesoDirecto(const QString& servidor, const QString& base,
                                const QString& usuario);

// The launcher's text: its name, and an Exec running `programa` with `argumentos` as one
// argument, both quoted and escaped as launchers require.
QString TextoLanzador(const QString& nombre, const QString& programa, const QString& argumentos);

// Writes the launcher `nombre` + ".desktop" into `carpeta`. Returns false, writing nothing, when
// that file exists already. Raises (76 missing folder, 75 not written) on failure, leaving no
// partial file behind.
bool CrearLanzador(const QString& carpeta, const QString& nombre, const QString& programa,
                   const QString& argumentos);
