#pragma once

#include <expected>
#include <filesystem>
#include <map>
#include <span>
#include <string>

#include "nuvex-video/errors/video_error.hpp"

namespace nuvex::video::releases {

using errors::VideoError;

// What the archive reader took out of a release archive: member file name to its staging file
// in the destination folder.
using ExtractedMembers = std::map<std::string, std::filesystem::path>;

// Puts the members in place as {destination}/{name} with `tools::replace_path`, each made 0755
// first. Every wanted name
// must be there: at the first missing one (in the wanted order) every staging file is removed and
// the result is `VideoError::Archive` "{name} not found in archive". A move that fails is
// `VideoError::Io`; members already moved stay, the other staging files are left for the
// start-up clean-up.
std::expected<void, VideoError> install_extracted_members(ExtractedMembers members,
                                                          std::span<const std::string> wanted,
                                                          const std::filesystem::path& destination);

}  // namespace nuvex::video::releases
