#pragma once
// consultas.kvt, the lookup definitions: fixed records of 1202 bytes (title 100, table 100,
// columns 500, condition 500, CR LF), blank-padded Windows-1252 text, no header. A lookup of a
// bare table name takes its columns and condition from the first record of that table.

#include <QByteArray>
#include <QString>
#include <optional>

// One record as stored.
struct DefinicionConsulta {
  QString Titulo;     // 100
  QString Tabla;      // 100
  QString Campos;     // 500, "|COL1|COL2|"
  QString Condicion;  // 500, without WHERE
};

inline constexpr int kLargoDefinicion = 1202;

// The record's bytes: each text cut or blank-padded to its width, then CR LF.
QByteArray CodificarDefinicion(const DefinicionConsulta& d);
// The fields of a record as stored (padding included); a short record gives what exists of it.
DefinicionConsulta DecodificarDefinicion(const QByteArray& registro);

// Appends the eleven default definitions after the last complete record of the file (created
// when missing). Errors reach the caller.
void EscribirDefinicionesPorDefecto(const QString& ruta);

// What a lookup takes from the matching definition.
struct DefinicionHallada {
  QString Tabla;      // as the file writes it, cleaned and trimmed
  QString Campos;     // "COL1,COL2" ("*" when blank)
  QString Condicion;  // cleaned and trimmed
};

// The first record whose table, cleaned of NUL and character 255 and trimmed, equals the trimmed
// name ignoring case. Nothing when none matches or the file cannot be read.
std::optional<DefinicionHallada> BuscarDefinicionConsulta(const QString& ruta,
                                                          const QString& tabla);
