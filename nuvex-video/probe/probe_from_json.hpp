#pragma once

#include <expected>
#include <optional>
#include <string_view>

#include "nuvex-video/errors/video_error.hpp"
#include "nuvex-video/records/playlist_info.hpp"
#include "nuvex-video/records/probe.hpp"
#include "nuvex-video/records/subtitle_track.hpp"
#include "nuvex-video/tool_json/raw_info.hpp"
#include "nuvex-video/tool_json/raw_subtitle.hpp"

// The probe result from the video tool's dump of a page: one video with its streams, subtitles,
// chapters, thumbnail and quality choices (MP4, no preferred codec), or a playlist of entries.
// Pure: nothing but the text is read.
namespace nuvex::video::probe {

// The whole conversion of the tool's standard output. A text that does not read is
// VideoError::Json with the reader's message.
std::expected<records::Probe, errors::VideoError> probe_from_ytdlp_json(std::string_view text);

// The probe of a record already read (taken over).
records::Probe probe_from_raw(tool_json::RawInfo raw);

// One playlist entry; none when it has no address (`url`, `webpage_url` or `original_url`).
std::optional<records::PlaylistEntry> playlist_entry_from_raw(tool_json::RawInfo raw);

// One subtitle file; none without `url`. Its extension defaults to "vtt".
std::optional<records::SubtitleFormat> subtitle_format_from_raw(tool_json::RawSubtitle raw);

}  // namespace nuvex::video::probe
