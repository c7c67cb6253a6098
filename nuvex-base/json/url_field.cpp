#include "nuvex-base/json/url_field.hpp"

namespace nuvex::json {

// Stand-in until the URL parser is wired in: accepts a text that starts with a scheme (a letter,
// then letters, digits, '+', '-' or '.') and a colon, and keeps it unchanged.
std::expected<std::string, std::string> parse_url_field(std::string_view text) {
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  std::size_t colon = text.find(':');
  bool scheme = colon != std::string_view::npos && colon > 0 && alpha(text[0]);
  for (std::size_t i = 1; scheme && i < colon; ++i) {
    char c = text[i];
    scheme = alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
  }
  if (!scheme) return std::unexpected(std::string("relative URL without a base"));
  return std::string(text);
}

}  // namespace nuvex::json
