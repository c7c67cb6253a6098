#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/fixtures/temp_dir.hpp"
#include "testing/launchers/child_process.hpp"
#include "testing/launchers/launch_error.hpp"

namespace nuvex::testing::launchers {

// A real server running from its own temporary folder.
struct Launched {
  fixtures::TempDir dir;
  ChildProcess child;
  std::vector<std::uint16_t> ports;
};

// Writes the config for the given ports into the folder and returns the command line (argv[0] is
// the binary's path, passed in).
using Prepare = std::function<std::expected<std::vector<std::string>, std::string>(
    const fixtures::TempDir& dir, const std::vector<std::uint16_t>& ports, const std::filesystem::path& binary)>;

// Finds `binary`, makes the folder, picks `port_count` free loopback ports, starts the server and
// waits until every port listens. A server that dies at once (a port taken meanwhile) is tried
// again on new ports, up to three times. Errors carry the server's own output.
std::expected<Launched, LaunchError> launch(std::string_view binary, std::size_t port_count, const Prepare& prepare);

// The last lines of a log file, for error messages.
std::string log_tail(const std::filesystem::path& path);

}  // namespace nuvex::testing::launchers
