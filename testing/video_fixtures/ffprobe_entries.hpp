#pragma once
// What Debian's ffprobe says of a file's `entries` ("format=duration", "stream=codec_type"), one
// value a line, for tests that check a written media file.

#include <filesystem>
#include <string>

namespace nuvex::testing::video_fixtures {

// ffprobe's lines for `entries` (csv without keys), or "" when ffprobe could not run or failed.
std::string ffprobe_entries(const std::filesystem::path& file, const std::string& entries);

}  // namespace nuvex::testing::video_fixtures
