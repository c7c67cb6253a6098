#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-video/records/subtitle_track.hpp"

// The subtitle tracks a request picks from a probed video. Lists keep the tracks' order and refer
// to the given tracks.
namespace nuvex::video::plan {

using TrackRefs = std::vector<std::reference_wrapper<const records::SubtitleTrack>>;

// Whether one requested language pattern (as "--sub-langs" of the video tool reads them) picks
// the language: the pattern trimmed of white space; empty or beginning with "-" (an exclusion)
// picks none; "all" picks every one; "xx.*" every language beginning with "xx" (exact case);
// else the same language ignoring ASCII case, or one beginning with the pattern and "-" (en
// picks en-US).
bool subtitle_lang_matches(std::string_view pattern, std::string_view lang);

// The tracks made by people (not automatic) whose language the request picks.
TrackRefs manual_tracks_matching(const std::vector<records::SubtitleTrack>& tracks, std::string_view request);

// At most `limit` automatic tracks: first those whose language is `first`, then those whose
// language is `second`, both ignoring ASCII case.
TrackRefs auto_track_for(const std::vector<records::SubtitleTrack>& tracks, std::string_view first,
                         std::string_view second, std::size_t limit);

// The tracks a direct download takes for the requested patterns, in order: for each pattern the
// tracks made by people that it picks; when none and automatic captions are wanted (and the
// pattern is not "all"), the first automatic track of the pattern's language (lower case, ".*"
// dropped), else of that language with "-orig". A track already taken (same language, same
// kind) is not taken again.
TrackRefs select_subtitle_tracks(const std::vector<records::SubtitleTrack>& tracks,
                                 const std::vector<std::string>& patterns, bool auto_subtitles);

// The track's file a direct download fetches: the first "vtt", else "srt", else "ass" file at an
// "http://" or "https://" address that is no HLS playlist (protocol or address naming m3u8).
const records::SubtitleFormat* pick_subtitle_format(const records::SubtitleTrack& track);

}  // namespace nuvex::video::plan
