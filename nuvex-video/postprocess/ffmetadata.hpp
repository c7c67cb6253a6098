#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-video/postprocess/post_args.hpp"

namespace nuvex::video::postprocess {

// The FFMETADATA text that carries the tags and chapters into ffmpeg: ";FFMETADATA1", the
// non-empty tags (title, artist, date, comment, description, and description again as synopsis),
// then per chapter whose end is after its start in whole milliseconds an empty line, "[CHAPTER]",
// "TIMEBASE=1/1000", "START=", "END=" and "title=" (also when empty). Line feeds only.
std::string write_ffmetadata_chapters(const std::optional<PostMetadata>& metadata,
                                      const std::vector<records::Chapter>& chapters);

// A value escaped for that text: CR dropped; "=", ";", "#", "\" and LF behind a "\".
std::string escape_ffmetadata(std::string_view value);

// Seconds as whole milliseconds: halves away from zero, negative and NaN 0, saturated at the
// largest unsigned 64-bit value.
std::uint64_t chapter_milliseconds(double seconds);

}  // namespace nuvex::video::postprocess
