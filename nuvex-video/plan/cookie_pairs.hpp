#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "nuvex-base/text/split_walk.hpp"

namespace nuvex::video::plan {

// One piece of a cookie text as a pair: trimmed of white space; none when it has no "=" or is
// named (trimmed, any case) path, domain, secure, expires, max-age, version, httponly or
// samesite; else the trimmed name, "=", the trimmed value.
std::optional<std::string> cookie_pair(std::string_view piece);

// The pairs of a cookie text as the video tool reports one for a format, walked lazily in order:
// the text is cut at every ";" and each piece goes through cookie_pair.
using CookiePairs = text::SplitWalk<std::string, cookie_pair, ';'>;

inline CookiePairs cookie_pairs(std::string_view text) { return CookiePairs(text); }

// The Cookie header value of a format's cookie text: its pairs joined with "; "; none when no
// pair is left (a text of attributes only).
std::optional<std::string> format_cookie_header(std::string_view text);

}  // namespace nuvex::video::plan
