#include "nuvex-engine/relay/wire/secret_bytes.hpp"

#include <openssl/crypto.h>

namespace nuvex::engine::relay::wire {

void cleanse(void* data, std::size_t size) {
  if (size > 0) OPENSSL_cleanse(data, size);
}

void SecretBytes::wipe() {
  // The whole allocation, so bytes left from an earlier, longer value go too.
  bytes_.resize(bytes_.capacity());
  cleanse(bytes_);
  bytes_.clear();
}

SecretBytes& SecretBytes::operator=(const SecretBytes& other) {
  if (this != &other) {
    wipe();
    bytes_ = other.bytes_;
  }
  return *this;
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
  if (this != &other) {
    wipe();
    bytes_ = std::move(other.bytes_);
    other.wipe();
  }
  return *this;
}

}  // namespace nuvex::engine::relay::wire
