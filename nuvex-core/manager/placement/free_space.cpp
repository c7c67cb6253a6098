/*
 * Climbs from a path towards the root until a folder or file can be read, then asks the file
 * system holding it for its free bytes.
 */
#include "nuvex-core/manager/placement/free_space.hpp"

#include <sys/stat.h>
#include <sys/statvfs.h>

namespace nuvex::core::manager::placement {

std::optional<std::uint64_t> free_space_at(const std::filesystem::path& path) {
  if (path.empty()) return std::nullopt;
  std::filesystem::path at = path.lexically_normal();
  while (true) {
    struct stat st {};
    if (::stat(at.c_str(), &st) == 0) {
      struct statvfs vfs {};
      if (::statvfs(at.c_str(), &vfs) != 0) return std::nullopt;
      return static_cast<std::uint64_t>(vfs.f_bavail) * static_cast<std::uint64_t>(vfs.f_frsize);
    }
    std::filesystem::path parent = at.parent_path();
    // The root is its own parent, and a relative path such as "new/sub" runs out after "new"; both
    // end the climb.
    if (parent.empty() || parent == at) return std::nullopt;
    at = std::move(parent);
  }
}

}  // namespace nuvex::core::manager::placement
