#include "nuvex-engine/relay/fetcher/chunk_digest.hpp"

#include <openssl/evp.h>

#include <cstddef>
#include <span>

#include "nuvex-engine/storage/checksum.hpp"

namespace nuvex::engine::relay::fetcher {

struct ChunkDigest::State {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  State() { EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr); }
  ~State() { EVP_MD_CTX_free(ctx); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;
};

ChunkDigest::ChunkDigest() : state_(std::make_unique<State>()) {}
ChunkDigest::ChunkDigest(ChunkDigest&&) noexcept = default;
ChunkDigest& ChunkDigest::operator=(ChunkDigest&&) noexcept = default;
ChunkDigest::~ChunkDigest() = default;

void ChunkDigest::update(std::string_view bytes) { EVP_DigestUpdate(state_->ctx, bytes.data(), bytes.size()); }

std::string ChunkDigest::finish() {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(state_->ctx, out, &length);
  EVP_DigestInit_ex(state_->ctx, EVP_sha256(), nullptr);
  return storage::hex_lower(std::as_bytes(std::span<const unsigned char>(out, length)));
}

std::string sha256_hex(std::string_view bytes) {
  ChunkDigest digest;
  digest.update(bytes);
  return digest.finish();
}

}  // namespace nuvex::engine::relay::fetcher
