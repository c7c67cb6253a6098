/*
 * Turns a control message into authenticated Base64 text and back. Sealing draws a random nonce
 * and packs nonce, ciphertext and tag into one string; opening cuts that string at the same
 * offsets and releases plaintext only after the tag verifies. Both ends must build identical
 * associated data, which is authenticated but not carried in the text. Failure is fatal when
 * sealing, but an empty result when opening.
 */
#include "nuvex-engine/relay/wire/sealed_message.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>
#include <memory>

#include "nuvex-engine/relay/wire/canonical_base64.hpp"
#include "nuvex-engine/relay/wire/detail/fatal.hpp"

namespace nuvex::engine::relay::wire {
namespace {

struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

const unsigned char* bytes_of(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }
unsigned char* bytes_of(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }

// EVP takes lengths as int, so a larger size would be altered by the casts below.
bool fits_int(std::size_t n) { return n <= static_cast<std::size_t>(INT_MAX); }

}  // namespace

// The sender's id comes first: computer "a" and phone "b" give "a|b|coord" here and "b|a|status"
// for the phone's messages, so text sealed for one direction does not open as the other.
std::string coord_associated_data(std::string_view own_id, std::string_view phone_id) {
  return std::string(own_id) + "|" + std::string(phone_id) + "|coord";
}

std::string status_associated_data(std::string_view phone_id, std::string_view own_id) {
  return std::string(phone_id) + "|" + std::string(own_id) + "|status";
}

std::string seal_message(std::string_view key, std::string_view associated_data, std::string_view plaintext) {
  if (key.size() != 32) detail::fatal("32-byte key");
  unsigned char nonce[kNonceSize];
  if (RAND_bytes(nonce, sizeof nonce) != 1) detail::fatal("system RNG");
  return seal_with_nonce(key, std::string_view(reinterpret_cast<const char*>(nonce), sizeof nonce), associated_data,
                         plaintext);
}

// Repeats the key check because it can be called directly. A nonce must not recur under the same
// key, or GCM loses both secrecy and authenticity.
std::string seal_with_nonce(std::string_view key, std::string_view nonce, std::string_view associated_data,
                            std::string_view plaintext) {
  if (key.size() != 32) detail::fatal("32-byte key");
  if (nonce.size() != kNonceSize || !fits_int(plaintext.size()) || !fits_int(associated_data.size())) detail::fatal("seal");
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  std::string sealed(nonce);
  // Five plaintext bytes need 12 + 5 + 16 = 33 bytes before Base64.
  sealed.resize(kNonceSize + plaintext.size() + kTagSize);
  int written = 0;
  int last = 0;
  // The order matters: nonce length before the nonce, associated data (null output) before
  // plaintext, and the tag only after the final step. The second update overwrites the associated
  // data's count in `written`, so the sum covers ciphertext alone.
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) != 1 ||
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes_of(key), bytes_of(nonce)) != 1 ||
      EVP_EncryptUpdate(ctx.get(), nullptr, &written, bytes_of(associated_data), static_cast<int>(associated_data.size())) != 1 ||
      EVP_EncryptUpdate(ctx.get(), bytes_of(sealed) + kNonceSize, &written, bytes_of(plaintext),
                        static_cast<int>(plaintext.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), bytes_of(sealed) + kNonceSize + written, &last) != 1 ||
      static_cast<std::size_t>(written + last) != plaintext.size() ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize),
                          bytes_of(sealed) + kNonceSize + plaintext.size()) != 1) {
    cleanse(sealed);
    detail::fatal("seal");
  }
  std::string text = to_base64(sealed);
  return text;
}

std::optional<SecretBytes> open_sealed(std::string_view key, std::string_view associated_data, std::string_view sealed) {
  auto decoded = from_canonical_base64(sealed);
  // The minimum of 28 bytes keeps the subtraction below from wrapping; exactly 28 is a valid empty
  // message.
  if (!decoded || decoded->size() < kNonceSize + kTagSize || key.size() != 32 || !fits_int(decoded->size()) ||
      !fits_int(associated_data.size())) {
    return std::nullopt;
  }
  const std::string_view all(*decoded);
  const std::string_view nonce = all.substr(0, kNonceSize);
  const std::string_view ciphertext = all.substr(kNonceSize, all.size() - kNonceSize - kTagSize);
  std::string tag(all.substr(all.size() - kTagSize));
  std::string plain(ciphertext.size(), '\0');
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  int written = 0;
  int last = 0;
  // Decryption fills `plain` before anything is verified. Only the final call checks the tag,
  // which must be set by then, so a failure wipes those bytes instead of returning them.
  const bool opened =
      ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) == 1 &&
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes_of(key), bytes_of(nonce)) == 1 &&
      EVP_DecryptUpdate(ctx.get(), nullptr, &written, bytes_of(associated_data), static_cast<int>(associated_data.size())) == 1 &&
      EVP_DecryptUpdate(ctx.get(), bytes_of(plain), &written, bytes_of(ciphertext), static_cast<int>(ciphertext.size())) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag.data()) == 1 &&
      EVP_DecryptFinal_ex(ctx.get(), bytes_of(plain) + written, &last) == 1;
  if (!opened) {
    cleanse(plain);
    return std::nullopt;
  }
  return SecretBytes(std::move(plain));
}

}  // namespace nuvex::engine::relay::wire
