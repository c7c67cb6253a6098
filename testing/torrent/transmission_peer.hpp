#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "testing/launchers/launch.hpp"

// Another client in a loopback swarm: transmission-cli (Transmission 3.00) on 127.0.0.1 and ::1
// only, without DHT, local discovery, peer exchange, uTP, port mapping or its RPC server, with a
// configuration folder of its own.
//
// Transmission drops every peer on 127.0.0.0/8 or ::1 that it learns (from a tracker, a magnet or
// peer exchange): it announces and hears of the other peers but never connects to them. A
// connection from such a peer it does accept, so in a loopback swarm the other side dials
// Transmission, which a session of ours does once the tracker names it.
namespace nuvex::testing::torrent {

// A downloading peer ends once it has the whole torrent (its finish script stops it); a seed
// runs until it is dropped (Transmission runs that script at once for content already whole).
enum class TransmissionRole { seed, download };

class TransmissionPeer {
 public:
  // Starts transmission-cli on the .torrent at `torrent`, over `folder` (the parent of the
  // torrent's content: what is there is checked and seeded, the rest downloaded), and waits until
  // its peer port listens.
  static std::expected<std::unique_ptr<TransmissionPeer>, launchers::LaunchError> start(
      const std::filesystem::path& torrent, const std::filesystem::path& folder, TransmissionRole role);

  std::uint16_t port() const { return launched_.ports.front(); }
  // A downloading peer: waits, up to `bound`, until it has the whole torrent (its finish script
  // has run and ended it); false, with the reason in `log_tail()`, when the bound passes or it
  // ends otherwise.
  bool wait_complete(std::chrono::milliseconds bound);
  // Whether transmission-cli still runs.
  bool running() { return launched_.child.running(); }
  // The end of its log, for failure messages.
  std::string log_tail() const;

 private:
  explicit TransmissionPeer(launchers::Launched launched) : launched_(std::move(launched)) {}
  std::filesystem::path complete_marker() const;
  launchers::Launched launched_;
};

}  // namespace nuvex::testing::torrent
