#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "testing/http_server/request_log.hpp"

namespace nuvex::testing::http_server::detail {

// Parses a request head (request line and fields, up to and without the blank line) into
// method, target, path, version, headers and range; none when the request line is malformed.
std::optional<LoggedRequest> parse_request_head(std::string_view head);

// The Content-Length of a parsed request (0 when absent or invalid).
std::size_t request_body_length(const LoggedRequest& request);

// Whether the client waits for "100 Continue" before sending the body.
bool expects_continue(const LoggedRequest& request);

// Whether the connection stays open after answering this request.
bool wants_keep_alive(const LoggedRequest& request);

}  // namespace nuvex::testing::http_server::detail
