#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The pieces of a file name the media helpers name their files by.
namespace nuvex::video::media {

// The highest N of a free name "stem (N).ext" (from 2 on): sibling outputs and ZIP entry names.
inline constexpr int kLastNameNumber = 9999;

// The text after the file name's last "."; none without a file name, for "..", without a "." or
// when the only "." leads the name. Raw bytes.
std::optional<std::string> extension_of(const std::filesystem::path& path);

// The file name up to its last "." (the whole name without a "." or with only a leading one;
// ".." stays ".."), as UTF-8 with U+FFFD for invalid bytes; none without a file name.
std::optional<std::string> stem_of(const std::filesystem::path& path);

}  // namespace nuvex::video::media
