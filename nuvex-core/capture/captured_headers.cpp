/*
 * Decides which header pairs are fit to pass on and reads such pairs from JSON. Reading and
 * filtering share the well-formedness test, but only filtering also drops the names the download
 * sets itself. A list that came from JSON can therefore still hold "Cookie" until it goes through
 * the filter.
 */
#include "nuvex-core/capture/captured_headers.hpp"

#include <algorithm>
#include <array>

#include "nuvex-base/text/http_token.hpp"

namespace nuvex::core::capture {
namespace {

// Entries must be in lower case, because the comparison folds only the captured name.
constexpr std::array<std::string_view, 9> own_headers = {
    "host", "range", "cookie", "referer", "if-range", "connection", "user-agent", "content-length", "accept-encoding",
};

bool equals_ascii_lower(std::string_view name, std::string_view lower) {
  return name.size() == lower.size() && std::equal(name.begin(), name.end(), lower.begin(), [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
         });
}

}  // namespace

bool keeps_captured_header(std::string_view name) {
  return std::none_of(own_headers.begin(), own_headers.end(), [&](std::string_view own) { return equals_ascii_lower(name, own); });
}

bool holds_line_break_or_nul(std::string_view text) {
  // The length 3 is given because a view built from the literal alone would end before the NUL and
  // never search for it.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool is_well_formed_header(std::string_view name, std::string_view value) {
  return text::is_http_token(name) && !holds_line_break_or_nul(value);
}

HeaderPairs filter_captured_headers(const HeaderPairs& headers) {
  HeaderPairs kept;
  for (const auto& h : headers) {
    if (is_well_formed_header(h.first, h.second) && keeps_captured_header(h.first)) kept.push_back(h);
  }
  return kept;
}

HeaderPairs header_pairs_from_json(const json::Value& headers) {
  HeaderPairs pairs;
  if (const json::Array* list = headers.as_array()) {
    for (const json::Value& e : *list) {
      const json::Value* name = e.find("name");
      const json::Value* value = e.find("value");
      // Name and value are both checked as strings before they are dereferenced; an element
      // failing any test is skipped and the loop goes on.
      if (name && value && name->as_string() && value->as_string() &&
          is_well_formed_header(*name->as_string(), *value->as_string())) {
        pairs.emplace_back(*name->as_string(), *value->as_string());
      }
    }
  } else if (const json::Object* members = headers.as_object()) {
    for (const auto& [key, value] : *members) {
      const std::string* s = value.as_string();
      if (s && is_well_formed_header(key, *s)) pairs.emplace_back(key, *s);
    }
  }
  return pairs;
}

}  // namespace nuvex::core::capture
