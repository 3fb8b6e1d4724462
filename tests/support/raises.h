#pragma once

#include <functional>

#include "platform/runtime/err.h"

namespace testutil {

// The number of the error an action raises, 0 when it raises none.
inline long ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const rt::Error& e) {
    return e.Number();
  }
  return 0;
}

}  // namespace testutil
