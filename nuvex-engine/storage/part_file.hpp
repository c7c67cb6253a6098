#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <system_error>

#include "nuvex-engine/storage/file.hpp"

namespace nuvex::engine::storage {

// Opens a part file for reading and writing. `exclusive` creates a new file and fails with
// std::errc::file_exists when the name is taken; otherwise the file is created or an existing one
// emptied. With `sized` and a total above 0 the file is given the total length as a sparse file
// (nothing is written or reserved; space is claimed where data lands). If setting the length
// fails, a file this call created is removed again, so its name does not stay taken.
// A symbolic link at `path` is never followed.
std::expected<File, std::error_code> open_part_file(const std::filesystem::path& path, bool sized,
                                                    std::uint64_t total, bool exclusive);

// Ends the file's sparseness: the holes left below its length are allocated (fallocate, never by
// writing zeros). Called after the final flush of a complete download; failures are ignored.
void clear_sparse(const File& file);

}  // namespace nuvex::engine::storage
