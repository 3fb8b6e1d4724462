/*
 * Defines the session values the data layer reads and resets them along with the database
 * instances, installed dialogs, synonym exception lists and provider hooks, so that a new session
 * starts as a fresh process would.
 */
#include "data/sesion.h"

#include "data/db_dll.h"
#include "data/dialogos.h"
#include "platform/ado/provider.h"

QString gUsuarioSesion;
QString gClaveSesion;
bool gSSConfidencialidad = false;

void ReiniciarDatos() {
  gBaseDatos.Release();
  gBaseDatosEstadisticas.Release();
  gBaseDatosUDBC.Release();
  gBaseDatosAux.Release();
  gUsuarioSesion.clear();
  gClaveSesion.clear();
  gSSConfidencialidad = false;
  InstalarFrmAcceso(nullptr);
  InstalarFabricaDialogoArchivo(nullptr);
  DB_Dll::ProgramasSinSinonimoDeposito().clear();
  DB_Dll::ProgramasSinSinonimoFamilias().clear();
  ado::SetBatchProgress({});
  ado::faults::Reset();
}
