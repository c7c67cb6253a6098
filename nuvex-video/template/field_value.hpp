#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "nuvex-video/records/video_info.hpp"

namespace nuvex::video::templating {

// The value of one template field for a video: id, ext (the given extension), title and
// fulltitle, uploader, channel (else the uploader when absent), uploader_id, upload_date,
// extractor, extractor_key (else the extractor when absent), artist, album, track, creator,
// playlist and playlist_title, playlist_index (zero-padded to the digits of the larger of the
// index and the last index) and duration (whole seconds). Names are case-sensitive; an unknown
// name, or a value that is empty or only white space, is missing.
std::optional<std::string> template_field_value(const records::VideoInfo& video, std::string_view name,
                                                std::string_view ext);

// A float as whole decimal digits: cut toward zero, negative and NaN give "0", 2^64 and beyond
// "18446744073709551615".
std::string whole_number_text(double value);

}  // namespace nuvex::video::templating
