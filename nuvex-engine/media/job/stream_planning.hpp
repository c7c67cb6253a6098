#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "nuvex-base/url/url.hpp"
#include "nuvex-engine/http/client/http_client.hpp"
#include "nuvex-engine/http/headers/header_map.hpp"
#include "nuvex-engine/media/manifest_kind.hpp"
#include "nuvex-engine/media/stream_plan.hpp"
#include "nuvex-engine/records/engine_error.hpp"
#include "nuvex-engine/records/variant_selection.hpp"

// From a stream's address to its download plan: the playlist or manifest, and for an HLS master
// playlist the chosen variant's and audio rendition's playlists.
namespace nuvex::engine::media {

struct PlannedStream {
  StreamPlan plan;
  url::Url final_url;  // where the playlist or manifest finally came from
};

// The headers of a request to an address.
using HeadersFor = std::function<http::HeaderMap(const std::string& url)>;

// Fetches and plans the stream. A stop ends a fetch with Paused (the caller tells pause from
// cancel). A plan without segments is Unsupported "the stream has no segments".
std::expected<PlannedStream, records::EngineError> plan_stream(const http::HttpClient& client, const HeadersFor& headers,
                                                               const url::Url& url, std::optional<ManifestKind> hint,
                                                               const records::VariantSelection& variant,
                                                               std::stop_token stop);

}  // namespace nuvex::engine::media
