#pragma once

#include <expected>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "nuvex-engine/records/engine_error.hpp"

namespace nuvex::engine::segmented::detail {

using records::EngineError;

// A value behind a mutual-exclusion lock that remembers a holder that failed: when the function
// run under the lock throws, the lock is marked broken and this and every later call end with
// "<name> poisoned". Nothing escapes as an exception.
template <typename T>
class NamedLock {
 public:
  template <typename... Args>
  explicit NamedLock(std::string_view name, Args&&... args)
      : name_(name), value_(std::forward<Args>(args)...) {}

  // Runs fn(T&) under the lock; its result (or nothing for void) comes back as an expected.
  template <typename F>
  auto with(F&& fn) -> std::expected<std::invoke_result_t<F, T&>, EngineError> {
    using R = std::invoke_result_t<F, T&>;
    std::lock_guard guard(mutex_);
    if (poisoned_) return std::unexpected(poisoned_error());
    try {
      if constexpr (std::is_void_v<R>) {
        std::forward<F>(fn)(value_);
        return {};
      } else {
        return std::forward<F>(fn)(value_);
      }
    } catch (...) {
      poisoned_ = true;
      return std::unexpected(poisoned_error());
    }
  }

  template <typename F>
  auto with(F&& fn) const -> std::expected<std::invoke_result_t<F, const T&>, EngineError> {
    return const_cast<NamedLock*>(this)->with(
        [&](T& v) -> std::invoke_result_t<F, const T&> { return std::forward<F>(fn)(std::as_const(v)); });
  }

  EngineError poisoned_error() const { return EngineError::internal(std::string(name_) + " poisoned"); }

 private:
  std::string_view name_;
  mutable std::mutex mutex_;
  bool poisoned_ = false;
  T value_;
};

}  // namespace nuvex::engine::segmented::detail
