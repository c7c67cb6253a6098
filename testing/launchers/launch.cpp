/*
 * Starts a server binary and hands back a running child process with the folder and ports that
 * belong to it. The folder is made once, while ports, configuration and process are made anew on
 * each attempt, so the callback must be able to run again in the same folder. Only a child that
 * died during the wait earns another attempt; other errors return at once.
 */
#include "testing/launchers/launch.hpp"

#include <sys/stat.h>

#include "testing/launchers/ports.hpp"

namespace nuvex::testing::launchers {

// Counts bytes, so the result may begin in mid-line: a 5000-byte log yields bytes 3000 to 4999. A
// missing or empty file yields an empty string, which lets callers join several logs without
// checks.
std::string log_tail(const std::filesystem::path& path) {
  auto text = fixtures::read_text_file(path);
  if (!text || text->empty()) return {};
  constexpr std::size_t kTail = 2000;
  return text->size() > kTail ? text->substr(text->size() - kTail) : *text;
}

std::expected<Launched, LaunchError> launch(std::string_view binary, std::size_t port_count, const Prepare& prepare) {
  const auto path = find_binary(binary);
  if (!path) return std::unexpected(LaunchError::missing(std::string(binary)));
  auto dir = fixtures::TempDir::create(std::filesystem::path(binary).filename().string());
  if (!dir) return std::unexpected(LaunchError::failure(dir.error()));
  // Servers that drop privileges must still reach their config and files.
  ::chmod(dir->path().c_str(), 0755);

  std::string last_error;
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::vector<std::uint16_t> ports;
    for (std::size_t i = 0; i < port_count; ++i) {
      auto port = free_port();
      if (!port) return std::unexpected(LaunchError::failure(port.error()));
      ports.push_back(*port);
    }
    auto argv = prepare(*dir, ports, *path);
    if (!argv) return std::unexpected(LaunchError::failure(std::string(binary) + ": " + argv.error()));
    ChildProcess::Command command{*argv, *dir / "stdout.log", *dir / "stderr.log", dir->path()};
    auto child = ChildProcess::spawn(command);
    if (!child) return std::unexpected(LaunchError::failure(child.error()));
    bool ready = true;
    // Each port gets its own full waiting time, so the waits add up.
    for (auto port : ports) {
      if (auto listening = wait_until_listening(port, *child); !listening) {
        last_error = std::string(binary) + ": " + listening.error() + "\n" + log_tail(command.stderr_path) +
                     log_tail(command.stdout_path) + log_tail(*dir / "error.log");
        ready = false;
        break;
      }
    }
    if (ready) return Launched{std::move(*dir), std::move(*child), std::move(ports)};
    // Must be read before stop(), after which a slow server could not be told from a dead one. A
    // server still alive after the wait is not retried.
    const bool died = !child->running();
    child->stop();
    if (!died) break;
  }
  return std::unexpected(LaunchError::failure(last_error));
}

}  // namespace nuvex::testing::launchers
