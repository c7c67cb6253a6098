#pragma once

#include <string_view>

#include "nuvex-base/json/value.hpp"

namespace nuvex::engine::relay::wire::detail {

// The member's text; the empty text when it is missing or not a string.
inline std::string_view text_member(const json::Value& payload, std::string_view key) {
  const json::Value* member = payload.find(key);
  const std::string* text = member != nullptr ? member->as_string() : nullptr;
  return text != nullptr ? std::string_view(*text) : std::string_view();
}

}  // namespace nuvex::engine::relay::wire::detail
