#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <system_error>

#include "nuvex-engine/storage/file.hpp"

// Positioned reads and writes: no shared file cursor, so several writers can use one file.
namespace nuvex::engine::storage {

// Writes all bytes at `offset`, continuing after short writes; EINTR is retried. A write of zero
// bytes fails with IoErrc::write_zero ("failed to write whole buffer").
std::expected<void, std::error_code> file_write_all_at(const File& file,
                                                       std::span<const std::byte> bytes,
                                                       std::uint64_t offset);

// Fills the whole buffer from `offset`; EINTR is retried. The end of the file before the buffer is
// full fails with IoErrc::unexpected_eof.
std::expected<void, std::error_code> file_read_exact_at(const File& file, std::span<std::byte> buffer,
                                                        std::uint64_t offset);

// Flushes the file's data to the disk (fdatasync).
std::expected<void, std::error_code> file_sync_data(const File& file);

// Starts writing the range's dirty pages to the disk without waiting for them (sync_file_range
// with SYNC_FILE_RANGE_WRITE), so a later flush has little left to do. Only a hint: file systems
// without it report an error the caller may ignore.
std::expected<void, std::error_code> file_start_writeback(const File& file, std::uint64_t offset,
                                                          std::uint64_t length);

}  // namespace nuvex::engine::storage
