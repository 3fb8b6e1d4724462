#pragma once
// The application shell's services in one header: the session parameters, the settings table,
// the transaction executor and SQL builders, the session's rows, the form services and the
// operator error dialog.

#include "app/configuracion.h"
#include "app/errores.h"
#include "app/parametros.h"
#include "app/registro.h"
#include "app/servicios.h"
#include "app/transacciones.h"
#include "data/db_dll.h"
#include "data/sesion.h"

// Puts the session back as a fresh process has it, whatever ran before:
// - the shell's globals: every session setting of CargarConfiguracion, the session parameters
//   (gFlatToolbars back to 1), gEstilo and gCondicionIva, gIdAcceso and gProcesoLote, the pair
//   and statement lists, gCadenaODBC and gTimeOutComando;
// - what the start-up was handed: no lookup controller (InstalarConsultaInicio), the executable
//   name of the user check, an empty alias table of the entry row;
// - the Err object and the help file the start-up sets;
// - the maker's shared objects (the status window closed) and what the program installed into
//   the library (maker::QuitarInstalados);
// - the data layer (ReiniciarDatos): the four instances released, the session user, password
//   and confidentiality flag, the dialogs installed, the provider's batch progress and
//   injected faults.
// The folders above the shell reset their own state: ReiniciarLayout, ReiniciarConsulta and
// ReiniciarTransferencias. What the process runs in stays as its owner set it: the program
// folder and the databases' root, the host, the terminator, the clock, the locale and the
// command line (the program's main sets them once; tests pin them in their fixture).
void ReiniciarSesion();
