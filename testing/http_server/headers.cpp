/*
 * Looks header fields up by name without regard to case, scanning the list in sending order.
 */
#include "testing/http_server/headers.hpp"

#include <algorithm>
#include <cctype>

namespace nuvex::testing::http_server {

bool iequals(std::string_view a, std::string_view b) {
  // The size check comes first because std::equal reads as many characters of `b` as `a` has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The cast keeps bytes above 127 from reaching std::tolower as negative values, which
           // is undefined behaviour.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::optional<std::string> find_header(const Headers& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (iequals(key, name)) return value;
  }
  return std::nullopt;
}

std::vector<std::string> find_headers(const Headers& headers, std::string_view name) {
  std::vector<std::string> values;
  for (const auto& [key, value] : headers) {
    if (iequals(key, name)) values.push_back(value);
  }
  return values;
}

}  // namespace nuvex::testing::http_server
