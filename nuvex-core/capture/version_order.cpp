/*
 * Orders two version texts by reducing each to three numbers and comparing the arrays
 * lexicographically, so the first place that differs decides.
 */
#include "nuvex-core/capture/version_order.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "nuvex-base/text/decimal.hpp"
#include "nuvex-base/text/white_space.hpp"

namespace nuvex::core::capture {

namespace {

std::array<std::uint64_t, 3> version_triple(std::string_view text) {
  text = text::trim(text);
  while (text.starts_with('v')) text.remove_prefix(1);
  std::array<std::uint64_t, 3> triple{0, 0, 0};
  for (std::size_t place = 0; place < triple.size(); ++place) {
    const std::size_t end = std::min(text.find_first_of(".-+"), text.size());
    triple[place] = text::parse_decimal(text.substr(0, end)).value_or(0);
    if (end == text.size()) break;
    // Drops the piece together with its separator: "1.2-3" leaves "2-3" and then "3", while a
    // fourth piece is never looked at.
    text.remove_prefix(end + 1);
  }
  return triple;
}

}  // namespace

bool is_older_version(std::string_view a, std::string_view b) { return version_triple(a) < version_triple(b); }

}  // namespace nuvex::core::capture
