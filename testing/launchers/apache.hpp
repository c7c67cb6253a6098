#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "testing/launchers/launch.hpp"
#include "testing/launchers/launch_error.hpp"

namespace nuvex::testing::launchers {

// apache2 (mod_auth_digest) on 127.0.0.1 serving a copy of the files of `root`, every path behind
// HTTP Digest authentication for one user of `realm`. Run straight from the binary with its own
// minimal config (`apache2 -f conf -DFOREGROUND`), never through the system service.
class ApacheDigest {
 public:
  struct Options {
    std::filesystem::path root;
    std::string user = "tester";
    std::string password = "secret";
    std::string realm = "vandu-tests";
  };

  static std::expected<std::unique_ptr<ApacheDigest>, LaunchError> start(const Options& options);

  std::uint16_t port() const { return launched_.ports.at(0); }
  std::string url(std::string_view path) const;
  const std::filesystem::path& folder() const { return launched_.dir.path(); }

 private:
  explicit ApacheDigest(Launched launched) : launched_(std::move(launched)) {}
  Launched launched_;
};

}  // namespace nuvex::testing::launchers
