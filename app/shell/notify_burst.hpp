#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "nuvex-base/concurrency/clock.hpp"

namespace nuvex::app::shell {

// Limits completion and failure notifications: at most three in any 10 s window that begins with
// the first one shown; the ones over the limit are dropped, not deferred.
class NotifyBurst {
 public:
  static constexpr std::chrono::seconds kWindow{10};
  static constexpr std::uint32_t kLimit = 3;

  // Whether a notification at `now` may show; counts it when it may. A clock that reads earlier
  // than the window's start counts as inside the window.
  bool allow(concurrency::Clock::time_point now);

 private:
  std::optional<concurrency::Clock::time_point> window_start_;
  std::uint32_t count_ = 0;
};

}  // namespace nuvex::app::shell
