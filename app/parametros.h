#pragma once
// The session parameter string with which the suite's programs start one another, its reading
// into the session globals and the connection values, and the start-up INI that stands in for
// it when asked to.
//
// The string is free text in which each key ("@" and a name) is followed by its value and a ";":
//   @server=S; @dbname= D; @usuario= U; @Password= P; @ParametroAdicional=; @Caja=1;zeko@
// Keys are found ignoring case and only as whole keys ("@Usuario" is not the start of
// "@UsuarioLogeado"); every "=" in a value is removed and blanks around it are trimmed; the last
// key may go without its ";" and then reads to the end of the string.

#include <QString>

// Session globals written here (gUsuarioSesion and gClaveSesion live in data/sesion.h).
extern QString gParametroAdicional;  // "@ParametroAdicional"
extern QString gMenu;                // "@Menu"
extern QString gCaja;                // "@Caja", "1" when the key is absent
extern QString gClaveMaquina;        // COMPUTER|USER, at most 50 characters
extern double gFlatToolbars;         // INI "FlatToolbars" of gClaveMaquina, 1 by default

// The marker put into gClaveSesion when the password equals the database name; the start-up
// replaces it by the user's stored password.
inline const QString kMarcaClave = QStringLiteral("% %");

// The INI file of the suite, read only.
inline const QString kArchivoIni = QStringLiteral("QZ417MR.INI");

// The four connection values the start-up connects with.
struct ValoresConexion {
  QString Servidor;
  QString DbName;
  QString Usuario;
  QString Password;
};

// The value of key `clave` in `texto` ("" when absent); `presente` tells whether it was found.
QString ValorParametro(const QString& texto, const QString& clave, bool* presente = nullptr);

// Reads the session parameters. The string is `Parametros`, or the program's command line when
// that is empty; with `UsarIni` and no string it is built from the INI file. gClaveMaquina and
// gFlatToolbars are always set; the keys (session globals, connection values, the Oracle
// CadenaConexion) only when `conexionAbierta` is false, as the start-up skips them once the
// session's connection is open.
ValoresConexion LeerParametrosSesion(bool UsarIni, const QString& Parametros,
                                     QString& CadenaConexion, bool conexionAbierta = false);

// The server of a connection name: the text after the first "/" (as it stands), cut before its
// first ":".
QString ExtraerServidor(QString& TextoServidor);
