/*
 * Moves unpacked release members from their staging files to their final names, after checking
 * that every wanted one is there.
 */
#include "nuvex-video/releases/extracted_members.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "nuvex-video/tools/replace_path.hpp"

namespace nuvex::video::releases {

std::expected<void, VideoError> install_extracted_members(ExtractedMembers members,
                                                          std::span<const std::string> wanted,
                                                          const std::filesystem::path& destination) {
  // The check runs through all names before the first move, so a missing member leaves the
  // destination's existing files untouched.
  for (const std::string& name : wanted) {
    if (members.contains(name)) continue;
    for (const auto& [member, staged] : members) ::unlink(staged.c_str());
    return std::unexpected(VideoError(VideoError::Archive{name + " not found in archive"}));
  }
  // Installs every member in the map, including any not listed in `wanted`, in name order.
  for (const auto& [name, staged] : members) {
    // The members are programs, verified with their archive: executable once in place.
    if (::chmod(staged.c_str(), 0755) != 0) return std::unexpected(VideoError::io(errno));
    if (auto moved = tools::replace_path(staged, destination / name); !moved) {
      return std::unexpected(VideoError(VideoError::Io{moved.error()}));
    }
  }
  return {};
}

}  // namespace nuvex::video::releases
