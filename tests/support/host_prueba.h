#pragma once
// The scripted host of a test that drives windows: a box the test did not expect (no answer
// queued for it) fails the test, so an error box cannot pass unseen.

#include <gtest/gtest.h>

#include "platform/ui/scripted_host.h"
#include "support/testutil.h"

namespace tf_test {

// Fails the running test for every box `host` showed with no answer queued for it.
inline void RevisarCajas(const ui::ScriptedHost& host) {
  for (const auto& c : host.Unexpected())
    ADD_FAILURE() << "unexpected box: " << c.title << " / " << c.prompt;
}

// A ScriptedHost that checks its boxes when the test is done with it.
class HostPrueba : public ui::ScriptedHost {
 public:
  HostPrueba() = default;
  HostPrueba(const HostPrueba&) = delete;
  HostPrueba& operator=(const HostPrueba&) = delete;
  ~HostPrueba() override { RevisarCajas(*this); }
};

}  // namespace tf_test
