#pragma once
// The windows' error regime: the library's error routine shows the error, naming the routine it
// came from, and the operator's answer tells the step runner what to do next.

#include <QString>

#include "platform/maker/globales.h"
#include "platform/runtime/err.h"

inline rt::ErrorHandler RegimenOperador(const QString& rutina) {
  return [rutina](const rt::Error& e) {
    return maker::gFunciones().TratarError(e, rt::Variant(), rutina);
  };
}

// The same, but an invalid call (error 5: a move the platform refuses, a box that cannot take
// the focus) is passed over in silence and the run goes on with the next step.
inline rt::ErrorHandler RegimenPasaError5(const QString& rutina) {
  return [tratar = RegimenOperador(rutina)](const rt::Error& e) {
    if (e.Number() == rt::kErrInvalidCall) return int(rt::kNext);
    return tratar(e);
  };
}
