#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "nuvex-engine/relay/wire/secret_bytes.hpp"

struct evp_pkey_st;

// ECDH on P-256 with public keys in their DER SubjectPublicKeyInfo form: an uncompressed point
// behind a fixed 26-byte header, 91 bytes in all.
namespace nuvex::engine::relay::wire {

inline constexpr std::size_t kPublicKeySize = 91;
// 30 59 30 13 06 07 2a 86 48 ce 3d 02 01 06 08 2a 86 48 ce 3d 03 01 07 03 42 00
std::string_view public_key_header();

inline constexpr std::string_view kUnexpectedPhoneKey = "unexpected phone key format";
inline constexpr std::string_view kKeyAgreementFailed = "key agreement failed";

// A P-256 private key made for one pairing.
class EphemeralKey {
 public:
  // A new key from the system's random source; "keygen" when that fails.
  static std::expected<EphemeralKey, std::string> generate();
  // The key of a known 32-byte private scalar (fixed keys of known answers); "keygen" when it is
  // not a valid scalar.
  static std::expected<EphemeralKey, std::string> from_scalar(std::string_view scalar);

  // The 91-byte public key; "pubkey" when the export fails or does not have the fixed header.
  std::expected<std::string, std::string> public_key() const;

  evp_pkey_st* handle() const { return key_.get(); }

 private:
  struct Free {
    void operator()(evp_pkey_st* key) const;
  };
  explicit EphemeralKey(evp_pkey_st* key) : key_(key) {}
  std::unique_ptr<evp_pkey_st, Free> key_;
};

// The 32-byte shared secret (the X coordinate of the shared point) of `key` and the phone's public
// key: "unexpected phone key format" unless the key is 91 bytes behind the fixed header, "key
// agreement failed" when its point is not valid or the agreement fails.
std::expected<SecretBytes, std::string> agree_phone_key(const EphemeralKey& key, std::string_view phone_public_key);

}  // namespace nuvex::engine::relay::wire
