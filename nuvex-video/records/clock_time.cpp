/*
 * Splits a clock text at its colons into at most three parts, checks each part's form, then folds
 * them from left to right into seconds. One bad part refuses the whole text.
 */
#include "nuvex-video/records/clock_time.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "nuvex-base/text/white_space.hpp"

namespace nuvex::video::records {
namespace {

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The value of one part, or nothing when it breaks the grammar.
std::optional<double> part_value(std::string_view part, bool last) {
  const std::size_t dot = part.find('.');
  if (dot != std::string_view::npos) {
    // Digits are needed on both sides of the dot, so ".5" and "5." are refused.
    if (!last || !all_digits(part.substr(0, dot)) || !all_digits(part.substr(dot + 1))) return std::nullopt;
  } else if (!all_digits(part)) {
    return std::nullopt;
  }
  double v = 0;
  auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), v, std::chars_format::fixed);
  // A part too large for a double becomes infinity, which passes as the first part but fails the
  // below-60 test later.
  if (ec == std::errc::result_out_of_range) return std::numeric_limits<double>::infinity();
  if (ec != std::errc{} || end != part.data() + part.size()) return std::nullopt;
  return v;
}

}  // namespace

std::optional<double> parse_clock_time(std::string_view text) {
  text = text::trim(text);
  if (text.empty()) return std::nullopt;
  std::string_view parts[3];
  std::size_t count = 0;
  for (std::size_t from = 0;;) {
    const std::size_t colon = text.find(':', from);
    // Stops a fourth part before it is written past the array.
    if (count == 3) return std::nullopt;
    parts[count++] = text.substr(from, colon == std::string_view::npos ? std::string_view::npos : colon - from);
    if (colon == std::string_view::npos) break;
    from = colon + 1;
  }
  double total = 0;
  for (std::size_t i = 0; i < count; ++i) {
    auto v = part_value(parts[i], i + 1 == count);
    if (!v) return std::nullopt;
    if (i > 0 && !(*v < 60)) return std::nullopt;
    // "1:02:03.5" goes 1, 62, 3723.5.
    total = total * 60 + *v;
  }
  return total;
}

}  // namespace nuvex::video::records
