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

// The error type of a value whose owner changes it all-or-nothing, so that a holder that fails
// leaves it whole: such a lock never breaks. `with` hands back the function's plain result, and an
// exception of the function goes on to the caller once the lock is released.
struct Unbreakable {};

// A value behind a named mutual-exclusion lock that remembers a holder that failed: a function run
// by `with` that throws, or a `Guard` destroyed while an exception unwinds, marks the lock broken,
// and that call and every later one end with "<name> poisoned" as an `Error`. Nothing is thrown
// out of `with`. The name is the one its failure messages use ("job meta lock"). With
// `Error = Unbreakable` the lock never breaks (see there).
template <typename T, typename Error = PoisonedLock>
class Guarded {
  static constexpr bool unbreakable = std::is_same_v<Error, Unbreakable>;

  template <typename R>
  using Outcome = std::conditional_t<unbreakable, R, std::expected<R, Error>>;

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
  std::expected<Guard, Error> lock() const
    requires(!unbreakable)
  {
    std::unique_lock lock(mutex_);
    if (poisoned_) return std::unexpected(poisoned());
    return Guard(std::move(lock), this);
  }

  // Runs fn(T&) under the lock and hands back its result (nothing for void).
  template <typename F>
  auto with(F&& fn) const -> Outcome<std::invoke_result_t<F, T&>> {
    using R = std::invoke_result_t<F, T&>;
    std::lock_guard guard(mutex_);
    if constexpr (unbreakable) {
      return std::forward<F>(fn)(value_);
    } else {
      return run_breaking<R>(std::forward<F>(fn));
    }
  }

  Error poisoned() const
    requires(!unbreakable)
  {
    return poisoned_error(std::type_identity<Error>{}, PoisonedLock{name_});
  }

 private:
  // The body of `with` for a lock that breaks; the caller holds the mutex.
  template <typename R, typename F>
  std::expected<R, Error> run_breaking(F&& fn) const {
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

  std::string_view name_;
  mutable std::mutex mutex_;
  mutable bool poisoned_ = false;  // under mutex_
  mutable T value_;
};

}  // namespace nuvex::concurrency
