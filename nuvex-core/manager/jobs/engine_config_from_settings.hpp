#pragma once

#include <string_view>

#include "nuvex-core/settings/settings.hpp"
#include "nuvex-engine/core/limits/config.hpp"

namespace nuvex::core::manager::jobs {

// The user agent of downloads whose settings name none: a current desktop browser's, since some
// servers refuse unknown clients. Downloads started from the settings never send the engine's
// own built-in one.
inline constexpr std::string_view kBrowserUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/141.0.0.0 Safari/537.36";

// The engine's configuration from the settings, on the engine's defaults:
// - proxy: proxy_from_settings of the proxy section;
// - user agent: `connection.userAgent` exactly as typed when it holds anything but white space,
//   else kBrowserUserAgent;
// - the numeric settings brought into the engine's range of their row of settings/bounds.hpp:
//   most and default connections of a download (`downloads.maxConnections` and
//   `downloads.defaultConnections`, 0 taken as 1 and above 32 as 32; 4 at the start), connect
//   and read time-outs (`connection.connectTimeoutSecs` at least 3 s, `connection.readTimeoutSecs`
//   at least 5 s), retries (`downloads.maxRetries`, at least 1) and the per-host cap
//   (`connection.maxConnectionsPerHost` up to 65535, none for 0);
// - a learned server limit is kept a day; sizes 1 MiB (split), 4 MiB (first request), 16 MiB
//   (largest request), 1 MiB (write block), 64 MiB (write-buffer budget); part suffix ".vandupart";
// - ffmpeg: `video.ffmpegPath` trimmed, none when blank.
// The engine applies its own bounds once more when it takes the result (EngineConfig::normalized).
engine::core::EngineConfig engine_config_from_settings(const settings::Settings& settings);

}  // namespace nuvex::core::manager::jobs
