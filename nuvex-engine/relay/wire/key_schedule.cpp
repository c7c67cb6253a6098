/*
 * Derives a pairing's keys, its comparison code and its id from the agreed secret, the public keys
 * and the nonces. The order of the parts, computer before phone, is fixed: a side that swapped two
 * of them would arrive at different values.
 */
#include "nuvex-engine/relay/wire/key_schedule.hpp"

#include <cstdint>
#include <cstdio>
#include <span>

#include "nuvex-engine/relay/wire/digests.hpp"
#include "nuvex-engine/storage/checksum.hpp"
#include "nuvex-engine/relay/wire/labels.hpp"

namespace nuvex::engine::relay::wire {

SecretBytes derive_pair_key(const SecretBytes& shared_secret, std::string_view computer_public_key,
                            std::string_view phone_public_key, std::string_view computer_nonce,
                            std::string_view phone_nonce) {
  SecretBytes salt(std::string(computer_nonce) + std::string(phone_nonce));
  SecretBytes info(std::string(kPairKeyLabel) + std::string(computer_public_key) + std::string(phone_public_key));
  return hkdf_sha256_32(shared_secret.view(), salt.view(), info.view());
}

std::string pairing_code(std::string_view computer_public_key, std::string_view phone_public_key,
                         std::string_view computer_nonce, std::string_view phone_nonce) {
  const std::string digest = sha256_parts({kCodeLabel, computer_public_key, phone_public_key, computer_nonce, phone_nonce});
  std::uint32_t number = 0;
  // The cast keeps a byte of 0x80 or more from being sign-extended over the bits already gathered.
  // Bytes 00 0f 42 41 give 1000001, which modulo 1,000,000 is 1 and prints as "000001".
  for (int i = 0; i < 4; ++i) number = (number << 8) | static_cast<unsigned char>(digest[static_cast<std::size_t>(i)]);
  char text[8];
  std::snprintf(text, sizeof text, "%06u", static_cast<unsigned>(number % 1'000'000u));
  return text;
}

std::string pairing_id(const SecretBytes& pair_key) {
  const std::string digest = sha256_parts({kPairingIdLabel, pair_key.view()});
  return storage::hex_lower(std::as_bytes(std::span<const char>(digest.data(), 16)));
}

// Depends on the pair key alone, so a phone restored from its stored key gets the same control key
// again.
SecretBytes control_key(std::string_view pair_key) { return hkdf_sha256_32(pair_key, kControlSaltLabel, kControlInfoLabel); }

}  // namespace nuvex::engine::relay::wire
