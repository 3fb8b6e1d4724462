/*
 * Keeps one installed connection dialog and one file-dialog factory in file-level state;
 * installing either replaces the previous one, and NuevoDialogoArchivo returns nullptr while no
 * factory is set.
 */
#include "data/dialogos.h"

#include <utility>

namespace {
DialogoAcceso* gDialogoAcceso = nullptr;
FabricaDialogoArchivo& Fabrica() {
  static FabricaDialogoArchivo f;
  return f;
}
}  // namespace

DialogoAcceso* frmAcceso() {
  return gDialogoAcceso;
}

DialogoAcceso* InstalarFrmAcceso(DialogoAcceso* dialog) {
  return std::exchange(gDialogoAcceso, dialog);
}

void InstalarFabricaDialogoArchivo(FabricaDialogoArchivo factory) {
  Fabrica() = std::move(factory);
}

std::shared_ptr<DialogoArchivoAbrir> NuevoDialogoArchivo() {
  return Fabrica() ? Fabrica()() : nullptr;
}
