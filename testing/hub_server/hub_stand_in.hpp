#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "testing/fixtures/temp_dir.hpp"
#include "testing/launchers/launch.hpp"
#include "testing/launchers/launch_error.hpp"
#include "testing/launchers/nginx.hpp"

namespace nuvex::testing::hub_server {

// One request as the stand-in logged it.
struct HubRequest {
  std::string method;
  std::string path;  // with the query
  bool authorization = false;
};

// The model hub's stand-in (testing/hub_server/hub_server.py under /usr/bin/python3) on
// 127.0.0.1, with nginx on a second port as the storage host its download links redirect to.
// The fixture repositories are fixtures/repos.json; the script's docstring lists the faults.
class HubStandIn {
 public:
  // The token the gated and private repositories accept.
  static constexpr std::string_view kToken = "hf_standin_token";

  static std::expected<std::unique_ptr<HubStandIn>, launchers::LaunchError> start();

  // "http://127.0.0.1:PORT": what the product takes as its endpoint.
  std::string endpoint() const;
  // The storage host's access log (each line ends "auth=yes|no range=\"…\"").
  std::filesystem::path storage_log() const;
  // The made-up bytes of a repository file, as served.
  std::expected<std::string, std::string> file_bytes(std::string_view kind_folder, std::string_view repo,
                                                     std::string_view path) const;

  std::vector<HubRequest> requests() const;
  bool wait_for(const std::function<bool(const std::vector<HubRequest>&)>& done,
                std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

 private:
  HubStandIn(fixtures::TempDir storage_root, std::unique_ptr<launchers::Nginx> storage, launchers::Launched hub,
             std::filesystem::path storage_dir)
      : storage_root_(std::move(storage_root)),
        storage_(std::move(storage)),
        hub_(std::move(hub)),
        storage_dir_(std::move(storage_dir)) {}
  fixtures::TempDir storage_root_;  // removed after both servers have stopped
  std::unique_ptr<launchers::Nginx> storage_;
  launchers::Launched hub_;
  std::filesystem::path storage_dir_;
};

}  // namespace nuvex::testing::hub_server
