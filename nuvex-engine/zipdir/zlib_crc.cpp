#include "nuvex-engine/zipdir/zlib_crc.hpp"

#include <algorithm>
#include <cstddef>

#include <zlib.h>

namespace nuvex::engine::zipdir {

std::uint32_t crc32_of(std::string_view bytes, std::uint32_t crc) {
  uLong value = crc;
  while (!bytes.empty()) {
    const std::size_t n = std::min<std::size_t>(bytes.size(), 1U << 30);
    value = ::crc32(value, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(n));
    bytes.remove_prefix(n);
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace nuvex::engine::zipdir
