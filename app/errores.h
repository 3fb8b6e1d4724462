#pragma once
// The operator error dialog of the shell's procedures, the connection dialog and the lookup
// dialogs: shows the error, appends a line to KVERR.LOG in the temporary folder and returns
// the answer (4 repeat the failing statement, 5 go on, anything else leave).

#include <QString>
#include <optional>

#include "platform/runtime/err.h"

// Abort/Retry/Ignore with the critical icon unless `Botones` says otherwise; 0 with no box when
// the error number is 0. Never raises.
int MostrarErrorOperador(const rt::ErrObject& ErrObj, std::optional<int> Botones = {},
                         std::optional<QString> Rutina = {});
int MostrarErrorOperador(const rt::Error& ErrObj, std::optional<int> Botones = {},
                         std::optional<QString> Rutina = {});

// The folder of that log: "tmp" when "temp" is set, else the library's fallback folder; it ends
// in the separator.
QString CarpetaLogOperador();
