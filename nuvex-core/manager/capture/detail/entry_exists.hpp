#pragma once

#include <sys/stat.h>

#include <filesystem>

namespace nuvex::core::manager::capture::detail {

// Whether the file system reports an entry at the path (one metadata query that succeeds; a link
// is not followed).
inline bool entry_exists(const std::filesystem::path& path) {
  struct stat info{};
  return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace nuvex::core::manager::capture::detail
