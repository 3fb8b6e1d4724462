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

// Takes back what the program installed into the library (the status window's view, the PDF
// generator, the file dialog's presenter, the style applier): the library works as it does
// before the program's start-up installs them. Part of the session's reset; the program itself
// never calls it.
void QuitarInstalados();

}  // namespace maker
