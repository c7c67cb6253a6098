#pragma once

#include <filesystem>

namespace nuvex::core::manager::placement {

// Whether two paths name the same place by their components alone ("/a//b/./c/" and "/a/b/c"),
// without asking the disk.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace nuvex::core::manager::placement
