#include "data/pasos.h"

#include <optional>

namespace datos {

int Destino(int answer, int failing) {
  switch (answer) {
    case rt::kRetry:
      return failing;
    case rt::kNext:
      return failing + 1;
    default:
      return -1;
  }
}

bool CorrerPasos(const std::vector<std::function<void()>>& steps, const DestinoError& onError,
                 const bool& salir) {
  // rt::RunSteps runs the steps; what it does not know is added around it: a step that sets
  // `salir` makes the rest of the run pass by, and a handler's jump to another step starts a
  // new run from there.
  size_t desde = 0;
  for (;;) {
    size_t actual = desde;
    bool terminado = false;
    std::optional<size_t> salto;
    std::vector<rt::Step> tramo;
    for (size_t k = desde; k < steps.size(); ++k) {
      tramo.push_back([&, k] {
        if (terminado) return;
        actual = k;
        steps[k]();
        terminado = salir;
      });
    }
    const rt::ErrorHandler alFallar = [&](const rt::Error& e) -> int {
      const int destino = onError(e, int(actual));
      if (destino < 0 || salir) return rt::kLeave;
      if (size_t(destino) == actual) return rt::kRetry;
      if (size_t(destino) == actual + 1) return rt::kNext;
      salto = size_t(destino);
      return rt::kLeave;
    };
    if (rt::RunSteps(tramo, alFallar)) return !terminado;
    if (!salto) return false;
    desde = *salto;
  }
}

}  // namespace datos
