#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-video/records/chapter.hpp"
#include "nuvex-video/records/format.hpp"
#include "nuvex-video/tool_json/raw_chapter.hpp"

// Small selections the probe reading and the media code share. Lists keep their input's order.
namespace nuvex::video::probe {

// The chapters that have a start, an end (their own, else `default_end`: the video's duration)
// after that start; the title, or the empty text.
std::vector<records::Chapter> chapters_from_raw(const std::vector<tool_json::RawChapter>& raw, std::optional<double> default_end);

// The formats whose kind is video, audio or muxed.
std::vector<std::reference_wrapper<const records::Format>> listed_formats(const std::vector<records::Format>& formats);

// Every text trimmed of Unicode white space at both ends, the empty results left out.
std::vector<std::string> trimmed_texts(const std::vector<std::string>& texts);

}  // namespace nuvex::video::probe
