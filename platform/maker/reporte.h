#pragma once
// Reporte: prints the system's reports. The report RP_AsignacionUbicacion (the positions of a
// transfer document) is drawn by us as a PDF in the reportes/ folder of the report folder
// (RutaReportes, else the program folder): a header from the formulas NombreEmpresa, Direccion,
// Localidad and TITULO, and the rows of V_MV_STOCK_QUARNEL that the selection formula selects,
// each with its article, description, lot, quantity, unit and position. The PDF is then opened
// with the desktop's viewer when a display is present.
//
// The ODBC text "DSN=name; UID=u; PWD=p" names a database: it is the database of that name
// (ignoring case) in the one server folder under <program folder>/datos/ that holds it; none,
// or several, is an error. A text that is already a SQLOLEDB connection string is used as it is.
//
// Drawing the PDF needs the program's Qt side, installed at start-up (InstalarGeneradorPdf).
// Errors raise kErrReporte (formulas.h) with a clear description, never 5.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "platform/maker/formulas.h"
#include "platform/runtime/variant.h"

namespace maker {

// What a report page shows.
struct DatosReporte {
  QString nombre;  // report name
  QString nombreEmpresa, direccion, localidad, titulo;
  QStringList columnas;
  std::vector<QStringList> filas;
};

// Writes the report as a PDF at `ruta`; raises kErrReporte when it cannot.
using GeneradorPdf = std::function<void(const DatosReporte& datos, const QString& ruta)>;
void InstalarGeneradorPdf(GeneradorPdf generador);

class Reporte {
 public:
  Reporte();

  // The folder under which reportes/ lies; set once at start-up.
  void RutaReportes(const QString& folder) { rutaReportes_ = folder; }
  QString RutaReportes() const { return rutaReportes_; }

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

  // Opens a finished PDF. By default: the desktop's viewer through Sistema.AbrirDocumento,
  // only when a display is present. Tests replace it.
  std::function<void(const QString& path)> abrirDocumento;

 private:
  QString rutaReportes_;
  std::vector<QString> formulas_;
  std::optional<DatosReporte> ultimo_;
  QString ultimoDocumento_;
};

// The SQLOLEDB connection string of the database an ODBC text names (see above).
QString ConexionDeOdbc(const QString& odbc);

// Whether a desktop display is present (X11 or Wayland, and not the offscreen platform).
bool HayPantalla();

Reporte& gReporte();

}  // namespace maker
