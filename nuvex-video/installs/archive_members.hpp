#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "nuvex-video/releases/extracted_members.hpp"

namespace nuvex::video::installs {

using errors::VideoError;

// The archive kinds the tool releases come in, told by the file name's ending (exact case).
enum class ArchiveFormat { zip, tar_xz };

// ".zip" or ".tar.xz"; none for any other name.
std::optional<ArchiveFormat> archive_format_of(std::string_view file_name);

// The wanted programs out of a downloaded release archive into staging files in `destination`,
// by the reader of its format (`media::extract_zip_entries`, `media::extract_tar_xz_entries`).
std::expected<releases::ExtractedMembers, VideoError> extract_archive_members(const std::filesystem::path& archive,
                                                                             ArchiveFormat format,
                                                                             std::span<const std::string> wanted,
                                                                             const std::filesystem::path& destination);

}  // namespace nuvex::video::installs
