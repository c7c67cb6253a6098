#pragma once

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "nuvex-engine/http/client/http_client.hpp"
#include "nuvex-video/errors/video_error.hpp"
#include "nuvex-video/releases/tool_sources.hpp"

namespace nuvex::video::releases {

using errors::VideoError;

inline constexpr std::string_view kToolsUserAgent = "VANDU/1.0.9 (nuvex-video)";
inline constexpr std::chrono::seconds kToolsConnectTimeout{20};
inline constexpr std::chrono::seconds kToolsReadTimeout{60};  // each wait for data, no whole-request limit

// The two clients of one tool operation, built from one snapshot: `download` follows up to 10
// redirects (checksum files, release files), `lookup` follows none (the latest-release page, whose
// redirect names the tag). Both speak https only, redirects included, check certificates against
// the sources' CA (or the system's roots), send the tools' User-Agent and decode nothing, so a
// digest covers the bytes as sent. `release_host` is the base every release address starts with.
struct ToolClients {
  engine::http::HttpClient download;
  engine::http::HttpClient lookup;
  std::string release_host;
};

// One tool client. `proxy` (the video settings' proxy) must be an http, https, socks5 or socks5h
// URL with a host; anything else fails with `VideoError::Http` before any request is sent.
std::expected<engine::http::HttpClient, VideoError> tools_http_client(const std::optional<std::string>& proxy,
                                                                      bool follow_redirects,
                                                                      const ToolSources& sources);

// Both clients of an operation: the first failure.
std::expected<ToolClients, VideoError> tools_http_clients(const std::optional<std::string>& proxy,
                                                          const ToolSources& sources);

// `VideoError::Http` for a failure of a request to `url`, naming the host when the client's text
// does not already: "cannot reach github.com: error sending request: operation timed out". A
// stop is `VideoError::Cancelled`.
VideoError http_error(const engine::http::ClientError& error, std::string_view url);

}  // namespace nuvex::video::releases
