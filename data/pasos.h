#pragma once
// rt::RunSteps with a handler that may send the run to any step: the failing one again, the next
// one, an earlier one, or out of the procedure.

#include <functional>
#include <vector>

#include "platform/runtime/err.h"

namespace datos {

// Returns the index of the step to run next after `failing` raised, or -1 to leave.
using DestinoError = std::function<int(const rt::Error& e, int failing)>;

// Where an operator's answer to an error box sends the run: Retry runs the failing step again,
// Ignore goes on with the next one, anything else leaves.
int Destino(int answer, int failing);

// Runs the steps from the first; a step may set `salir` to end the run after it. Err() holds
// the last error seen. Returns true when the run passed the last step.
bool CorrerPasos(const std::vector<std::function<void()>>& steps, const DestinoError& onError,
                 const bool& salir);

}  // namespace datos
