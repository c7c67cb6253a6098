#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nuvex::engine::relay::wire {

// Wipes the bytes in place (OPENSSL_cleanse, which the compiler cannot drop).
void cleanse(void* data, std::size_t size);
inline void cleanse(std::string& bytes) { cleanse(bytes.data(), bytes.size()); }

// Secret bytes (keys, shared secrets, key-schedule intermediates), wiped when they are replaced
// or destroyed. Copies are wiped on their own.
class SecretBytes {
 public:
  SecretBytes() = default;
  explicit SecretBytes(std::string bytes) : bytes_(std::move(bytes)) {}
  SecretBytes(const void* data, std::size_t size) : bytes_(static_cast<const char*>(data), size) {}
  SecretBytes(const SecretBytes& other) : bytes_(other.bytes_) {}
  SecretBytes(SecretBytes&& other) noexcept : bytes_(std::move(other.bytes_)) { other.wipe(); }
  SecretBytes& operator=(const SecretBytes& other);
  SecretBytes& operator=(SecretBytes&& other) noexcept;
  ~SecretBytes() { wipe(); }

  std::string_view view() const { return bytes_; }
  const char* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  friend bool operator==(const SecretBytes& a, const SecretBytes& b) { return a.bytes_ == b.bytes_; }

  // Wipes and empties.
  void wipe();

 private:
  std::string bytes_;
};

}  // namespace nuvex::engine::relay::wire
