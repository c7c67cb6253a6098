#include "nuvex-engine/media/dash/iso_duration.hpp"

#include <limits>

#include "nuvex-base/text/decimal.hpp"

namespace nuvex::engine::media {
namespace {

bool add_scaled(std::uint64_t& total, std::uint64_t value, std::uint64_t scale) {
  constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  if (value > max / scale) return false;
  if (value * scale > max - total) return false;
  total += value * scale;
  return true;
}

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::optional<MpdDuration> parse_iso_duration(std::string_view text) {
  if (!text.starts_with('P')) return std::nullopt;
  text.remove_prefix(1);
  MpdDuration result;
  bool in_time = false;
  bool any = false;
  // Designators in the order they may appear: D before T; H, M, S after it.
  int last_rank = -1;
  while (!text.empty()) {
    if (text.front() == 'T') {
      if (in_time) return std::nullopt;
      in_time = true;
      text.remove_prefix(1);
      if (text.empty()) return std::nullopt;  // "P1DT" has nothing after the T
      continue;
    }
    const std::size_t end = text.find_first_not_of("0123456789.");
    if (end == 0 || end == std::string_view::npos) return std::nullopt;
    const std::string_view number = text.substr(0, end);
    const char designator = text[end];
    text.remove_prefix(end + 1);
    int rank = 0;
    std::uint64_t scale = 0;
    if (!in_time && designator == 'D') {
      rank = 0, scale = 86400;
    } else if (in_time && designator == 'H') {
      rank = 1, scale = 3600;
    } else if (in_time && designator == 'M') {
      rank = 2, scale = 60;
    } else if (in_time && designator == 'S') {
      rank = 3, scale = 1;
    } else {
      return std::nullopt;
    }
    if (rank <= last_rank) return std::nullopt;
    last_rank = rank;
    const std::size_t point = number.find('.');
    if (point != std::string_view::npos && designator != 'S') return std::nullopt;
    const std::string_view whole = number.substr(0, point);
    const auto value = text::parse_decimal(whole);
    if (!all_digits(whole) || !value || !add_scaled(result.seconds, *value, scale)) return std::nullopt;
    if (point != std::string_view::npos) {
      const std::string_view fraction = number.substr(point + 1);
      if (!all_digits(fraction)) return std::nullopt;
      std::uint32_t nanos = 0;
      for (std::size_t i = 0; i < 9; ++i) nanos = nanos * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
      result.nanos = nanos;
    }
    any = true;
  }
  if (!any) return std::nullopt;
  return result;
}

}  // namespace nuvex::engine::media
