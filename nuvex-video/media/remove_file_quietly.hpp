#pragma once

#include <filesystem>

namespace nuvex::video::media {

// Deletes the file and ignores every failure, a missing file included: for temporary outputs.
void remove_file_quietly(const std::filesystem::path& path);

}  // namespace nuvex::video::media
