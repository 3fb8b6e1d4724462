#pragma once
// The library's shared objects. Each is created on first use by its accessor (gFunciones(),
// gSistema(), gArchivoIni(), gVentanaEspera(), gControles(), gReporte()) and released by the
// session's shut-down; an access after the release creates a fresh one. A reference taken
// before LiberarGlobales must not be used after it.

#include "platform/maker/archivoini.h"
#include "platform/maker/controles.h"
#include "platform/maker/funciones.h"
#include "platform/maker/reporte.h"
#include "platform/maker/sistema.h"
#include "platform/maker/ventanaespera.h"

namespace maker {

// Closes the status window and releases every shared object.
void LiberarGlobales();

}  // namespace maker
