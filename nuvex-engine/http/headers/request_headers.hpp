#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-engine/http/headers/header_map.hpp"
#include "nuvex-engine/records/download_request.hpp"
#include "nuvex-engine/records/engine_error.hpp"

namespace nuvex::engine::http {

// The default header map of a request: the extra headers in order (trimmed; those the engine
// or the client sets itself dropped), `Cookie` and `Referer` from their own fields replacing any
// extra ones, `Accept-Encoding: identity`, and `Accept: */*` unless one was given. A bad name or
// a value with a control character fails with `InvalidUrl` "header {name}".
std::expected<HeaderMap, records::EngineError> build_request_headers(
    const std::vector<records::HeaderPair>& headers, const std::optional<std::string>& cookies,
    const std::optional<std::string>& referer);

}  // namespace nuvex::engine::http
