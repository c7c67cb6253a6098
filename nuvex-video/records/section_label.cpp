/*
 * Formats section bounds in two ways: rounded h/m/s labels for people, and plain decimal seconds
 * for a tool's argument.
 */
#include "nuvex-video/records/section_label.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

namespace nuvex::video::records {
namespace {

std::uint64_t whole_seconds(double seconds) {
  if (!(seconds > 0)) return 0;  // negative, zero and NaN
  const double r = std::round(seconds);
  // This is 2^64 as a double. Converting it or anything larger, infinity included, to a 64-bit
  // integer would be undefined behaviour.
  if (r >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(r);
}

}  // namespace

std::string duration_label(double seconds) {
  // Rounding comes before the split, so 59.6 becomes 60 and reads "1m00s", not "60s".
  const std::uint64_t s = whole_seconds(seconds);
  const std::uint64_t h = s / 3600, m = (s / 60) % 60, r = s % 60;
  if (s >= 3600) return fmt::format("{}h{:02}m{:02}s", h, m, r);
  if (m != 0) return fmt::format("{}m{:02}s", m, r);
  return fmt::format("{}s", r);
}

std::string section_label(const Section& section) {
  return " (" + duration_label(section.start) + "\u2013" + duration_label(section.end) + ")";
}

std::string section_seconds_text(double seconds) {
  if (!(seconds > 0) || !std::isfinite(seconds)) seconds = 0;
  // The three decimals guarantee a dot where the stripping of zeros stops: "100.000" becomes
  // "100.", then "100".
  std::string s = fmt::format("{:.3f}", seconds);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

}  // namespace nuvex::video::records
