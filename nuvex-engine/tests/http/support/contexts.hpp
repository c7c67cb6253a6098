#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "nuvex-engine/http/fetcher.hpp"
#include "nuvex-engine/http/client/http_context.hpp"

namespace nuvex::engine::http::test {

// Direct connections, a fixed user agent, time-outs long enough never to end a test by accident.
HttpDefaults loopback_defaults();

// A GET request for `url` with the given tweaks applied to a default request.
records::DownloadRequest request_for(std::string url);

// The shared context of the request; fails the calling test when it cannot be built.
std::shared_ptr<HttpContext> context_for(const records::DownloadRequest& request,
                                         const HttpDefaults& defaults = loopback_defaults());

// A header map holding one field.
HeaderMap with(std::string_view name, std::string value);

// Reads the rest of the body.
std::expected<std::string, FetchError> read_body(HttpResponse& response, std::stop_token stop = {});

}  // namespace nuvex::engine::http::test
