#include "nuvex-engine/zipdir/byte_source.hpp"

#include <cerrno>

#include <unistd.h>

namespace nuvex::engine::zipdir {

std::optional<std::size_t> FileSource::read_at(std::uint64_t offset, std::span<std::byte> into) {
  std::size_t done = 0;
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

}  // namespace nuvex::engine::zipdir
