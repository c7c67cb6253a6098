#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "nuvex-video/media/convert/arg_list.hpp"
#include "nuvex-video/media/probe/media_file.hpp"

// One encode of a shrink attempt: music at a bit rate, a picture at a size cap and an effort
// level. Every combination gives a list, `output` last.
namespace nuvex::video::media::convert {

// The first audio stream at `kbps` ("-ac" "1" below 48): aac into "ipod" when `extension` is
// exactly "m4a", otherwise libmp3lame into "mp3" with ID3v2.3 tags.
ArgList build_audio_shrink_args(const MediaFile& file, std::string_view extension, std::uint32_t kbps,
                                const std::filesystem::path& output);

// One frame, scaled so that its longer side is at most `cap` when one is given, at effort level
// 0, 1 or 2 (larger counts as 2): libwebp at quality 85, 75 or 60 when `extension` is exactly
// "webp", otherwise mjpeg at -q:v 3, 5 or 8 with transparency laid over white; no metadata.
ArgList build_image_shrink_args(const MediaFile& file, std::string_view extension, std::optional<std::uint32_t> cap,
                                unsigned level, const std::filesystem::path& output);

}  // namespace nuvex::video::media::convert
