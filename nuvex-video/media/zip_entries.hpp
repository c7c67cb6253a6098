#pragma once

#include <expected>
#include <filesystem>
#include <map>
#include <span>
#include <string>

#include "nuvex-video/errors/video_error.hpp"

namespace nuvex::video::media {

using errors::VideoError;

// Takes single programs out of a tool's ZIP release. Every entry is opened in directory order (a
// refused or damaged one ends the extraction); folders, links and other files that are not
// regular by their Unix mode, names that would leave the destination and names without a last
// part are skipped. A file entry whose last part is one of the wanted names, and the first of
// that name, is written whole and flushed to a hidden staging file in `destination`
// (`tools::staging_path`). The result maps each file name found to its staging file; wanted names
// the archive lacks are absent. Files written before a failure stay. The archive's I/O failures
// are `VideoError::Io`, every ZIP reading failure `VideoError::Archive` with the reader's text.
std::expected<std::map<std::string, std::filesystem::path>, VideoError> extract_zip_entries(
    const std::filesystem::path& archive, std::span<const std::string> wanted, const std::filesystem::path& destination);

}  // namespace nuvex::video::media
