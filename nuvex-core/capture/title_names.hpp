#pragma once

#include <optional>
#include <string>
#include <string_view>

// File names made from a page's or a video's title.
namespace nuvex::core::capture {

// The stem a title gives: trimmed; a trailing media extension (".MP4", any case) dropped, any other
// ending ("Version 1.2") kept; trimmed again; "/" and "\" as "_"; sanitized. None when nothing is
// left (".mp4" alone).
std::optional<std::string> file_stem_from_title(std::string_view title);

// The title's stem, ".", and the extension as given; none without a stem.
std::optional<std::string> video_file_name_from_title(std::string_view title, std::string_view extension);

// The title's stem and, in lower case, the first media extension of: the address's file name, the
// MIME type's extension; else "mp4". An HLS address gives ".mp4", a ".webm" address ".webm",
// audio/mpeg ".mp3". None without a stem.
std::optional<std::string> stream_file_name_from_title(std::string_view title, std::string_view address,
                                                       const std::optional<std::string>& mime_type);

}  // namespace nuvex::core::capture
