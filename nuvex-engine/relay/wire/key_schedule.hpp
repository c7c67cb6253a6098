#pragma once

#include <string>
#include <string_view>

#include "nuvex-engine/relay/wire/secret_bytes.hpp"

// What a pairing derives from the ECDH secret, the two public keys (91 bytes each) and the two
// nonces (the computer's 32 bytes, the phone's as received, of any length).
namespace nuvex::engine::relay::wire {

// HKDF(shared secret; salt = computer nonce || phone nonce; info = pair-key label || computer key
// || phone key).
SecretBytes derive_pair_key(const SecretBytes& shared_secret, std::string_view computer_public_key,
                            std::string_view phone_public_key, std::string_view computer_nonce,
                            std::string_view phone_nonce);

// Six decimal digits, leading zeros kept: the first four bytes of SHA-256(code label || computer
// key || phone key || computer nonce || phone nonce), big-endian, modulo 1,000,000.
std::string pairing_code(std::string_view computer_public_key, std::string_view phone_public_key,
                         std::string_view computer_nonce, std::string_view phone_nonce);

// 32 lowercase hexadecimal digits: the first 16 bytes of SHA-256(pairing-id label || pair key).
std::string pairing_id(const SecretBytes& pair_key);

// HKDF(pair key; salt = control-key salt label; info = control-key info label).
SecretBytes control_key(std::string_view pair_key);

}  // namespace nuvex::engine::relay::wire
