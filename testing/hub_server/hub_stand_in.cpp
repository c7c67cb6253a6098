#include "testing/hub_server/hub_stand_in.hpp"

#include <nlohmann/json.hpp>

#include <sstream>

#include "testing/fixtures/eventually.hpp"
#include "testing/fixtures/temp_dir.hpp"

#ifndef VANDU_SOURCE_DIR
#error "VANDU_SOURCE_DIR is set by testing/hub_server/CMakeLists.txt"
#endif

namespace nuvex::testing::hub_server {
namespace {

constexpr std::string_view kHubPython = "/usr/bin/python3";

std::filesystem::path hub_script() {
  return std::filesystem::path(VANDU_SOURCE_DIR) / "testing" / "hub_server" / "hub_server.py";
}

}  // namespace

std::expected<std::unique_ptr<HubStandIn>, launchers::LaunchError> HubStandIn::start() {
  auto storage_root = fixtures::TempDir::create("hub-storage");
  if (!storage_root) return std::unexpected(launchers::LaunchError::failure(storage_root.error()));
  const std::filesystem::path storage_dir = storage_root->path() / "files";
  std::error_code ec;
  std::filesystem::create_directories(storage_dir, ec);
  if (ec) return std::unexpected(launchers::LaunchError::failure(ec.message()));
  // Storage has to run before the hub, because its URL is one of the hub's command-line arguments.
  auto storage = launchers::Nginx::start({.root = storage_dir, .limit_rate = 32 * 1024, .tls = false});
  if (!storage) return std::unexpected(storage.error());
  const std::string storage_base = (*storage)->url("");
  auto launched = launchers::launch(
      kHubPython, 1,
      [&](const fixtures::TempDir& dir, const std::vector<std::uint16_t>& ports,
          const std::filesystem::path& binary) -> std::expected<std::vector<std::string>, std::string> {
        return std::vector<std::string>{binary.string(),       hub_script().string(),
                                        "--port",              std::to_string(ports.at(0)),
                                        "--log",               (dir.path() / "requests.jsonl").string(),
                                        "--storage-dir",       storage_dir.string(),
                                        "--storage-base",      storage_base,
                                        "--token",             std::string(kToken)};
      });
  if (!launched) return std::unexpected(launched.error());
  // storage_dir is a path of its own, so it stays usable after storage_root has been moved.
  return std::unique_ptr<HubStandIn>(
      new HubStandIn(std::move(*storage_root), std::move(*storage), std::move(*launched), storage_dir));
}

std::string HubStandIn::endpoint() const { return "http://127.0.0.1:" + std::to_string(hub_.ports.at(0)); }

std::filesystem::path HubStandIn::storage_log() const { return storage_->folder() / "access.log"; }

std::expected<std::string, std::string> HubStandIn::file_bytes(std::string_view kind_folder, std::string_view repo,
                                                               std::string_view path) const {
  // The parts must be relative: with std::filesystem, an absolute part would discard everything
  // before it, including the storage folder.
  return fixtures::read_text_file(storage_dir_ / kind_folder / repo / path);
}

std::vector<HubRequest> HubStandIn::requests() const {
  std::vector<HubRequest> out;
  auto text = fixtures::read_text_file(hub_.dir.path() / "requests.jsonl");
  // A log that cannot be read counts as no requests, so polling may begin before the hub has
  // written anything.
  if (!text) return out;
  std::istringstream lines(*text);
  std::string line;
  while (std::getline(lines, line)) {
    // A line still being written has no end yet and is read next time.
    if (lines.eof()) break;
    // With exceptions turned off, a malformed line gives a discarded value and is skipped instead
    // of ending the test.
    const auto entry = nlohmann::json::parse(line, nullptr, false);
    if (entry.is_discarded()) continue;
    // A key missing from the entry takes the default given here: an empty string, or false for the
    // authorization.
    out.push_back(HubRequest{entry.value("method", ""), entry.value("path", ""), entry.value("authorization", false)});
  }
  return out;
}

bool HubStandIn::wait_for(const std::function<bool(const std::vector<HubRequest>&)>& done,
                          std::chrono::milliseconds limit) const {
  // Each try rereads the whole log, so `done` gets all requests since the start, not just the new
  // ones, and may be called many times.
  return fixtures::eventually([&] { return done(requests()); }, limit);
}

}  // namespace nuvex::testing::hub_server
