#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "nuvex-engine/relay/wire/secret_bytes.hpp"

// The sealed envelope of control messages: Base64 of nonce (12 bytes) || ciphertext || tag (16
// bytes), AES-256-GCM under a 32-byte key with a text of the two device ids as associated data.
namespace nuvex::engine::relay::wire {

inline constexpr std::size_t kNonceSize = 12;
inline constexpr std::size_t kTagSize = 16;

// Associated data of the computer's coordination messages and of the phone's status messages.
std::string coord_associated_data(std::string_view own_id, std::string_view phone_id);
std::string status_associated_data(std::string_view phone_id, std::string_view own_id);

// Seals under a fresh nonce from the system's random source. A key of another length ("32-byte
// key"), a failing random source ("system RNG") or cipher ("seal") is fatal.
std::string seal_message(std::string_view key, std::string_view associated_data, std::string_view plaintext);
// The same with a given 12-byte nonce (known answers).
std::string seal_with_nonce(std::string_view key, std::string_view nonce, std::string_view associated_data,
                            std::string_view plaintext);

// The plaintext; none when the text is not canonical Base64, is shorter than nonce and tag, the key
// is not 32 bytes or the authentication fails.
std::optional<SecretBytes> open_sealed(std::string_view key, std::string_view associated_data, std::string_view sealed);

}  // namespace nuvex::engine::relay::wire
