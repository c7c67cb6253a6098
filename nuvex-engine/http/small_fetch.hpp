#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "nuvex-engine/core/engine.hpp"
#include "nuvex-engine/http/headers/header_map.hpp"
#include "nuvex-engine/http/client/http_context.hpp"
#include "nuvex-engine/records/download_request.hpp"
#include "nuvex-engine/records/engine_error.hpp"

// One GET whose whole body is wanted in memory, up to a limit the caller chooses: the first
// bytes behind a captured link, the answers of a web API.
namespace nuvex::engine::http {

class HttpClient;

// The answer, whatever its status.
struct SmallResponse {
  std::uint16_t status = 0;
  std::string final_url;  // the address that finally answered
  HeaderMap headers;
  std::string body;  // at most the limit
};

// A successful answer.
struct SmallFile {
  std::string body;  // at most the limit
  std::string final_url;
  std::optional<std::string> content_type;  // as sent; none when absent or not text
};

// Sends a GET for the request's URL with the client settings, extra headers, cookies and
// referrer a download of it would use; method, body, credentials and mirrors are ignored. A
// success status whose announced length passes the limit fails with `Unsupported` "the file is
// too large" before any body is read, and so does one whose body grows past it; any other
// status has its body cut at the limit. Send and read failures are `Network` with the client's
// chain of texts; a stop gives `Paused`.
std::expected<SmallResponse, records::EngineError> fetch_small_response(const HttpDefaults& defaults,
                                                                        const records::DownloadRequest& request,
                                                                        std::uint64_t limit,
                                                                        std::stop_token stop = {});
std::expected<SmallResponse, records::EngineError> fetch_small_response(const core::Engine& engine,
                                                                        const records::DownloadRequest& request,
                                                                        std::uint64_t limit,
                                                                        std::stop_token stop = {});

// The same for callers that want only a successful body: 401 and 407 give `AuthRequired`, any
// other status outside 200..299 `Http` with the status.
std::expected<SmallFile, records::EngineError> fetch_small(const HttpDefaults& defaults,
                                                           const records::DownloadRequest& request,
                                                           std::uint64_t limit, std::stop_token stop = {});
std::expected<SmallFile, records::EngineError> fetch_small(const core::Engine& engine,
                                                           const records::DownloadRequest& request,
                                                           std::uint64_t limit, std::stop_token stop = {});

// The exchange of `fetch_small_response` on a client the caller built: a GET of `url` with
// `headers`; a successful body past the limit fails with `Unsupported` and the text `too_large`.
std::expected<SmallResponse, records::EngineError> fetch_small_response(const HttpClient& client, HeaderMap headers,
                                                                        std::string url, std::uint64_t limit,
                                                                        std::string_view too_large,
                                                                        std::stop_token stop = {});

// The failure `fetch_small` makes of a status: `AuthRequired` for 401 and 407, `Http` for any
// other status outside 200..299, none for a success.
std::optional<records::EngineError> status_failure(std::uint16_t status);

}  // namespace nuvex::engine::http
