#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "nuvex-engine/records/download_request.hpp"
#include "nuvex-engine/records/engine_error.hpp"
#include "nuvex-engine/records/proxy_config.hpp"

// The command line of vandu-fetch turned into engine records.
namespace nuvex::tools::fetch {

// "0", "1500", "500k" (1000s), "1M", "2Mi" (1024s), "1G": bytes a second.
std::expected<std::uint64_t, engine::records::EngineError> parse_rate(std::string_view text);

// "none", "system", "http://host:port", "socks5://host:port".
std::expected<engine::records::ProxyConfig, engine::records::EngineError> parse_proxy(std::string_view text);

std::expected<engine::records::DownloadRequest, engine::records::EngineError> build_request(
    std::string url, const std::string& dir, const std::string& name, std::string_view limit,
    std::string_view checksum, std::string_view conflict, bool server_time);

}  // namespace nuvex::tools::fetch
