#pragma once

#include <string_view>

namespace nuvex::log {

// Targets under which third-party libraries' own diagnostics are forwarded into the log.
inline constexpr std::string_view kHttpClientTarget = "curl";
inline constexpr std::string_view kHttpConnectionTarget = "curl::connection";
inline constexpr std::string_view kTorrentEngineTarget = "libtorrent";

// The filter used when NUVEX_LOG is missing or does not parse: everything at info, the HTTP
// client, its connection layer and the BitTorrent engine at warn.
inline constexpr std::string_view kDefaultFilter =
    "info,nuvex_core=info,nuvex_engine=info,curl=warn,curl::connection=warn,libtorrent=warn";

inline constexpr std::string_view kFilterVariable = "NUVEX_LOG";

}  // namespace nuvex::log
