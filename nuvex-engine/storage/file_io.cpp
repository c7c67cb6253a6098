/*
 * Does positional reads and writes that either complete in full or return an error, plus two ways
 * of pushing written data towards the device. The transfer loops advance span and offset together
 * after each partial result. The offset goes into every call, so the descriptor's own file
 * position is neither used nor moved. After an error, part of the range may already have been
 * transferred.
 */
#include "nuvex-engine/storage/file_io.hpp"

#include <cerrno>
#include <limits>
#include <fcntl.h>
#include <unistd.h>

#include "nuvex-engine/storage/detail/posix_fs.hpp"
#include "nuvex-engine/storage/io_errc.hpp"

namespace nuvex::engine::storage {
namespace {

// Largest single transfer Linux performs (MAX_RW_COUNT); larger requests are split anyway.
constexpr std::size_t max_chunk = 0x7ffff000;

// Checked once up front, this covers every later offset in the loops, as none passes offset +
// length.
bool offset_fits(std::uint64_t offset, std::size_t length) {
  const auto max = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
  return offset <= max && length <= max - offset;
}

}  // namespace

std::expected<void, std::error_code> file_write_all_at(const File& file,
                                                       std::span<const std::byte> bytes,
                                                       std::uint64_t offset) {
  if (!offset_fits(offset, bytes.size())) {
    return std::unexpected(std::make_error_code(std::errc::file_too_large));
  }
  while (!bytes.empty()) {
    const std::size_t chunk = bytes.size() < max_chunk ? bytes.size() : max_chunk;
    const ssize_t n = ::pwrite(file.fd(), bytes.data(), chunk, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return std::unexpected(detail::last_error());
    }
    if (n == 0) {
      // No progress on a non-empty request; repeating the call could loop forever.
      return std::unexpected(make_error_code(IoErrc::write_zero));
    }
    // With 10 bytes at offset 100 and n = 4, the next round writes 6 bytes at 104.
    bytes = bytes.subspan(static_cast<std::size_t>(n));
    offset += static_cast<std::uint64_t>(n);
  }
  return {};
}

std::expected<void, std::error_code> file_read_exact_at(const File& file, std::span<std::byte> buffer,
                                                        std::uint64_t offset) {
  if (!offset_fits(offset, buffer.size())) {
    // No file extends past the off_t maximum, so such a range counts as end of file here, not as
    // file_too_large.
    return std::unexpected(make_error_code(IoErrc::unexpected_eof));
  }
  while (!buffer.empty()) {
    const std::size_t chunk = buffer.size() < max_chunk ? buffer.size() : max_chunk;
    const ssize_t n = ::pread(file.fd(), buffer.data(), chunk, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return std::unexpected(detail::last_error());
    }
    if (n == 0) {
      // The file ended before the buffer was full; bytes read so far stay in it.
      return std::unexpected(make_error_code(IoErrc::unexpected_eof));
    }
    buffer = buffer.subspan(static_cast<std::size_t>(n));
    offset += static_cast<std::uint64_t>(n);
  }
  return {};
}

std::expected<void, std::error_code> file_sync_data(const File& file) {
  for (;;) {
    // fdatasync leaves out metadata that reading the data back does not need, such as time stamps,
    // but does write a changed file size.
    if (::fdatasync(file.fd()) == 0) {
      return {};
    }
    if (errno != EINTR) {
      return std::unexpected(detail::last_error());
    }
  }
}

std::expected<void, std::error_code> file_start_writeback(const File& file, std::uint64_t offset,
                                                          std::uint64_t length) {
  for (;;) {
    // Starts writing dirty pages without waiting for them to finish, so success says nothing about
    // durability; file_sync_data is needed for that. A length of 0 means up to the end of the
    // file.
    if (::sync_file_range(file.fd(), static_cast<off64_t>(offset), static_cast<off64_t>(length),
                          SYNC_FILE_RANGE_WRITE) == 0) {
      return {};
    }
    if (errno != EINTR) {
      return std::unexpected(detail::last_error());
    }
  }
}

}  // namespace nuvex::engine::storage
