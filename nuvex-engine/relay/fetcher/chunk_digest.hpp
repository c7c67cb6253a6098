#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace nuvex::engine::relay::fetcher {

// A running SHA-256 over the bytes of a chunk; the digest as 64 lower-case hexadecimal digits.
class ChunkDigest {
 public:
  ChunkDigest();
  ChunkDigest(ChunkDigest&&) noexcept;
  ChunkDigest& operator=(ChunkDigest&&) noexcept;
  ~ChunkDigest();

  void update(std::string_view bytes);
  // The digest of everything fed so far; the state starts over afterwards.
  std::string finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The digest of `bytes` alone.
std::string sha256_hex(std::string_view bytes);

}  // namespace nuvex::engine::relay::fetcher
