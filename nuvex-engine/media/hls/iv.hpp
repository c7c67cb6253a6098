#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "nuvex-engine/media/stream_plan.hpp"
#include "nuvex-engine/records/engine_error.hpp"

namespace nuvex::engine::media {

// The IV attribute of an EXT-X-KEY: "0x" or "0X" and 1 to 32 hexadecimal digits (one leading
// "+" allowed), read as a 128-bit number, most significant byte first. No text gives none;
// anything else is `Hls` "bad IV " with the text as written.
std::expected<std::optional<Iv>, records::EngineError> parse_hls_iv(std::optional<std::string_view> text);

// The IV of a segment under a key without IV: its sequence number as a 128-bit big-endian number.
Iv sequence_iv(std::uint64_t sequence);

}  // namespace nuvex::engine::media
