#pragma once
// Reporte: prints the reports the system defines. A report is a titled table of rows drawn by
// us as a PDF in the reportes/ folder of the report folder (RutaReportes, else the program
// folder): a header from the formulas NombreEmpresa, Direccion, Localidad and TITULO, then the
// report's columns and the rows its definition reads for the selection formula. The status
// window shows the work, with a count of the rows drawn. The PDF is then opened with the viewer;
// when the viewer cannot be started or fails, a message tells the operator where the PDF is.
//
// The ODBC text "DSN=name; UID=u; PWD=p" names a database: when it is the database the printing
// session has open (Sesion), it is read where the session has it (its server folder or its
// PostgreSQL server); any other is the database of that name (ignoring case) in the one server
// folder under <program folder>/datos/ that holds it; none, or several, is an error. A text that
// is already a SQLOLEDB connection string is used as it is.
//
// Drawing the PDF needs the program's Qt side, installed at start-up (InstalarGeneradorPdf).
// Errors raise kErrReporte (formulas.h) with a clear description, never 5.

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/maker/formulas.h"
#include "platform/runtime/variant.h"

namespace ado {
class Connection;
}

namespace maker {

// What a report's pages show.
struct DatosReporte {
  QString nombre;  // report name
  QString nombreEmpresa, direccion, localidad, titulo;
  QStringList columnas;
  std::vector<bool> aLaDerecha;  // per column: drawn right-aligned (numbers)
  std::vector<QStringList> filas;
  QString sinFilas;  // shown under the table when there are no rows
};

// A report of the system: its columns and how its rows are read.
struct DefinicionReporte {
  QStringList columnas;
  std::vector<bool> aLaDerecha;
  QString sinFilas;
  // The rows the conditions select, one text per column, from the database of the connection
  // string. Raises (kErrReporte or the provider's error) when they cannot be read.
  std::function<std::vector<QStringList>(const QString& conexion,
                                         const std::vector<CondicionSeleccion>& condiciones)>
      leerFilas;
};

// Writes the report as a PDF at `ruta`; raises kErrReporte when it cannot. While it draws it
// calls AvanceReporte with the number of rows drawn so far.
using GeneradorPdf = std::function<void(const DatosReporte& datos, const QString& ruta)>;
void InstalarGeneradorPdf(GeneradorPdf generador);

// Told by the PDF generator how many rows of the report being printed it has drawn; moves the
// count of the status window. Does nothing outside Imprimir.
void AvanceReporte(int filasDibujadas);

class Reporte {
 public:
  Reporte();

  // The folder under which reportes/ lies; set once at start-up.
  void RutaReportes(const QString& folder) { rutaReportes_ = folder; }
  QString RutaReportes() const { return rutaReportes_; }

  // Defines (or redefines) the report of that name (compared ignoring case).
  void Definir(const QString& name, DefinicionReporte definicion);

  // The connection of the session that prints (see above); held weakly, so a session closed
  // or let go since is no longer read. Nothing: no session.
  void Sesion(const std::shared_ptr<ado::Connection>& conexion) { sesion_ = conexion; }

  // Extra formula texts (elements 1..count of a 1-based array; element 0 is not read). Kept
  // for the next Imprimir; empty ones mean nothing.
  void Formulas(const std::vector<QString>& formulas, int count);

  // Prints report `name` for the rows the selection formula selects, reading the database the
  // ODBC text names. f1..f4 are named formulas ("NombreEmpresa = '...'"); empty ones are
  // skipped. The two-text array, the omitted argument and the last three texts are not used.
  void Imprimir(const QString& name, const std::vector<QString>& arr2, const QString& selection,
                const QString& odbc, const QString& f1, const QString& f2, const QString& f3,
                const QString& f4, const rt::Variant& omitted = {}, const QString& t1 = {},
                const QString& t2 = {}, const QString& t3 = {});

  // What the last Imprimir drew, and the PDF it wrote.
  const std::optional<DatosReporte>& UltimoReporte() const { return ultimo_; }
  const QString& UltimoDocumento() const { return ultimoDocumento_; }

  // The program that opens a finished PDF, which it gets as its one argument. By default the
  // desktop's opener when a display is present, else none (the PDF is only written).
  QString visor;

  // When set, opens a finished PDF in place of the viewer (tests).
  std::function<void(const QString& path)> abrirDocumento;

 private:
  // Starts the viewer; tells the operator where the PDF is when no viewer could be started.
  void AbrirEnVisor(const QString& path) const;

  struct Definido {
    QString nombre;  // as defined
    DefinicionReporte definicion;
  };

  QString rutaReportes_;
  std::weak_ptr<ado::Connection> sesion_;
  std::map<QString, Definido> definiciones_;  // by upper-case name
  std::vector<QString> formulas_;
  std::optional<DatosReporte> ultimo_;
  QString ultimoDocumento_;
};

// The SQLOLEDB connection string of the database an ODBC text names (see above), `sesion` being
// the connection of the session that prints (none: no session).
QString ConexionDeOdbc(const QString& odbc, const ado::Connection* sesion = nullptr);

// Whether a desktop display is present (X11 or Wayland, and not the offscreen platform).
bool HayPantalla();

Reporte& gReporte();

}  // namespace maker
