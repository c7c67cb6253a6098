#pragma once

#include <string>
#include <string_view>

#include "nuvex-base/json/value.hpp"

namespace nuvex::engine::relay::test {

// testing/relay_phone/vectors.json, the known answers the phone's side is tested against too.
const json::Value& wire_vectors();

// The bytes of a hexadecimal text (the vectors' form for keys and nonces).
std::string from_hex(std::string_view hex);
// A member's text of a vectors object.
std::string text_at(const json::Value& object, std::string_view key);

}  // namespace nuvex::engine::relay::test
