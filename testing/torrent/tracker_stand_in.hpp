#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

// A BitTorrent tracker on 127.0.0.1: HTTP GET "/announce" with the usual query, answered with
// the swarm's other peers in compact form (all on 127.0.0.1); "event=stopped" leaves the swarm.
namespace nuvex::testing::torrent {

class TrackerStandIn {
 public:
  static std::expected<std::unique_ptr<TrackerStandIn>, std::string> start();
  ~TrackerStandIn();
  TrackerStandIn(const TrackerStandIn&) = delete;
  TrackerStandIn& operator=(const TrackerStandIn&) = delete;

  // "http://127.0.0.1:<port>/announce"
  std::string announce_url() const;
  // The ports announced for a torrent (40 lower-case hex digits), and all announces so far.
  std::set<std::uint16_t> peers_of(const std::string& info_hash) const;
  std::uint64_t announces() const;

 private:
  TrackerStandIn() = default;
  void serve(std::stop_token stop);
  void answer(int client);

  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::jthread thread_;
  mutable std::mutex mutex_;  // "tracker swarm lock"
  std::map<std::string, std::set<std::uint16_t>> swarms_;
  std::uint64_t announces_ = 0;
};

}  // namespace nuvex::testing::torrent
