#include "testing/torrent/transmission_peer.hpp"

#include <sys/stat.h>

#include <string>

#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::testing::torrent {

namespace {

// The file its finish script leaves in the launch folder.
constexpr std::string_view kCompleteMarker = "complete";

// Loopback only, nothing that finds peers or opens ports by itself, no limits, no RPC server;
// the log at the info level (its announces and the peers it hears of).
std::string settings_json(std::uint16_t port) {
  return R"({
  "bind-address-ipv4": "127.0.0.1",
  "bind-address-ipv6": "::1",
  "peer-port": )" + std::to_string(port) + R"(,
  "peer-port-random-on-start": false,
  "dht-enabled": false,
  "lpd-enabled": false,
  "pex-enabled": false,
  "utp-enabled": false,
  "port-forwarding-enabled": false,
  "rpc-enabled": false,
  "blocklist-enabled": false,
  "watch-dir-enabled": false,
  "alt-speed-enabled": false,
  "speed-limit-down-enabled": false,
  "speed-limit-up-enabled": false,
  "message-level": 2
}
)";
}

}  // namespace

std::expected<std::unique_ptr<TransmissionPeer>, launchers::LaunchError> TransmissionPeer::start(
    const std::filesystem::path& torrent, const std::filesystem::path& folder, TransmissionRole role) {
  auto launched = launchers::launch(
      "transmission-cli", 1,
      [&](const fixtures::TempDir& dir, const std::vector<std::uint16_t>& ports,
          const std::filesystem::path& binary) -> std::expected<std::vector<std::string>, std::string> {
        const auto config = dir / "config";
        std::error_code ec;
        std::filesystem::remove_all(config, ec);  // a retry on new ports starts afresh
        std::filesystem::create_directories(config, ec);
        if (ec) return std::unexpected("create " + config.string() + ": " + ec.message());
        if (auto written = fixtures::write_text_file(config / "settings.json", settings_json(ports.front()));
            !written) {
          return std::unexpected(written.error());
        }
        std::vector<std::string> argv{binary.string(), "-g", config.string(), "-w", folder.string()};
        if (role == TransmissionRole::download) {
          // transmission-cli keeps seeding once done: its finish script marks the end and stops it.
          const auto script = dir / "finished.sh";
          const auto marker = dir / kCompleteMarker;
          auto written = fixtures::write_text_file(
              script, "#!/bin/sh\n: > '" + marker.string() + "'\nkill -INT \"$PPID\"\n");
          if (!written) return std::unexpected(written.error());
          ::chmod(script.c_str(), 0755);
          argv.insert(argv.end(), {"-f", script.string()});
        }
        argv.push_back(torrent.string());
        return argv;
      });
  if (!launched) return std::unexpected(launched.error());
  return std::unique_ptr<TransmissionPeer>(new TransmissionPeer(std::move(*launched)));
}

std::filesystem::path TransmissionPeer::complete_marker() const { return launched_.dir / kCompleteMarker; }

bool TransmissionPeer::wait_complete(std::chrono::milliseconds bound) {
  return launched_.child.wait(bound).has_value() && std::filesystem::exists(complete_marker());
}

std::string TransmissionPeer::log_tail() const {
  return launchers::log_tail(launched_.dir / "stderr.log") + launchers::log_tail(launched_.dir / "stdout.log");
}

}  // namespace nuvex::testing::torrent
