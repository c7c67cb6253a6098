#pragma once

#include <chrono>
#include <cstdint>

#include "nuvex-base/concurrency/clock.hpp"

// Elapsed-time tests of the relay, on the monotonic clock at full precision. An instant in the
// clock's future has an elapsed time of zero.
namespace nuvex::engine::relay {

inline concurrency::Clock::duration elapsed_since(concurrency::Clock::time_point since, concurrency::Clock::time_point now) {
  return now > since ? now - since : concurrency::Clock::duration::zero();
}

// More than `limit` has passed since `since`: exactly `limit` does not count, a nanosecond more does.
template <typename Rep, typename Period>
bool more_than_since(concurrency::Clock::time_point since, concurrency::Clock::time_point now,
                     std::chrono::duration<Rep, Period> limit) {
  return elapsed_since(since, now) > limit;
}

// At least `limit` has passed since `since` (the negation of "less than `limit` ago").
template <typename Rep, typename Period>
bool at_least_since(concurrency::Clock::time_point since, concurrency::Clock::time_point now,
                    std::chrono::duration<Rep, Period> limit) {
  return elapsed_since(since, now) >= limit;
}

// Elapsed time as seconds (a float) and as whole milliseconds, rounded down.
inline double seconds_since(concurrency::Clock::time_point since, concurrency::Clock::time_point now) {
  return std::chrono::duration<double>(elapsed_since(since, now)).count();
}
inline std::uint64_t millis_since(concurrency::Clock::time_point since, concurrency::Clock::time_point now) {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed_since(since, now)).count());
}

}  // namespace nuvex::engine::relay
