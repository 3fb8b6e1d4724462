/*
 * Keeps one process-wide presenter. ShowOpen calls it, and counts an empty answer, or no presenter
 * at all, as a cancel.
 */
#include "platform/maker/dialogoarchivo.h"

namespace maker {

namespace {
PresentadorDialogoArchivo& Presentador() {
  static PresentadorDialogoArchivo p;
  return p;
}
}  // namespace

void InstalarPresentadorDialogoArchivo(PresentadorDialogoArchivo presentador) {
  Presentador() = std::move(presentador);
}

void DialogoArchivo::ShowOpen() {
  const QString chosen = Presentador() ? Presentador()(*this) : QString();
  Cancelado = chosen.isEmpty();
  if (!Cancelado) FileName = chosen;
}

}  // namespace maker
