#pragma once

#include <optional>
#include <string_view>

#include "nuvex-video/progress/ytdlp_event.hpp"

// The video tool's output lines as the download command line makes it print them: the markers
// "NUVEX " (the download dictionary), "NUVEXPP " (the post-processing dictionary) and
// "NUVEXFILE " (the finished file), its "ERROR: " and "WARNING: " lines and its bracketed log
// lines. Pure: no line is an error, a line that means nothing gives none.
namespace nuvex::video::progress {

// The meaning of one line (trailing carriage returns and line feeds ignored). Prefixes are
// compared byte for byte at the very start of the line.
std::optional<YtdlpEvent> parse_ytdlp_progress(std::string_view line);

// Whether the line, trimmed of white space, has an '=' after a non-empty key of only 'a' to 'z',
// '0' to '9' and '_': one of ffmpeg's report lines rather than the tool's.
bool is_key_value_line(std::string_view line);

}  // namespace nuvex::video::progress
