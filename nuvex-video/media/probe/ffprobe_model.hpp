#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "nuvex-base/json/value.hpp"
#include "nuvex-video/media/probe/media_file.hpp"

// The rules by which ffprobe's JSON report fills a MediaFile. Pure.
namespace nuvex::video::media {

// The record of the path from ffprobe's document: kind, picture size after rotation (or after
// the EXIF `orientation` of a JPEG), duration, rates, codecs, flags, problem and targets.
MediaFile parse_ffprobe_json(const std::filesystem::path& path, std::uint64_t size, const json::Value& document,
                             std::optional<std::uint16_t> orientation);

// The conversion targets a finished record offers (before the encoder filter): none with a
// problem or for kind other; the kind's list less mp3 for a silent video and less the file's own
// format (an mp4 keeps mp4 unless its video is h264).
std::vector<Target> media_targets(const MediaFile& file);

}  // namespace nuvex::video::media
