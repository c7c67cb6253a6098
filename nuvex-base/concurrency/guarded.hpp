#pragma once

#include <exception>
#include <expected>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace nuvex::concurrency {

// The failure of a lock whose holder failed: "<lock> poisoned".
struct PoisonedLock {
  std::string_view lock;

  std::string message() const { return std::string(lock) + " poisoned"; }
  bool operator==(const PoisonedLock&) const = default;
};

// An owner's error type `E` is made from a `PoisonedLock` by `poisoned_error(std::type_identity<E>,
// lock)`, found beside `E` (argument-dependent lookup); this one is for `PoisonedLock` itself.
inline PoisonedLock poisoned_error(std::type_identity<PoisonedLock>, const PoisonedLock& lock) { return lock; }

// A value behind a named mutual-exclusion lock that remembers a holder that failed: a function run
// by `with` that throws, or a `Guard` destroyed while an exception unwinds, marks the lock broken,
// and that call and every later one end with "<name> poisoned" as an `Error`. Nothing is thrown
// out of `with`. The name is the one its failure messages use ("job meta lock").
template <typename T, typename Error = PoisonedLock>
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
    Guard(std::unique_lock<std::mutex> lock, const Guarded* owner)
        : lock_(std::move(lock)), owner_(owner), exceptions_(std::uncaught_exceptions()) {}

    std::unique_lock<std::mutex> lock_;
    const Guarded* owner_;
    int exceptions_;
  };

  template <typename... Args>
  explicit Guarded(std::string_view name, Args&&... args) : name_(name), value_(std::forward<Args>(args)...) {}

  // Holds the lock for as long as the guard lives.
  std::expected<Guard, Error> lock() const {
    std::unique_lock lock(mutex_);
    if (poisoned_) return std::unexpected(poisoned());
    return Guard(std::move(lock), this);
  }

  // Runs fn(T&) under the lock and hands back its result (nothing for void).
  template <typename F>
  auto with(F&& fn) const -> std::expected<std::invoke_result_t<F, T&>, Error> {
    using R = std::invoke_result_t<F, T&>;
    std::lock_guard guard(mutex_);
    if (poisoned_) return std::unexpected(poisoned());
    try {
      if constexpr (std::is_void_v<R>) {
        std::forward<F>(fn)(value_);
        return {};
      } else {
        return std::forward<F>(fn)(value_);
      }
    } catch (...) {
      poisoned_ = true;
      return std::unexpected(poisoned());
    }
  }

  Error poisoned() const { return poisoned_error(std::type_identity<Error>{}, PoisonedLock{name_}); }

 private:
  std::string_view name_;
  mutable std::mutex mutex_;
  mutable bool poisoned_ = false;  // under mutex_
  mutable T value_;
};

}  // namespace nuvex::concurrency
