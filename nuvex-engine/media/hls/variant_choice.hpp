#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "nuvex-base/url/url.hpp"
#include "nuvex-engine/media/hls/playlist.hpp"
#include "nuvex-engine/media/stream_plan.hpp"
#include "nuvex-engine/records/engine_error.hpp"
#include "nuvex-engine/records/variant_selection.hpp"

namespace nuvex::engine::media {

// The stream probe's list for HLS text: one row per variant that is not an I-frame variant, its
// URI resolved against the playlist's URL (the playlist's URL itself when it does not resolve);
// a media playlist is one row with the playlist's URL. Unreadable text is `Hls` "invalid
// playlist".
std::expected<std::vector<StreamVariant>, records::EngineError> parse_hls_playlist(std::string_view text,
                                                                                  const url::Url& playlist_url);

// The variants a choice counts: those not from EXT-X-I-FRAME-STREAM-INF, in playlist order.
std::vector<HlsVariantStream> playable_variants(const HlsMasterPlaylist& master);

// The index of the variant to download among `variants` (see `playable_variants`): best is the
// highest BANDWIDTH (the last of equals); max_height the highest BANDWIDTH among those with a
// RESOLUTION no taller than the limit (the last of equals), else the lowest BANDWIDTH of all
// (the first of equals); index must exist.
std::expected<std::size_t, records::EngineError> choose_hls_variant(const std::vector<HlsVariantStream>& variants,
                                                                   const records::VariantSelection& selection);

// The AUDIO rendition of `group_id` that has a URI, DEFAULT=YES first, then AUTOSELECT=YES, then
// playlist order; none when the group has no such rendition.
std::optional<HlsRendition> choose_hls_audio_rendition(const std::vector<HlsRendition>& renditions,
                                                       std::string_view group_id);

}  // namespace nuvex::engine::media
