#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "nuvex-base/url/url.hpp"
#include "nuvex-engine/media/hls/playlist.hpp"
#include "nuvex-engine/media/stream_plan.hpp"
#include "nuvex-engine/records/engine_error.hpp"

namespace nuvex::engine::media {

// A variant's or rendition's playlist: unreadable text is `Hls` "invalid playlist", a master
// playlist `Hls` "nested master playlist".
std::expected<HlsMediaPlaylist, records::EngineError> parse_hls_media_playlist(std::string_view text);

// Turns one media playlist into a track: every segment's absolute URL, byte range and AES-128
// key with its IV, each init section (EXT-X-MAP) once before the first segment that uses it,
// with the key that was in effect where the map was written. `text` is the playlist's text (the
// keys of init sections are read from it), `playlist` its reading, `playlist_url` the address it
// was finally fetched from. A playlist without EXT-X-ENDLIST is refused as live before anything
// else; SAMPLE-AES and other methods than NONE and AES-128 are refused; a plan of more than
// 200000 items is refused.
std::expected<TrackPlan, records::EngineError> plan_hls_media_playlist(std::string label, bool audio,
                                                                      std::string_view text,
                                                                      const HlsMediaPlaylist& playlist,
                                                                      const url::Url& playlist_url);

}  // namespace nuvex::engine::media
