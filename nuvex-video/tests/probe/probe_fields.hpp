#pragma once

#include <string>
#include <string_view>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/text_writer.hpp"
#include "nuvex-base/json/value.hpp"
#include "nuvex-base/text/decimal.hpp"

namespace nuvex::video::probe::testing {

// The compact text of the value at a dotted path ("formats.0.kind": keys and array positions),
// or "<missing>".
inline std::string field_text(const json::Value& root, std::string_view path) {
  const json::Value* v = &root;
  while (!path.empty()) {
    const auto dot = path.find('.');
    const std::string_view step = path.substr(0, dot);
    path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
    if (const json::Array* a = v->as_array()) {
      const auto i = text::parse_decimal(step);
      if (!i || *i >= a->size()) return "<missing>";
      v = &(*a)[*i];
    } else {
      v = v->find(step);
      if (v == nullptr) return "<missing>";
    }
  }
  return json::to_text(*v);
}

// A JSON text with its keys in the byte order that field_text gives; the text itself when it
// does not parse.
inline std::string same_order(std::string_view text) {
  auto v = json::parse(text);
  return v ? json::to_text(*v) : std::string(text);
}

}  // namespace nuvex::video::probe::testing
