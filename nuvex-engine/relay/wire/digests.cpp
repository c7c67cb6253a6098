/*
 * Computes SHA-256, HMAC-SHA256 and HKDF-SHA256 with OpenSSL, HKDF being two calls of the HMAC
 * function. Parts are fed in one after another, so {"ab", "c"} and {"a", "bc"} give the same
 * result. A library failure goes to `detail::fatal`, which does not return, so callers get all 32
 * bytes or an exception.
 */
#include "nuvex-engine/relay/wire/digests.hpp"

#include <openssl/core_names.h>
#include <openssl/evp.h>

#include <memory>

#include "nuvex-engine/relay/wire/detail/fatal.hpp"

namespace nuvex::engine::relay::wire {
namespace {

// The deleters free the OpenSSL objects on every way out, including the throw from
// `detail::fatal`.
struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct MacFree {
  void operator()(EVP_MAC* mac) const { EVP_MAC_free(mac); }
};
struct MacCtxFree {
  void operator()(EVP_MAC_CTX* ctx) const { EVP_MAC_CTX_free(ctx); }
};

}  // namespace

std::string sha256_parts(std::initializer_list<std::string_view> parts) {
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) detail::fatal("sha256");
  for (std::string_view part : parts) {
    if (EVP_DigestUpdate(ctx.get(), part.data(), part.size()) != 1) detail::fatal("sha256");
  }
  std::string out(32, '\0');
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length) != 1 || length != 32) {
    detail::fatal("sha256");
  }
  return out;
}

SecretBytes hmac_sha256_parts(std::string_view key, std::initializer_list<std::string_view> parts) {
  std::unique_ptr<EVP_MAC, MacFree> mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
  if (!mac) detail::fatal("hmac");
  std::unique_ptr<EVP_MAC_CTX, MacCtxFree> ctx(EVP_MAC_CTX_new(mac.get()));
  if (!ctx) detail::fatal("hmac");
  // A writable array because the OSSL_PARAM constructor takes a non-const pointer; the length 0
  // passed with it makes OpenSSL measure the text itself.
  char digest[] = "SHA256";
  const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_construct_end()};
  // A key of no bytes is a valid HMAC key; OpenSSL wants a pointer all the same.
  static const unsigned char no_key = 0;
  const auto* key_bytes = key.empty() ? &no_key : reinterpret_cast<const unsigned char*>(key.data());
  if (EVP_MAC_init(ctx.get(), key_bytes, key.size(), params) != 1) detail::fatal("hmac");
  for (std::string_view part : parts) {
    if (EVP_MAC_update(ctx.get(), reinterpret_cast<const unsigned char*>(part.data()), part.size()) != 1) {
      detail::fatal("hmac");
    }
  }
  unsigned char out[32];
  std::size_t length = 0;
  if (EVP_MAC_final(ctx.get(), out, &length, sizeof out) != 1 || length != sizeof out) detail::fatal("hmac");
  // Copy first, wipe second: the other order would hand `result` a cleared buffer.
  SecretBytes result(out, sizeof out);
  cleanse(out, sizeof out);
  return result;
}

SecretBytes hkdf_sha256_32(std::string_view input, std::string_view salt, std::string_view info) {
  // The extract step uses the salt as the HMAC key and the input as the message; swapping them
  // would change every derived key.
  const SecretBytes prk = hmac_sha256_parts(salt, {input});
  const char counter = 1;  // one block of 32 bytes is all the output needs: T(1)
  // The empty first part stands for T(0), the block before the first, which has no bytes.
  return hmac_sha256_parts(prk.view(), {std::string_view(), info, std::string_view(&counter, 1)});
}

}  // namespace nuvex::engine::relay::wire
