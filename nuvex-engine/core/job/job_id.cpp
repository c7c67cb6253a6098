#include "nuvex-engine/core/job/job_id.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstddef>
#include <random>

namespace nuvex::engine::core {

JobId JobId::random() {
  JobId id;
  std::size_t filled = 0;
  while (filled < id.bytes.size()) {
    const ssize_t n = ::getrandom(id.bytes.data() + filled, id.bytes.size() - filled, 0);
    if (n > 0) {
      filled += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      // No system source (a very old kernel): the library's device, which reads the same pool.
      std::random_device device;
      for (; filled < id.bytes.size(); ++filled) id.bytes[filled] = static_cast<std::uint8_t>(device());
    }
  }
  id.bytes[6] = static_cast<std::uint8_t>((id.bytes[6] & 0x0F) | 0x40);  // version 4
  id.bytes[8] = static_cast<std::uint8_t>((id.bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return id;
}

std::string JobId::hex() const {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(32);
  for (std::uint8_t b : bytes) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 0x0F]);
  }
  return out;
}

}  // namespace nuvex::engine::core
