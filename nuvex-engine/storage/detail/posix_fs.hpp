#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <system_error>

#include "nuvex-engine/storage/file.hpp"
#include "nuvex-engine/storage/move_outcome.hpp"

// The thin Linux layer under the storage functions. Every open adds O_CLOEXEC and O_NOFOLLOW, so a
// symbolic link planted at a part or work file's name is refused (ELOOP) instead of followed.
namespace nuvex::engine::storage::detail {

// errno as an error code.
std::error_code last_error();

// open(2) with O_CLOEXEC | O_NOFOLLOW added; EINTR is retried.
std::expected<File, std::error_code> open_file(const std::filesystem::path& path, int flags,
                                               unsigned mode = 0644);

// Sets the length with ftruncate: growing leaves a hole, so no block is written or reserved.
std::expected<void, std::error_code> set_length(const File& file, std::uint64_t length);

// Allocates the holes of [offset, offset + length) with fallocate(2). There is no fallback that
// writes zeros: a file system without fallocate answers EOPNOTSUPP.
std::expected<void, std::error_code> allocate_range(const File& file, std::uint64_t offset,
                                                    std::uint64_t length);

// Flushes a folder's entries (after a rename into it).
std::expected<void, std::error_code> sync_folder(const std::filesystem::path& folder);

// Renames without replacing: renameat2(RENAME_NOREPLACE), or link_then_unlink where the kernel or
// the file system lacks it. Never replaces an existing target.
std::expected<MoveOutcome, std::error_code> rename_no_replace(const std::filesystem::path& source,
                                                              const std::filesystem::path& target);

// The fallback move: link(2) fails with EEXIST on an existing target (atomically), then the
// source name is removed. If that removal fails the new name is taken back and the error returned.
std::expected<MoveOutcome, std::error_code> link_then_unlink(const std::filesystem::path& source,
                                                             const std::filesystem::path& target);

// rename(2): replaces an existing target.
std::expected<void, std::error_code> rename_replace(const std::filesystem::path& source,
                                                    const std::filesystem::path& target);

// Bytes available to the calling user on the file system holding `folder` (statvfs f_bavail).
std::expected<std::uint64_t, std::error_code> available_bytes(const std::filesystem::path& folder);

}  // namespace nuvex::engine::storage::detail
