#pragma once

#include <string>
#include <string_view>

#include "nuvex-video/records/video_info.hpp"

namespace nuvex::video::templating {

// The longest name, in characters, that a file or folder name keeps.
inline constexpr std::size_t max_component_chars = 180;

// One file or folder name Windows accepts: the characters it refuses become their fullwidth
// look-alikes (/ and \ the slashes U+29F8 and U+29F9), control characters and the space one
// space a run; trimmed, without trailing "." and spaces, at most 180 characters, "_" before a
// device name (CON, PRN, AUX, NUL, COM0-9, LPT0-9, before the first "."), "_" for nothing.
std::string sanitize_path_component(std::string_view text);

// The same for a file name that ends with "." and `ext`: when it is too long only the part
// before the extension is shortened, so the extension stays whole.
std::string sanitize_file_name(std::string_view text, std::string_view ext);

// Up to 64 characters of the video's id, each but ASCII letters, digits and "-" replaced by
// "_"; "video" for an empty id. Names the internal files of a direct download.
std::string safe_id_stem(const records::VideoInfo& video);

// The text with "/" replaced by U+29F8 and "\" by U+29F9, as a field's value enters a name.
std::string replace_slashes(std::string_view text);

}  // namespace nuvex::video::templating
