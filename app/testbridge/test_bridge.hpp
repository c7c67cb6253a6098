#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/setup.hpp"
#include "app/testbridge/bridge_server.hpp"
#include "nuvex-video/releases/tool_sources.hpp"

// `vandu --test-bridge=127.0.0.1:0`: the program's shell and dispatcher on a plain GLib loop,
// without GTK or a display, its pages reached over the test bridge.
namespace nuvex::app::testbridge {

// The address of `--test-bridge=HOST:PORT` among the arguments; none without the flag.
std::optional<std::string> test_bridge_flag(const std::vector<std::string>& args);

// Whether `--test-bridge-endpoint` is among the arguments: the run then serves the loopback
// endpoint (and writes ipc.json) as the desktop does, for the browser extension through its host.
bool test_bridge_endpoint_flag(const std::vector<std::string>& args);

// The FILE of `--update-key FILE`: the public key the run checks update packages against instead
// of the built-in one (a minisign .pub file or its base64). Test-bridge runs only.
std::optional<std::string> test_bridge_update_key_flag(const std::vector<std::string>& args);

// The V of `--app-version V`: the version the run plays (`update::set_test_running_version`).
std::optional<std::string> test_bridge_app_version_flag(const std::vector<std::string>& args);

// The account service of the run: `--account-service URL`, `--account-key KEY` and
// `--ca-file FILE` each replace that part of `built_in` (the stand-in of the tests). The same CA
// file is what the run's downloads trust (a bundle may hold the stand-in's and a server's CA).
account::AccountService test_bridge_account_service(const std::vector<std::string>& args,
                                                    account::AccountService built_in);

// Where the run's video tool installs fetch from: `--tool-release-host URL` (an https scheme and
// host) trusting `--tool-release-ca FILE`. Without the host, a closed port of 127.0.0.1
// (`kNoToolReleaseHost`), so a test run never reaches the real release host. The SponsorBlock
// service likewise: `--sponsorblock-url URL`, checked against the same CA, else that closed port.
inline constexpr std::string_view kNoToolReleaseHost = "https://127.0.0.1:9";
std::expected<video::releases::ToolSources, std::string> test_bridge_tool_sources(const std::vector<std::string>& args);

// Splits "HOST:PORT" (PORT 0 to 65535).
std::expected<std::pair<std::string, std::uint16_t>, std::string> split_address(const std::string& address);

struct TestBridgeRun {
  std::string address;  // HOST:PORT
  PageFiles files;
  // The shell's context without host, pages or managed state: the run fills those.
  shell::ShellContext context;
  // Starts the program again in place of the process (an update whose package did not start).
  std::function<void()> restart;
};

// Runs setup on the loop's host, starts the server, prints
// "test-bridge http://127.0.0.1:PORT/ token T" and runs the loop until the exit; gives the exit
// code (101 when setup or the server fails, with the reason on standard error).
int run_test_bridge(TestBridgeRun run);

}  // namespace nuvex::app::testbridge
