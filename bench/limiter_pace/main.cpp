// The speed limiter on the real clock: bytes admitted through one fresh limiter, timed. 3.25 MB at
// 1 MB/s should end 0.25 s (the allowance) before they are paid for, so after 3 s; the tests check
// the same arithmetic on a manual clock.
//
//   bench-limiter-pace [rate bytes/s] [bytes]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "nuvex-engine/core/limits/limiter.hpp"

int main(int argc, char** argv) {
  const std::uint64_t rate = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1'000'000;
  const std::uint64_t bytes = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 3'250'000;
  std::vector<std::shared_ptr<nuvex::engine::core::Limiter>> limiters{nuvex::engine::core::Limiter::create(rate)};
  const auto start = std::chrono::steady_clock::now();
  if (!nuvex::engine::core::speed_limiter(limiters, bytes, {})) {
    std::fprintf(stderr, "the limiter refused the bytes\n");
    return 1;
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  const double expected = (static_cast<double>(bytes) - 0.25 * static_cast<double>(rate)) / static_cast<double>(rate);
  std::printf("%llu bytes at %llu B/s: %.3f s (expected %.3f s)\n", static_cast<unsigned long long>(bytes),
              static_cast<unsigned long long>(rate), elapsed.count(), expected);
  return 0;
}
