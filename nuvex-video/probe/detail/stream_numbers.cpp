/*
 * Converts optional floating-point numbers into checked counts, rates and integers, limiting them
 * before each cast because casting an out-of-range double is undefined.
 */
#include "nuvex-video/probe/detail/stream_numbers.hpp"

#include <cmath>
#include <limits>

namespace nuvex::video::probe::detail {

std::optional<std::uint32_t> whole_count(std::optional<double> v) {
  // The sign is tested before rounding, so -0.4 is dropped although it would round to 0.
  if (!v || !std::isfinite(*v) || *v < 0) return std::nullopt;
  const double r = std::round(*v);
  if (r >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(r);
}

std::optional<double> positive_rate(std::optional<double> v) {
  // Written as a negation so that NaN is dropped too.
  if (!v || !(*v > 0)) return std::nullopt;
  return v;
}

std::optional<std::uint64_t> byte_count(std::optional<double> v) {
  if (!v || !std::isfinite(*v) || !(*v > 0)) return std::nullopt;
  const double r = std::round(*v);
  // The limit is 2^64, as a double cannot hold 2^64 - 1 exactly.
  if (r >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(r);
}

std::optional<std::int32_t> truncated_int32(std::optional<double> v) {
  if (!v) return std::nullopt;
  // NaN fails both comparisons below and would reach the cast.
  if (std::isnan(*v)) return 0;
  const double t = std::trunc(*v);
  if (t <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  if (t >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(t);
}

}  // namespace nuvex::video::probe::detail
