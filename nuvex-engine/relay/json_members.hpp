#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "nuvex-base/json/value.hpp"

// Reading members of the generic JSON objects the phone sends.
namespace nuvex::engine::relay {

// The member's text; the empty text when it is missing or not a string.
inline std::string_view text_member(const json::Value& object, std::string_view key) {
  const json::Value* member = object.find(key);
  const std::string* text = member != nullptr ? member->as_string() : nullptr;
  return text != nullptr ? std::string_view(*text) : std::string_view();
}

// The member's unsigned integer; none when it is missing or not one.
inline std::optional<std::uint64_t> unsigned_member(const json::Value& object, std::string_view key) {
  const json::Value* member = object.find(key);
  const std::uint64_t* number = member != nullptr ? member->as_u64() : nullptr;
  return number != nullptr ? std::optional<std::uint64_t>(*number) : std::nullopt;
}

}  // namespace nuvex::engine::relay
