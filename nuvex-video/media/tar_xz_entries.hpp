#pragma once

#include <expected>
#include <filesystem>
#include <map>
#include <span>
#include <string>

#include "nuvex-video/errors/video_error.hpp"

namespace nuvex::video::media {

using errors::VideoError;

// Takes single programs out of a tool's xz-compressed tar release (libarchive, tar formats only),
// with the rules of `extract_zip_entries`: only regular files count (never symbolic or hard
// links, devices or folders), members whose path would leave the destination or has no last part
// are skipped, and the first member of each wanted last part is written and flushed to a staging
// file (mode 0600) in `destination`. Wanted names the archive lacks are absent from the result;
// files written before a failure stay. The archive's open failure is `VideoError::Io`; a
// damaged archive or member `VideoError::Archive` with libarchive's text.
std::expected<std::map<std::string, std::filesystem::path>, VideoError> extract_tar_xz_entries(
    const std::filesystem::path& archive, std::span<const std::string> wanted, const std::filesystem::path& destination);

}  // namespace nuvex::video::media
