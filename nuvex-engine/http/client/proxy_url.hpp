#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "nuvex-engine/records/engine_error.hpp"

namespace nuvex::engine::http {

// The proxy address as a URL: "http://" or "socks5h://" put in front when it has no scheme,
// "socks5" turned into "socks5h" for a SOCKS proxy (the proxy resolves names), the user name and
// password percent-encoded into it when a user name is given. Failures are `InvalidUrl`
// "proxy: {}". Texts with credentials in them must never be logged; the client passes proxy
// credentials separately and calls this without them.
std::expected<std::string, records::EngineError> proxy_url_with_credentials(
    std::string_view url, const std::optional<std::string>& username, const std::optional<std::string>& password,
    bool socks);

}  // namespace nuvex::engine::http
