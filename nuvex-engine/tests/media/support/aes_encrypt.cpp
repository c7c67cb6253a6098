/*
 * Encrypts test content in one pass through an OpenSSL context that frees itself on return.
 */
#include "support/aes_encrypt.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>

namespace nuvex::engine::media::test {

std::string aes_128_cbc_encrypt(const AesKey& key, const Iv& iv, const std::string& plain, bool pad) {
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  EXPECT_EQ(EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key.data(), iv.data()), 1);
  EVP_CIPHER_CTX_set_padding(ctx.get(), pad ? 1 : 0);
  // Padding adds 1 to 16 bytes, so one spare block is enough: 16 bytes of text become 32, and 20
  // also become 32.
  std::string out(plain.size() + 16, '\0');
  int n = 0;
  int tail = 0;
  auto* bytes = reinterpret_cast<unsigned char*>(out.data());
  EXPECT_EQ(EVP_EncryptUpdate(ctx.get(), bytes, &n, reinterpret_cast<const unsigned char*>(plain.data()),
                              static_cast<int>(plain.size())),
            1);
  // Writes the last block after the n bytes already there; without padding it fails if the text is
  // not whole blocks.
  EXPECT_EQ(EVP_EncryptFinal_ex(ctx.get(), bytes + n, &tail), 1);
  out.resize(static_cast<std::size_t>(n + tail));
  return out;
}

}  // namespace nuvex::engine::media::test
