#pragma once

#include <cstdint>
#include <expected>
#include <stop_token>
#include <string>

#include "nuvex-base/url/url.hpp"
#include "nuvex-engine/http/headers/header_map.hpp"
#include "nuvex-engine/records/engine_error.hpp"

namespace nuvex::engine::http {
class HttpClient;
}

namespace nuvex::engine::media {

// The most bytes a playlist or manifest may have.
inline constexpr std::uint64_t max_manifest_bytes = 16ull << 20;

struct FetchedManifest {
  std::string text;   // UTF-8, invalid sequences replaced by U+FFFD
  url::Url final_url;  // the address that finally answered: the base of every relative URI in the text
};

// GETs a playlist or manifest with the job's headers. Send and read failures are `Network` with
// the client's chain of texts; 401 and 407 `AuthRequired`; any other status outside 200..299
// `Http`; a body past 16 MiB, announced or as it arrives, `Unsupported` "manifest too large"; a
// stop `Paused`. Only http and https addresses are fetched (the client's policy).
std::expected<FetchedManifest, records::EngineError> fetch_manifest(const http::HttpClient& client,
                                                                    const http::HeaderMap& headers,
                                                                    const url::Url& url, std::stop_token stop = {});

}  // namespace nuvex::engine::media
