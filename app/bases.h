#pragma once
// BASES.TXT, the registered databases of the workstation: one entry per line, five fields
// joined by "," (entry name, database, login, enciphered password, server), Windows-1252 with
// CR LF. The registration is its only writer; the connection dialog reads it.

#include <QString>
#include <vector>

// One registered database.
struct EntradaBase {
  QString Nombre;    // "DB / HOST"
  QString Base;      // the database as typed
  QString Login;     // the same as Base
  QString Clave;     // the database name enciphered
  QString Servidor;  // the server with its ":port"; "#" in front for Oracle
};

// The file's path: the program folder and "BASES.TXT".
QString RutaBases();

// The entry name of a database on a server: UCASE(Trim(db)) + " / " + UCASE(host), where the
// host is the trimmed server before its first ":".
QString NombreEntradaBase(const QString& base, const QString& servidor);

// Whether a name can travel in the file: no comma, double quote, CR or LF.
bool TextoValidoParaBases(const QString& texto);
// Whether the file's code page (Windows-1252) holds every character of a name; any other
// character would be written as "?".
bool TextoRepresentableEnBases(const QString& texto);

// Every complete entry of the file, in file order; a missing file gives none. Lines are read
// one by one (CR, LF or CR LF end a line); fields split at commas outside double quotes, leading
// blanks skipped, quotes removed, trailing blanks of unquoted fields dropped. A line with fewer
// than five fields (a short last line, a blank line) is left out. Raises when the file exists
// but cannot be read.
std::vector<EntradaBase> LeerBases(const QString& ruta);

// Appends one entry to the file (created when missing): the trimmed name, database, login,
// Trim(Cifrar(password)) and server ("#" in front with `oracle`), then CR LF. When the file's
// text after its last CR LF is not blank, a single CR goes before the entry. No error handling
// of its own.
void RegistrarBaseEnArchivo(const QString& nombre, const QString& base, const QString& login,
                            const QString& clave, QString servidor, bool oracle);
// The same, into the file at `ruta` (the demo builder writes into a program folder of its own).
void RegistrarBaseEnArchivo(const QString& ruta, const QString& nombre, const QString& base,
                            const QString& login, const QString& clave, QString servidor,
                            bool oracle);
