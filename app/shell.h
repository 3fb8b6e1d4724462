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
