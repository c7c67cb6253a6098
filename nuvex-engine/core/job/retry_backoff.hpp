#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace nuvex::engine::core {

// The wait between two attempts of one retry loop: exponential from `base`, capped at `cap`, with
// the upper half jittered (each wait lies in [d/2, d)). Each loop owns one; a loop that makes
// progress may start a fresh one.
class RetryBackoff {
 public:
  // Draws a number uniformly from [0, 1).
  using UniformSource = std::function<double()>;

  static constexpr std::chrono::milliseconds kBase{500};
  static constexpr std::chrono::seconds kCap{30};

  // Draws from a generator of the calling thread.
  RetryBackoff();
  explicit RetryBackoff(UniformSource source);

  // The next wait; counts the attempt.
  std::chrono::nanoseconds next_delay();

  std::uint32_t attempt() const { return attempt_; }

 private:
  UniformSource source_;
  std::chrono::nanoseconds base_ = kBase;
  std::chrono::nanoseconds cap_ = kCap;
  std::uint32_t attempt_ = 0;
};

}  // namespace nuvex::engine::core
