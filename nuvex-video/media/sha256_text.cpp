#include "nuvex-video/media/sha256_text.hpp"

#include <openssl/evp.h>

#include <cstddef>
#include <span>

#include "nuvex-engine/storage/checksum.hpp"

namespace nuvex::video::media {

std::string sha256_hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // EVP_Digest fails only when the library cannot allocate a context.
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1) size = 0;
  return engine::storage::hex_lower(std::as_bytes(std::span(digest, size)));
}

}  // namespace nuvex::video::media
