#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "nuvex-engine/http/headers/header_map.hpp"

// Readers of response header values.
namespace nuvex::engine::http {

// The first value of the header, trimmed; none when absent, empty after trimming, or when a byte
// lies outside 0x20..0x7E and is not a tab.
std::optional<std::string> header_value_text(const HeaderMap& headers, std::string_view name);

// The first value read as UTF-8 (invalid sequences become U+FFFD), trimmed; none when absent or
// empty after trimming.
std::optional<std::string> header_value_lossy(const HeaderMap& headers, std::string_view name);

// The first Retry-After value as whole seconds ("120", "+5"); none for a date, a sign alone, any
// other character or an overflow.
std::optional<std::chrono::seconds> retry_after(const HeaderMap& headers);

// Every byte is a horizontal tab or lies in 0x20..0x7E.
bool is_visible_ascii(std::string_view value);

// The tag when it is strong (present, not empty, beginning with a double quote); else none.
std::optional<std::string> strong_etag(const std::optional<std::string>& etag);

}  // namespace nuvex::engine::http
