/*
 * Makes the random verifier and state of a browser sign-in and derives the challenge from the
 * verifier by hashing it, encoding the digest and rewriting the text for use in a URL.
 */
#include "app/account/proof_key.hpp"

#include <openssl/evp.h>

#include <array>
#include <cstdint>

#include "nuvex-base/platform/random_id.hpp"
#include "nuvex-engine/records/base64.hpp"

namespace nuvex::app::account {

std::string new_code_verifier() { return platform::new_uuid() + platform::new_uuid(); }

std::expected<std::string, std::string> code_challenge(std::string_view verifier) {
  std::array<std::uint8_t, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  if (EVP_Digest(verifier.data(), verifier.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1) {
    return std::unexpected(std::string("SHA-256 digest failed"));
  }
  // The 32 digest bytes encode to 44 characters, the last of them '=' padding; stripping it leaves
  // 43.
  std::string text = engine::records::encode_base64(std::span<const std::uint8_t>(digest.data(), size));
  while (!text.empty() && text.back() == '=') text.pop_back();
  // '+' and '/' have meanings of their own inside a URL, so base64url puts '-' and '_' in their
  // place.
  for (char& c : text) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  return text;
}

std::string new_attempt_state() {
  std::array<std::uint8_t, 16> bytes{};
  platform::fill_random(bytes);
  return platform::hex_of(bytes);
}

}  // namespace nuvex::app::account
