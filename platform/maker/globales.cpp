/*
 * Holds each shared helper in its own unique_ptr, built on the first call of its accessor.
 * LiberarGlobales closes the waiting window and then destroys every helper; a later accessor call
 * builds a fresh instance. QuitarInstalados clears the four installed hooks.
 */
#include "platform/maker/globales.h"

#include <memory>

#include "platform/maker/dialogoarchivo.h"
#include "platform/maker/skin.h"

namespace maker {

namespace {

template <class T>
T& Instance(std::unique_ptr<T>& slot) {
  if (!slot) slot = std::make_unique<T>();
  return *slot;
}

std::unique_ptr<Funciones> funciones;
std::unique_ptr<Sistema> sistema;
std::unique_ptr<ArchivoIni> archivoIni;
std::unique_ptr<VentanaEspera> ventanaEspera;
std::unique_ptr<Controles> controles;
std::unique_ptr<Reporte> reporte;

}  // namespace

Funciones& gFunciones() {
  return Instance(funciones);
}
Sistema& gSistema() {
  return Instance(sistema);
}
ArchivoIni& gArchivoIni() {
  return Instance(archivoIni);
}
VentanaEspera& gVentanaEspera() {
  return Instance(ventanaEspera);
}
Controles& gControles() {
  return Instance(controles);
}
Reporte& gReporte() {
  return Instance(reporte);
}

void LiberarGlobales() {
  // The waiting window is closed while its object still exists, before the reset destroys it.
  if (ventanaEspera) ventanaEspera->Cerrar();
  ventanaEspera.reset();
  reporte.reset();
  controles.reset();
  archivoIni.reset();
  sistema.reset();
  funciones.reset();
}

void QuitarInstalados() {
  InstalarFabricaVistaEspera(nullptr);
  InstalarGeneradorPdf(nullptr);
  InstalarPresentadorDialogoArchivo(nullptr);
  InstalarAplicadorEstilo(nullptr);
}

}  // namespace maker
