#pragma once
// The error regime of the lookup dialogs' procedures: the steps run in order and a failing one
// is shown to the operator (MostrarErrorOperador with the procedure's label), whose answer
// repeats it (4), goes on with the next step (5) or leaves the procedure.

#include <QString>
#include <vector>

#include "app/errores.h"
#include "platform/runtime/err.h"

// Returns false when the procedure was left.
inline bool PasosConsulta(const std::vector<rt::Step>& pasos, const QString& rutina) {
  return rt::RunSteps(pasos,
                      [&](const rt::Error& e) { return MostrarErrorOperador(e, {}, rutina); });
}
