#pragma once
// Internal to the main window's commands.

namespace transfer {

// Clears a flag on every way out of a command, errors and early returns included.
class Restablecer {
 public:
  explicit Restablecer(bool& flag) : flag_(flag) {}
  ~Restablecer() { flag_ = false; }
  Restablecer(const Restablecer&) = delete;
  Restablecer& operator=(const Restablecer&) = delete;

 private:
  bool& flag_;
};

}  // namespace transfer
