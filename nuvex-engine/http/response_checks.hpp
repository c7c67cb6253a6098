#pragma once

#include <cstdint>
#include <optional>

#include "nuvex-engine/http/headers/header_map.hpp"

// Questions asked of every server answer.
namespace nuvex::engine::http {

// Files below this size answered as HTML count as web pages.
inline constexpr std::uint64_t kWebPageLimit = 2 * 1024 * 1024;

// The answer is an HTML page ("text/html..." or "application/xhtml...") where a file was
// expected: true when `total` is unknown or below 2 MiB.
bool looks_like_web_page(const HeaderMap& headers, std::optional<std::uint64_t> total);

// The site answered with a bot challenge (`cf-mitigated: challenge`), on any status.
bool is_browser_check(const HeaderMap& headers);

// The `content-type` without parameters, trimmed; none when absent, not text or empty.
std::optional<std::string> media_type(const HeaderMap& headers);

// `accept-ranges` names "bytes" (any letter case, anywhere in the value).
bool accepts_byte_ranges(const HeaderMap& headers);

}  // namespace nuvex::engine::http
