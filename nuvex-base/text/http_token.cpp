/*
 * Checks and trims pieces of HTTP header text byte by byte, without copying.
 */
#include "nuvex-base/text/http_token.hpp"

namespace nuvex::text {

bool is_http_token(std::string_view text) {
  if (text.empty()) return false;
  static constexpr std::string_view kSpecials = "!#$%&'*+-.^_`|~";
  for (const char ch : text) {
    const bool ok = (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                    kSpecials.find(ch) != std::string_view::npos;
    if (!ok) return false;
  }
  return true;
}

std::string_view trim_http_blanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  // A non-blank exists here, so the second search can't fail: " a b " gives first 1, last 3 and a
  // length of 3.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace nuvex::text
