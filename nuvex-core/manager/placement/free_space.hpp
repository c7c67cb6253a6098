#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace nuvex::core::manager::placement {

// The bytes available to this user on the volume of `path`: the path itself or, when it does not
// exist yet, its nearest ancestor whose metadata can be read (links followed); statvfs's
// `f_bavail` × `f_frsize`. None when no ancestor can be read or the query fails. An empty path
// names nothing.
std::optional<std::uint64_t> free_space_at(const std::filesystem::path& path);

}  // namespace nuvex::core::manager::placement
