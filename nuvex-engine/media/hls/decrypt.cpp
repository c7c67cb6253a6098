/*
 * Decrypts an AES-128-CBC segment in its own buffer through OpenSSL, then checks and strips the
 * padding by hand. The length check must come first, since both the block decryption and the look
 * at the last byte depend on it. Every failure ends in the same error.
 */
#include "nuvex-engine/media/hls/decrypt.hpp"

#include <openssl/evp.h>

#include <climits>
#include <memory>

namespace nuvex::engine::media {
namespace {

struct CipherFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// Decrypts whole blocks in place, without padding handling; false when OpenSSL refuses.
bool decrypt_blocks(const AesKey& key, const Iv& iv, std::string& data) {
  std::unique_ptr<EVP_CIPHER_CTX, CipherFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return false;
  if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key.data(), iv.data()) != 1) return false;
  // With padding off, OpenSSL does not hold back the last block, so each update must return as
  // many bytes as it was given and the final call none.
  if (EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1) return false;
  auto* bytes = reinterpret_cast<unsigned char*>(data.data());
  // EVP counts in int: large segments go through in pieces (a multiple of the block size).
  constexpr std::size_t piece = (INT_MAX / 16) * 16;
  std::size_t done = 0;
  while (done < data.size()) {
    // A piece is at most 2147483632 bytes; the context carries the CBC chaining from one piece to
    // the next.
    const std::size_t n = std::min(piece, data.size() - done);
    int out = 0;
    if (EVP_DecryptUpdate(ctx.get(), bytes + done, &out, bytes + done, static_cast<int>(n)) != 1) return false;
    if (static_cast<std::size_t>(out) != n) return false;
    done += n;
  }
  int tail = 0;
  return EVP_DecryptFinal_ex(ctx.get(), bytes + done, &tail) == 1 && tail == 0;
}

}  // namespace

std::expected<std::string, records::EngineError> decrypt_hls_segment(const AesKey& key, const Iv& iv, std::string data) {
  const auto failed = [] {
    return std::unexpected(records::EngineError::hls("AES-128 decryption failed (wrong key or corrupt segment)"));
  };
  if (data.empty() || data.size() % 16 != 0) return failed();
  if (!decrypt_blocks(key, iv, data)) return failed();
  // The last byte gives the padding length: a 3 requires the last three bytes to be 3. At most 16
  // are removed from at least 16, so the subtraction cannot underflow, and a lone block of padding
  // gives an empty segment.
  const auto pad = static_cast<unsigned char>(data.back());
  if (pad < 1 || pad > 16) return failed();
  for (std::size_t i = data.size() - pad; i < data.size(); ++i) {
    if (static_cast<unsigned char>(data[i]) != pad) return failed();
  }
  data.resize(data.size() - pad);
  return data;
}

}  // namespace nuvex::engine::media
