#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "nuvex-engine/core/limiter.hpp"

namespace nuvex::engine::core {
namespace {

// On the real clock: 3.25 MB through a fresh 1 MB/s limiter end 0.25 s (the allowance) before
// they are paid for, so after 3 s.
TEST(LimiterRealClock, ThreeSecondsAtOneMegabyteASecond) {
  std::vector<std::shared_ptr<Limiter>> limiters{Limiter::create(1'000'000)};
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(speed_limiter(limiters, 3'250'000, {}));
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_NEAR(elapsed.count(), 3.0, 0.15);
}

}  // namespace
}  // namespace nuvex::engine::core
