/*
 * Reads bytes at an offset from a descriptor or from memory under one contract: a short count
 * means the data ended.
 */
#include "nuvex-engine/zipdir/byte_source.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace nuvex::engine::zipdir {

std::optional<std::size_t> FileSource::read_at(std::uint64_t offset, std::span<std::byte> into) {
  std::size_t done = 0;
  // pread may return less than asked before the end, so only a read of 0 counts as the end. An
  // error drops the bytes already counted.
  while (done < into.size()) {
    const ssize_t n = ::pread(fd_, into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = std::error_code(errno, std::generic_category());
      return std::nullopt;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

std::optional<std::size_t> MemorySource::read_at(std::uint64_t offset, std::span<std::byte> into) {
  // Tested first because the subtraction below would wrap past the end. With 10 bytes, offset 8
  // and room for 4, n is 2.
  if (offset >= bytes_.size()) return 0;
  const std::size_t n = std::min<std::uint64_t>(into.size(), bytes_.size() - offset);
  if (n > 0) std::memcpy(into.data(), bytes_.data() + offset, n);
  return n;
}

}  // namespace nuvex::engine::zipdir
