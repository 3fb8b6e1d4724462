#pragma once
// The report RP_AsignacionUbicacion: the positions of a transfer document. It shows the rows of
// V_MV_STOCK_QUARNEL that the selection formula selects, in the order they were written, each
// with its article, the article's description, lot, quantity, unit and position. The report
// engine draws it; this file says what it reads and shows.

#include <QString>
#include <QStringList>
#include <vector>

#include "platform/maker/formulas.h"
#include "platform/maker/reporte.h"

namespace transfer {

// Defines the report on `reporte`, so that printing it by name reads and shows these rows.
void DefinirReporteAsignacion(maker::Reporte& reporte);

// The rows the conditions select, read through a private connection opened with the connection
// string. A condition on another table or on a field the table lacks raises kErrReporte.
std::vector<QStringList> LeerFilasAsignacion(
    const QString& conexion, const std::vector<maker::CondicionSeleccion>& condiciones);

}  // namespace transfer
