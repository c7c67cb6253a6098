#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace nuvex::platform {

// The whole content of a file; nullopt when it cannot be opened or read to its end.
std::optional<std::string> read_whole_file(const std::filesystem::path& path);

// Reads the file from its start in blocks of at most `block_size` bytes, handing each to `take`,
// which returns false to stop there. The system's error when it cannot be opened or read (a
// folder: "Is a directory").
std::expected<void, std::error_code> read_file_blocks(const std::filesystem::path& path, std::size_t block_size,
                                                      const std::function<bool(std::string_view)>& take);

}  // namespace nuvex::platform
