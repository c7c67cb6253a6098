#pragma once

#include <chrono>
#include <optional>
#include <string_view>

// The strict reading of a schedule's texts. White space around a text is trimmed; the rest must
// be consumed whole. An unreadable text counts as absent.
namespace nuvex::core::manager::schedule {

// "%H:%M" or "%H:%M:%S": hour 0-23, minute and second 0-59, each one or two digits.
std::optional<std::chrono::seconds> read_time_of_day(std::string_view text);

// "%Y-%m-%d": a four-digit year, a month and day of one or two digits, a real calendar date.
std::optional<std::chrono::year_month_day> read_date(std::string_view text);

}  // namespace nuvex::core::manager::schedule
