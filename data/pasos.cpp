#include "data/pasos.h"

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
  int i = 0;
  while (i < int(steps.size())) {
    try {
      steps[size_t(i)]();
      if (salir) return false;
      ++i;
      continue;
    } catch (const rt::Error& e) {
      rt::Err().Set(e);
      i = onError(e, i);
    } catch (const std::exception& ex) {
      const rt::Error e = rt::ToError(ex);
      rt::Err().Set(e);
      i = onError(e, i);
    }
    if (i < 0 || salir) return false;
  }
  return true;
}

}  // namespace datos
