#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "nuvex-engine/relay/wire/secret_bytes.hpp"

// SHA-256, HMAC-SHA256 and HKDF-SHA256 over byte strings given in parts, concatenated in the
// order given with nothing between them.
namespace nuvex::engine::relay::wire {

// The 32-byte SHA-256 of the parts.
std::string sha256_parts(std::initializer_list<std::string_view> parts);

// The 32-byte HMAC-SHA256 of the parts under `key` (OpenSSL's EVP_MAC).
SecretBytes hmac_sha256_parts(std::string_view key, std::initializer_list<std::string_view> parts);

// HKDF-SHA256 (RFC 5869) cut to 32 bytes: PRK = HMAC(salt, input), output = HMAC(PRK, info || 0x01).
SecretBytes hkdf_sha256_32(std::string_view input, std::string_view salt, std::string_view info);

}  // namespace nuvex::engine::relay::wire
