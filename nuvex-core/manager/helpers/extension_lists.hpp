#pragma once

#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The normal forms of file-name extension lists as users and settings give them (leading dots,
// white space, capital letters). Letter case changes are ASCII only.
namespace nuvex::core::manager::helpers {

// Each text without its leading dots, in lower case, collected into a set (an empty result stays).
// The site grabber's extension filter.
std::set<std::string> normalize_extensions(std::span<const std::string> texts);

// Each text trimmed of Unicode white space and leading dots, in lower case; empty results are
// left out, order and duplicates stay. A category's extensions as they are stored.
std::vector<std::string> clean_category_extensions(std::span<const std::string> texts);

// Each text without its leading dots, in upper case (not trimmed; empty results stay). The form
// the browser extension receives: ".mp4" gives "MP4".
std::vector<std::string> upper_extensions(std::span<const std::string> texts);

// The extension in lower case when it is one of the 19 audio and video extensions an added stream
// may keep for its file name; none otherwise.
std::optional<std::string> is_media_extension(std::string_view extension);

}  // namespace nuvex::core::manager::helpers
