/*
 * Turns an attempt counter into a wait: the base doubles per call up to the cap, then one random
 * draw picks a point in the upper half.
 */
#include "nuvex-engine/core/job/retry_backoff.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <utility>

namespace nuvex::engine::core {
namespace {

double thread_uniform() {
  // One generator per thread, so draws need no lock.
  thread_local std::mt19937_64 generator{std::random_device{}()};
  return std::generate_canonical<double, std::numeric_limits<double>::digits>(generator);
}

}  // namespace

RetryBackoff::RetryBackoff() : source_(thread_uniform) {}

RetryBackoff::RetryBackoff(UniformSource source) : source_(std::move(source)) {}

std::chrono::nanoseconds RetryBackoff::next_delay() {
  using Seconds = std::chrono::duration<double>;
  const std::uint32_t n = std::min<std::uint32_t>(attempt_, 30);
  const double base = std::chrono::duration_cast<Seconds>(base_).count();
  const double cap = std::chrono::duration_cast<Seconds>(cap_).count();
  // A base of 0.5 s gives 0.5, 1, 2 and so on; the seventh call computes 32, which the cap cuts to
  // 30.
  const double d = std::min(std::ldexp(base, static_cast<int>(n)), cap);
  const double h = d / 2;
  // A source (or generate_canonical, which may round up) giving 1 or more would reach d.
  double u = source_();
  // The negated test also catches NaN.
  if (!(u >= 0.0)) u = 0.0;
  if (u >= 1.0) u = std::nextafter(1.0, 0.0);
  auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(Seconds(h + u * h));
  const auto whole = std::chrono::duration_cast<std::chrono::nanoseconds>(Seconds(d));
  if (wait >= whole) wait = whole - std::chrono::nanoseconds(1);
  // Stops at the maximum, since wrapping to 0 would bring back short waits.
  if (attempt_ != std::numeric_limits<std::uint32_t>::max()) ++attempt_;
  return wait;
}

}  // namespace nuvex::engine::core
