#pragma once
// An object variable that creates its object on first use, as the system's auto-instancing
// variables do: reading it after a release (or before any assignment) makes a fresh object.

#include <memory>
#include <utility>

template <class T>
class AutoNew {
 public:
  AutoNew() = default;
  AutoNew(const AutoNew&) = delete;
  AutoNew& operator=(const AutoNew&) = delete;

  T& operator*() { return *Get(); }
  T* operator->() { return Get().get(); }
  // The object as a shared pointer (created when missing), e.g. to hand a connection on.
  const std::shared_ptr<T>& Get() {
    if (!p_) p_ = std::make_shared<T>();
    return p_;
  }
  operator const std::shared_ptr<T>&() { return Get(); }

  // Assignment by reference; nullptr releases the object.
  AutoNew& operator=(std::shared_ptr<T> p) {
    p_ = std::move(p);
    return *this;
  }
  void Release() { p_.reset(); }
  // Whether an object exists now, without creating one.
  bool Exists() const { return p_ != nullptr; }

 private:
  std::shared_ptr<T> p_;
};
