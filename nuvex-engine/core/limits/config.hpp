#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "nuvex-engine/records/proxy_config.hpp"

namespace nuvex::engine::core {

inline constexpr std::string_view kDefaultUserAgent = "VANDU/1.0.9";
inline constexpr std::string_view kDefaultPartSuffix = ".vandupart";

// The smallest range request a download makes, whatever its settings.
inline constexpr std::uint64_t kLeastRequestSize = 65'536;

// The defaults of the settings that a segmented run also carries, given once.
inline constexpr std::uint64_t kDefaultInitialRequestSize = 4'194'304;
inline constexpr std::uint64_t kDefaultMaxRequestSize = 16'777'216;
inline constexpr std::uint32_t kDefaultMaxRetries = 10;

// The engine's configuration: a plain record, copied into the engine and handed out as a shared
// read-only snapshot. `normalized` applies the bounds.
struct EngineConfig {
  // Proxy of every HTTP connection unless a request names its own.
  records::ProxyConfig proxy{records::ProxyConfig::System{}};
  // User-Agent of requests that do not name their own.
  std::string user_agent{kDefaultUserAgent};
  // Suffix of part files; an empty one becomes ".vandupart".
  std::string part_suffix{kDefaultPartSuffix};
  // The ffmpeg program stream jobs use for joining and remuxing.
  std::optional<std::filesystem::path> ffmpeg_path;
  std::chrono::nanoseconds connect_timeout = std::chrono::seconds(15);
  std::chrono::nanoseconds read_timeout = std::chrono::seconds(30);
  // How long a connection limit learned from a server stays in force.
  std::chrono::nanoseconds server_limit_memory = std::chrono::seconds(86'400);
  // Smallest piece the segment table splits a range into; at least 16 KiB.
  std::uint64_t min_split_size = 1'048'576;
  // First range request of a connection; at least 64 KiB.
  std::uint64_t initial_request_size = kDefaultInitialRequestSize;
  // Largest range request; at least `initial_request_size`.
  std::uint64_t max_request_size = kDefaultMaxRequestSize;
  // A writer thread writes a pending run once it reaches this size; 16 KiB to 64 MiB.
  std::uint64_t write_block_size = 1'048'576;
  // Bytes of downloaded data all downloads together may hold before it is written; 4 MiB to 1 GiB.
  std::uint64_t write_buffer_budget = 67'108'864;
  // Most connections to one host over all downloads; none (or 0) for no cap.
  std::optional<std::uint16_t> per_host_limit;
  // Retries after failed attempts before a transfer gives up, unless the request names its own.
  std::uint32_t max_retries = kDefaultMaxRetries;
  // Most connections of one download; 1 to 64.
  std::uint8_t max_connections = 32;
  // Connections of a download that asks for none in particular; 1 to `max_connections`.
  std::uint8_t default_connections = 8;
  // Connections a segmented transfer opens at first; 1 to `max_connections`.
  std::uint8_t start_connections = 4;

  // This configuration with every bound applied.
  EngineConfig normalized() const;

  bool operator==(const EngineConfig&) const = default;
};

}  // namespace nuvex::engine::core
