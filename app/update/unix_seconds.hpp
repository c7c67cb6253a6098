#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Whole seconds since 1970 as the update records write them: decimal text.
namespace nuvex::app::update {

// The time as decimal text of whole seconds since 1970-01-01 00:00 UTC, the fraction dropped;
// "0" for a time before 1970.
std::string unix_seconds_text(std::chrono::system_clock::time_point when);
inline std::string unix_seconds_text() { return unix_seconds_text(std::chrono::system_clock::now()); }

// The text read as an unsigned decimal number: digits only, one leading "+" allowed, within 64
// bits; none otherwise.
std::optional<std::uint64_t> read_unix_seconds(std::string_view text);

}  // namespace nuvex::app::update
