#include "nuvex-video/plan/cookie_pairs.hpp"

#include <array>

#include "nuvex-base/text/ascii.hpp"
#include "nuvex-base/text/white_space.hpp"

namespace nuvex::video::plan {
namespace {

constexpr std::array<std::string_view, 8> kCookieAttributes{"path",    "domain",  "secure",   "expires",
                                                            "max-age", "version", "httponly", "samesite"};

}  // namespace

std::optional<std::string> cookie_pair(std::string_view piece) {
  piece = text::trim(piece);
  const std::size_t eq = piece.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  const std::string_view name = text::trim(piece.substr(0, eq));
  const std::string lower = text::ascii_lower(name);
  for (std::string_view attribute : kCookieAttributes) {
    if (lower == attribute) return std::nullopt;
  }
  std::string pair(name);
  pair += '=';
  pair += text::trim(piece.substr(eq + 1));
  return pair;
}

std::optional<std::string> format_cookie_header(std::string_view text) {
  std::string header;
  for (const std::string& pair : cookie_pairs(text)) {
    if (!header.empty()) header += "; ";
    header += pair;
  }
  if (header.empty()) return std::nullopt;
  return header;
}

}  // namespace nuvex::video::plan
