#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <span>
#include <system_error>

namespace nuvex::engine::storage {

// The temporary sibling `write_file_atomic` writes through: the path with its extension replaced
// by "tmp" (seg-000007.bin -> seg-000007.tmp, a name without extension gets ".tmp"). A path that
// already ends in ".tmp" gets ".tmp" appended, so the temporary file is never the target itself.
std::filesystem::path atomic_temp_path(const std::filesystem::path& path);

// `platform::write_file_atomic` through the fixed sibling `atomic_temp_path(path)` (a stream job's
// work folder is read by name), with the error as a `std::error_code`.
std::expected<void, std::error_code> write_file_atomic(const std::filesystem::path& path,
                                                       std::span<const std::byte> bytes);

}  // namespace nuvex::engine::storage
