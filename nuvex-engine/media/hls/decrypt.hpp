#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "nuvex-engine/media/stream_plan.hpp"
#include "nuvex-engine/records/engine_error.hpp"

namespace nuvex::engine::media {

using AesKey = std::array<std::uint8_t, 16>;

// Decrypts one AES-128-CBC segment in place and removes its PKCS#7 padding. Data that is empty,
// not a multiple of 16 bytes or badly padded gives `Hls` "AES-128 decryption failed (wrong key
// or corrupt segment)" and the buffer is released.
std::expected<std::string, records::EngineError> decrypt_hls_segment(const AesKey& key, const Iv& iv, std::string data);

}  // namespace nuvex::engine::media
