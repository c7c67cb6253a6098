#pragma once

#include <expected>
#include <optional>
#include <string_view>

#include "nuvex-base/url/url.hpp"
#include "nuvex-engine/records/engine_error.hpp"

namespace nuvex::engine::media {

enum class ManifestKind { Hls, Dash };

// Tells an HLS playlist from a DASH manifest. A hint is returned as it is; otherwise a path
// ending in ".m3u8" or ".m3u" (any case) or a text beginning with "#EXTM3U" after white space is
// HLS, then a path ending in ".mpd" or a text containing "<MPD" is DASH. Anything else is
// `Unsupported` "not an HLS playlist or DASH manifest".
std::expected<ManifestKind, records::EngineError> detect_manifest_kind(std::optional<ManifestKind> hint,
                                                                       const url::Url& url, std::string_view text);

}  // namespace nuvex::engine::media
