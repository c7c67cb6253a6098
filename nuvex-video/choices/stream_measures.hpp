#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "nuvex-video/choices/codec_family.hpp"
#include "nuvex-video/records/container.hpp"

namespace nuvex::video::records {
struct Format;
}

// What the quality choices measure a stream by.
namespace nuvex::video::choices {

using records::Container;
using records::Format;

// A dynamic-range-compressed audio stream: its id ends with "-drc" or its note says "DRC".
bool is_drc(const Format& f);
// A plain HTTP(S) file the download engine can fetch itself: not fragmented, with an address and
// no DRM.
bool is_accelerable(const Format& f);
// The bit rate audio streams are compared by (kbit/s): `abr`, else `tbr`, else `vbr`, else 0.
double audio_bitrate(const Format& f);
// The stream's language preference, -1 when it gives none.
std::int32_t language_weight(const Format& f);

// The stream's size in bytes: its file size, else the approximate one, else its bit rate over
// the video's duration (none without a positive rate and duration).
std::optional<std::uint64_t> stream_size(const Format& f, std::optional<double> duration);
// `value`, cut toward zero; NaN and negative values give 0, values beyond the range its maximum.
std::uint64_t saturating_bytes(double value);

// "999 B", "1.0 KB", "150 MB": units of 1000 up to TB, one decimal below 100.
std::string size_text(std::uint64_t bytes);

// "MP4", "MKV", "WebM".
std::string_view container_name(Container c);

// Whether a video family can be written into the container (an HDR row fits any family in MP4).
bool video_fits(VideoCodecFamily family, Container c, bool hdr);
// The rank of an audio family in the container (lower is better), none when it does not fit.
std::optional<int> audio_position(AudioCodecFamily family, Container c);
inline bool audio_fits(AudioCodecFamily family, Container c) { return audio_position(family, c).has_value(); }

}  // namespace nuvex::video::choices
