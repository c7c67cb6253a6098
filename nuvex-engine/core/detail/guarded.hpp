#pragma once

#include <exception>
#include <expected>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "nuvex-engine/records/engine_error.hpp"

namespace nuvex::engine::core::detail {

// A value behind a named mutual-exclusion lock that remembers a holder that failed: a guard
// destroyed while an exception unwinds marks the lock broken, and every later `lock` ends with
// Internal "<name> poisoned". Nothing is thrown.
template <typename T>
class Guarded {
 public:
  class Guard {
   public:
    Guard(Guard&& other) noexcept
        : lock_(std::move(other.lock_)), owner_(std::exchange(other.owner_, nullptr)), exceptions_(other.exceptions_) {}
    Guard& operator=(Guard&&) = delete;
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() {
      if (owner_ && std::uncaught_exceptions() > exceptions_) owner_->poisoned_ = true;
    }

    T& operator*() const { return owner_->value_; }
    T* operator->() const { return &owner_->value_; }

   private:
    friend class Guarded;
    Guard(std::unique_lock<std::mutex> lock, Guarded* owner)
        : lock_(std::move(lock)), owner_(owner), exceptions_(std::uncaught_exceptions()) {}

    std::unique_lock<std::mutex> lock_;
    Guarded* owner_;
    int exceptions_;
  };

  template <typename... Args>
  explicit Guarded(std::string_view name, Args&&... args) : name_(name), value_(std::forward<Args>(args)...) {}

  std::expected<Guard, records::EngineError> lock() const {
    auto* self = const_cast<Guarded*>(this);
    std::unique_lock lock(self->mutex_);
    if (poisoned_) return std::unexpected(poisoned_error());
    return Guard(std::move(lock), self);
  }

  // Runs fn(T&) under the lock and hands back its result.
  template <typename F>
  auto with(F&& fn) const -> std::expected<std::invoke_result_t<F, T&>, records::EngineError> {
    using R = std::invoke_result_t<F, T&>;
    auto guard = lock();
    if (!guard) return std::unexpected(guard.error());
    if constexpr (std::is_void_v<R>) {
      std::forward<F>(fn)(**guard);
      return {};
    } else {
      return std::forward<F>(fn)(**guard);
    }
  }

  records::EngineError poisoned_error() const { return records::EngineError::internal(std::string(name_) + " poisoned"); }

 private:
  std::string_view name_;
  mutable std::mutex mutex_;
  bool poisoned_ = false;  // guarded by mutex_
  T value_;
};

}  // namespace nuvex::engine::core::detail
