/*
 * Passes IniciarAplicacion its defaults: no ini file, empty strings and client-side cursors.
 */
#include "transfer/arranque.h"

#include "app/inicio.h"

void IniciarSesionPrograma() {
  bool usarIni = false;
  QString parametros;
  QString cadena;
  long plataforma = 3;  // client-side cursors
  IniciarAplicacion(usarIni, parametros, cadena, plataforma);
}
