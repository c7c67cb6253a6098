/*
 * Builds the engine's configuration in one pass from three sources: stored numbers brought into
 * range by their bounds rows, constants fixed here, and texts that have a fallback when blank.
 * Most numbers go through the two helpers, which need the row to yield a value; the per-host cap
 * is handled apart because there no value is a meaningful answer.
 */
#include "nuvex-base/text/byte_units.hpp"
#include "nuvex-core/manager/jobs/engine_config_from_settings.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "nuvex-base/text/white_space.hpp"
#include "nuvex-core/manager/jobs/proxy_from_settings.hpp"
#include "nuvex-core/settings/bounds.hpp"

namespace nuvex::core::manager::jobs {
namespace {

constexpr std::uint8_t kStartConnections = 4;

// A stored value brought into the engine's range of its row (the rows' ranges fit the members).
template <typename Out>
Out engine_value(const settings::bounds::SettingBound& row, std::uint64_t stored) {
  // Both dereferences rely on the row having an engine range and on apply giving a value, so a row
  // where 0 means "none" must not come through here.
  return static_cast<Out>(*row.engine->apply(stored));
}

// At least the row's least seconds; a count of seconds too large for the engine's nanoseconds is
// held at the largest that fits rather than wrapping round to a negative time-out.
std::chrono::nanoseconds engine_timeout(const settings::bounds::SettingBound& row, std::uint64_t secs) {
  // With 64-bit nanoseconds this is 9,223,372,036 s. If the row lets 10,000,000,000 through, the
  // time-out is held at that limit.
  constexpr auto most = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::nanoseconds::max()).count());
  return std::chrono::seconds(static_cast<std::int64_t>(std::min(*row.engine->apply(secs), most)));
}

}  // namespace

engine::core::EngineConfig engine_config_from_settings(const settings::Settings& settings) {
  engine::core::EngineConfig config;
  config.proxy = proxy_from_settings(settings.proxy);
  const std::string& agent = settings.connection.user_agent;
  // The trim only decides whether the text is blank: " Agent" is passed on with its leading space,
  // while two spaces give the browser's.
  config.user_agent = text::trim(agent).empty() ? std::string(kBrowserUserAgent) : agent;
  const settings::Downloads& downloads = settings.downloads;
  const settings::Connection& connection = settings.connection;
  config.max_connections = engine_value<std::uint8_t>(settings::bounds::kMaxConnections, downloads.max_connections);
  config.default_connections =
      engine_value<std::uint8_t>(settings::bounds::kDefaultConnections, downloads.default_connections);
  config.start_connections = kStartConnections;
  config.connect_timeout = engine_timeout(settings::bounds::kConnectTimeoutSecs, connection.connect_timeout_secs);
  config.read_timeout = engine_timeout(settings::bounds::kReadTimeoutSecs, connection.read_timeout_secs);
  config.max_retries = engine_value<std::uint32_t>(settings::bounds::kMaxRetries, downloads.max_retries);
  // Kept optional instead of going through engine_value: a stored 0 gives no value and so no cap,
  // while 8 gives a cap of 8.
  const auto per_host = settings::bounds::kMaxConnectionsPerHost.engine->apply(connection.max_connections_per_host);
  config.per_host_limit = per_host ? std::optional<std::uint16_t>(static_cast<std::uint16_t>(*per_host)) : std::nullopt;
  config.server_limit_memory = std::chrono::seconds(86'400);
  config.min_split_size = MiB;
  config.initial_request_size = 4 * MiB;
  config.max_request_size = 16 * MiB;
  config.write_block_size = MiB;
  config.write_buffer_budget = 64 * MiB;
  config.part_suffix = std::string(engine::core::kDefaultPartSuffix);
  // The view is only read during this call; the path makes its own copy of the characters, so the
  // result does not depend on how long the settings live.
  const std::string_view ffmpeg = text::trim(settings.video.ffmpeg_path);
  config.ffmpeg_path =
      ffmpeg.empty() ? std::nullopt : std::optional<std::filesystem::path>(std::filesystem::path(ffmpeg));
  return config;
}

}  // namespace nuvex::core::manager::jobs
