#include "nuvex-base/text/byte_units.hpp"
#include "nuvex-core/manager/jobs/engine_config_from_settings.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>

#include "nuvex-base/text/white_space.hpp"
#include "nuvex-core/manager/jobs/proxy_from_settings.hpp"

namespace nuvex::core::manager::jobs {
namespace {

constexpr std::uint8_t kMostConnections = 32;
constexpr std::uint8_t kStartConnections = 4;
constexpr std::uint64_t kLeastConnectSecs = 3;
constexpr std::uint64_t kLeastReadSecs = 5;
constexpr std::uint32_t kMostPerHost = 65'535;
std::uint8_t connection_count(std::uint8_t wanted) { return std::clamp<std::uint8_t>(wanted, 1, kMostConnections); }

// At least `least` seconds; a count of seconds too large for the engine's nanoseconds is held at
// the largest that fits rather than wrapping round to a negative time-out.
std::chrono::nanoseconds timeout(std::uint64_t secs, std::uint64_t least) {
  constexpr auto most = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::nanoseconds::max()).count());
  return std::chrono::seconds(static_cast<std::int64_t>(std::clamp(secs, least, most)));
}

}  // namespace

engine::core::EngineConfig engine_config_from_settings(const settings::Settings& settings) {
  engine::core::EngineConfig config;
  config.proxy = proxy_from_settings(settings.proxy);
  const std::string& agent = settings.connection.user_agent;
  config.user_agent = text::trim(agent).empty() ? std::string(kBrowserUserAgent) : agent;
  config.max_connections = connection_count(settings.downloads.max_connections);
  config.default_connections = connection_count(settings.downloads.default_connections);
  config.start_connections = kStartConnections;
  config.connect_timeout = timeout(settings.connection.connect_timeout_secs, kLeastConnectSecs);
  config.read_timeout = timeout(settings.connection.read_timeout_secs, kLeastReadSecs);
  config.max_retries = std::max<std::uint32_t>(settings.downloads.max_retries, 1);
  const std::uint32_t per_host = settings.connection.max_connections_per_host;
  config.per_host_limit =
      per_host == 0 ? std::nullopt
                    : std::optional<std::uint16_t>(static_cast<std::uint16_t>(std::min(per_host, kMostPerHost)));
  config.server_limit_memory = std::chrono::seconds(86'400);
  config.min_split_size = MiB;
  config.initial_request_size = 4 * MiB;
  config.max_request_size = 16 * MiB;
  config.write_block_size = MiB;
  config.write_buffer_budget = 64 * MiB;
  config.part_suffix = std::string(engine::core::kDefaultPartSuffix);
  const std::string_view ffmpeg = text::trim(settings.video.ffmpeg_path);
  config.ffmpeg_path =
      ffmpeg.empty() ? std::nullopt : std::optional<std::filesystem::path>(std::filesystem::path(ffmpeg));
  return config;
}

}  // namespace nuvex::core::manager::jobs
