/*
 * Removes one path through the overload that takes an error code, so a filesystem failure throws
 * nothing.
 */
#include "nuvex-video/media/remove_file_quietly.hpp"

#include <system_error>

namespace nuvex::video::media {

void remove_file_quietly(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

}  // namespace nuvex::video::media
