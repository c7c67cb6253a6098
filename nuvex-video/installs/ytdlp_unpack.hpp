#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-video/errors/video_error.hpp"

namespace nuvex::video::installs {

using errors::VideoError;

// Unpacks a verified yt-dlp build (a ZIP of the program and its support folder) into a folder of
// its own, {tools}/yt-dlp-{tag} made safe (`tools::safe_name`), or with "-1", "-2", ... when that
// name is taken. Every entry goes first into a hidden staging folder, refused when encrypted
// ("unsupported Zip archive: Password required to decrypt file"), when its name is absolute or
// climbs out ("unsafe path in archive: {name}") or when it is a symbolic link ("symbolic link in
// archive: {name}"); files keep their rwx bits. The top level must hold exactly one file, and its
// name must begin with "yt-dlp" ("unexpected yt-dlp archive layout: [\"a\", \"b\"]"); it becomes
// 0755. Then the folder moves into place, the record {tools}/yt-dlp.json is replaced ({dir, exe,
// sha256 lower-cased, tag}) and the older builds are pruned. Any failure before the move removes
// the staging folder; the result is the program's path. Blocking.
std::expected<std::filesystem::path, VideoError> install_ytdlp(const std::filesystem::path& archive,
                                                               const std::filesystem::path& tools_dir,
                                                               std::string_view tag, std::string_view sha256);

// The names in bracket notation: "[", each in double quotes with '"' and '\' escaped, ", "
// between, "]".
std::string bracket_list(const std::vector<std::string>& names);

}  // namespace nuvex::video::installs
