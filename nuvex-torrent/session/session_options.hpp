#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

// How the torrent session's engine is set up, beside what the application always sets.
namespace nuvex::torrent {

// Fetches a .torrent link's bytes (http or https only, at most `limit` bytes); the error's text.
using LinkFetcher =
    std::function<std::expected<std::string, std::string>(const std::string& url, std::uint64_t limit, std::stop_token)>;

struct SessionOptions {
  // Each unset: the engine's default.
  std::optional<std::string> listen_interfaces;
  std::optional<bool> dht;
  std::optional<bool> local_discovery;
  std::optional<bool> upnp;
  std::optional<bool> natpmp;
  std::optional<std::string> dht_bootstrap_nodes;
  // Several connections from one address (peers on one machine).
  std::optional<bool> connections_per_address;
  // Peer connections over uTP (the engine's UDP transport) as well as TCP, both ways.
  std::optional<bool> utp;
  // How long a peer that went away waits before it is asked again (the engine's default: 60 s).
  std::optional<std::chrono::seconds> reconnect_delay;
  // Fetches .torrent links; unset: a plain GET through the HTTP client, 30 s at most.
  LinkFetcher fetch_link;
  // How often changed torrents have their state written, and how long the stop waits for it.
  std::chrono::milliseconds save_interval = std::chrono::seconds(60);
  std::chrono::milliseconds stop_bound = std::chrono::seconds(10);

  // The engine's defaults.
  static SessionOptions production() { return {}; }
  // For tests and the developer tool: 127.0.0.1 on a free port, no DHT, local discovery or port
  // mapping, no bootstrap nodes; nothing leaves the machine. A peer that went away (a torrent
  // paused and resumed) is asked again after 1 s. Peers meet over TCP only: uTP's congestion
  // control, led by delay, takes a loaded machine's scheduling for a full link and slows to a
  // fraction of what the loopback carries.
  static SessionOptions loopback();
};

// The largest .torrent a link may give, and how long fetching it may take.
inline constexpr std::uint64_t kTorrentLinkLimit = 16ULL * 1024 * 1024;
inline constexpr std::chrono::seconds kTorrentLinkTimeout{30};

// The default link fetcher: refuses anything but http(s), then GETs through the HTTP client.
std::expected<std::string, std::string> fetch_torrent_link(const std::string& url, std::uint64_t limit,
                                                           std::stop_token stop);

}  // namespace nuvex::torrent
