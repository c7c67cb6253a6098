#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-base/json/value.hpp"

// The small readers of ffprobe's stream objects.
namespace nuvex::video::media {

// An object whose "codec_type" is exactly the text "video" and whose disposition "attached_pic"
// is not the whole number 1 (a missing or odd disposition counts as not 1).
bool is_picture_stream(const json::Value& stream);

// The picture streams of a "streams" array, in order; non-objects are skipped.
std::vector<const json::Value*> video_streams(const json::Array& streams);

// The rotation in whole degrees: the first side-data element with a finite "rotation", else the
// tags' "rotate", else 0; rounded half away from zero, saturating.
std::int64_t stream_rotation(const json::Value& stream);

// Pixel formats with an alpha channel: "yuva…", "gbrap…", "ya…", "rgba…", "bgra…", "argb…",
// "abgr…" and exactly "pal8".
bool pix_fmt_has_alpha(std::string_view pix_fmt);

// "30000/1001" as a quotient when both parts parse (untrimmed) and are above 0; none otherwise,
// also without "/".
std::optional<double> parse_rate_fraction(std::string_view text);

// The stream's "codec_name" text, or none.
std::optional<std::string> stream_codec_name(const json::Value& stream);

// The codecs of still pictures: png, bmp, gif, webp, tiff, mjpeg, jpegxl.
bool is_still_image_codec(std::string_view codec);

}  // namespace nuvex::video::media
