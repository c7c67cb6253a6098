#pragma once

#include <optional>
#include <string>
#include <string_view>

// Byte strings of the relay's messages: standard Base64 (RFC 4648, "+" and "/") with "=" padding.
namespace nuvex::engine::relay::wire {

std::string to_base64(std::string_view bytes);

// The bytes of a text in canonical form only: the standard alphabet, whole groups of four with
// exactly the padding the length needs, no bits set past the last byte, nothing else (no white
// space, no line breaks, nothing after the padding). The empty text is no bytes.
std::optional<std::string> from_canonical_base64(std::string_view text);

}  // namespace nuvex::engine::relay::wire
