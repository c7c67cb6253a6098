/*
 * Reads times and dates by moving one position through the text: read_number and read_char advance
 * it past what they accept, and their callers check the ranges and that the position reached the
 * end. A failure at any step gives none, with no partial result.
 */
#include "nuvex-core/manager/schedule/schedule_reading.hpp"

#include <cstddef>

#include "nuvex-base/text/white_space.hpp"

namespace nuvex::core::manager::schedule {
namespace {

// Reads min_digits..max_digits decimal digits at `pos`; moves `pos` past them.
std::optional<int> read_number(std::string_view text, std::size_t& pos, std::size_t min_digits, std::size_t max_digits) {
  // Callers ask for four digits at most, so value cannot overflow.
  int value = 0;
  std::size_t count = 0;
  while (pos < text.size() && count < max_digits && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos] - '0');
    ++pos;
    ++count;
  }
  // Digits past max_digits stay unread for the next step to reject: in "123:00" the hour is read
  // as 12, then read_char meets '3' instead of ':'.
  if (count < min_digits) return std::nullopt;
  return value;
}

bool read_char(std::string_view text, std::size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

// "%H:%M" when `with_seconds` is false, else "%H:%M:%S", over the whole text.
std::optional<std::chrono::seconds> read_clock(std::string_view text, bool with_seconds) {
  std::size_t pos = 0;
  const auto hour = read_number(text, pos, 1, 2);
  if (!hour || *hour > 23 || !read_char(text, pos, ':')) return std::nullopt;
  const auto minute = read_number(text, pos, 1, 2);
  if (!minute || *minute > 59) return std::nullopt;
  int second = 0;
  if (with_seconds) {
    if (!read_char(text, pos, ':')) return std::nullopt;
    const auto s = read_number(text, pos, 1, 2);
    if (!s || *s > 59) return std::nullopt;
    second = *s;
  }
  // Refuses leftovers. "12:30:15" read without seconds stops at position 5 of 8 and fails here.
  if (pos != text.size()) return std::nullopt;
  return std::chrono::hours(*hour) + std::chrono::minutes(*minute) + std::chrono::seconds(second);
}

}  // namespace

std::optional<std::chrono::seconds> read_time_of_day(std::string_view text) {
  const auto trimmed = text::trim(text);
  // The two forms cannot both match, because each must use up the whole text; the longer one is
  // tried once the shorter has failed.
  if (auto time = read_clock(trimmed, false)) return time;
  return read_clock(trimmed, true);
}

std::optional<std::chrono::year_month_day> read_date(std::string_view text) {
  const auto trimmed = text::trim(text);
  std::size_t pos = 0;
  const auto year = read_number(trimmed, pos, 4, 4);
  if (!year || !read_char(trimmed, pos, '-')) return std::nullopt;
  const auto month = read_number(trimmed, pos, 1, 2);
  if (!month || !read_char(trimmed, pos, '-')) return std::nullopt;
  const auto day = read_number(trimmed, pos, 1, 2);
  if (!day || pos != trimmed.size()) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                                         std::chrono::day(static_cast<unsigned>(*day))};
  // The digit counts alone would let through month 13 or a day the month lacks: 2026-02-30 gives
  // none, while 2028-02-29 passes.
  if (!date.ok()) return std::nullopt;
  return date;
}

}  // namespace nuvex::core::manager::schedule
