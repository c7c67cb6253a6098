/*
 * Writes a list of blocks to one file offset with as few system calls as it can. The blocks first
 * become a vector of memory spans, which a loop then hands to pwritev in batches, moving the
 * offset and the spans forward by what each call took. A list with no bytes makes no call and
 * returns 0.
 */
#include "nuvex-engine/segmented/writer/detail/vectored_write.hpp"

#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "nuvex-engine/storage/io_errc.hpp"

namespace nuvex::engine::segmented::detail {

namespace {

constexpr std::size_t max_vector = IOV_MAX;

std::vector<iovec> vector_of(const std::vector<Block>& blocks) {
  std::vector<iovec> out;
  out.reserve(blocks.size());
  for (const Block& b : blocks) {
    if (b.empty()) continue;
    // iovec has no const form; pwritev only reads from the memory.
    auto* data = const_cast<std::byte*>(b.data());
    if (!out.empty() && static_cast<std::byte*>(out.back().iov_base) + out.back().iov_len == data) {
      out.back().iov_len += b.size();  // the next span of the same slab
    } else {
      out.push_back(iovec{data, b.size()});
    }
  }
  return out;
}

}  // namespace

std::expected<std::size_t, std::error_code> write_blocks_at(int fd, const std::vector<Block>& blocks,
                                                            std::uint64_t offset) {
  std::vector<iovec> iov = vector_of(blocks);
  std::size_t first = 0;
  std::size_t calls = 0;
  while (first < iov.size()) {
    // The kernel refuses more than IOV_MAX elements in one call, so a longer vector takes several
    // rounds.
    const int count = static_cast<int>(std::min(max_vector, iov.size() - first));
    const ssize_t n = ::pwritev(fd, iov.data() + first, count, static_cast<off_t>(offset));
    ++calls;
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(std::error_code(errno, std::generic_category()));
    }
    // Without this a call that takes nothing would repeat for ever.
    if (n == 0) return std::unexpected(make_error_code(storage::IoErrc::write_zero));
    offset += static_cast<std::uint64_t>(n);
    auto left = static_cast<std::size_t>(n);
    // Example: with spans of 100 and 50 bytes and n = 120, the first is passed and the second
    // moves on by 20, leaving 30 for the next call.
    while (left > 0 && first < iov.size()) {
      if (left >= iov[first].iov_len) {
        left -= iov[first].iov_len;
        ++first;
      } else {
        iov[first].iov_base = static_cast<std::byte*>(iov[first].iov_base) + left;
        iov[first].iov_len -= left;
        left = 0;
      }
    }
  }
  return calls;
}

}  // namespace nuvex::engine::segmented::detail
