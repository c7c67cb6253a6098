#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace nuvex::platform {

// The whole content of a file; nullopt when it cannot be opened or read to its end.
std::optional<std::string> read_whole_file(const std::filesystem::path& path);

}  // namespace nuvex::platform
