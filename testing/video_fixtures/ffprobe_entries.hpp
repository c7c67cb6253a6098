#pragma once
// What Debian's ffprobe says of a file's `entries` ("format=duration", "stream=codec_type"), for
// tests that check a written media file.

#include <filesystem>
#include <string>
#include <vector>

namespace nuvex::testing::video_fixtures {

// ffprobe's lines for `entries` (csv without keys: a line per stream or format, its values
// joined by ","), or "" when ffprobe could not run or failed.
std::string ffprobe_entries(const std::filesystem::path& file, const std::string& entries);

// The non-empty lines of ffprobe_entries.
std::vector<std::string> ffprobe_rows(const std::filesystem::path& file, const std::string& entries);

// Every value of `entries` in order, each as ffprobe prints it (a format name such as
// "mov,mp4,m4a,3gp,3g2,mj2" unquoted), joined by ","; "" when ffprobe could not run or failed.
std::string ffprobe_joined(const std::filesystem::path& file, const std::string& entries);

}  // namespace nuvex::testing::video_fixtures
