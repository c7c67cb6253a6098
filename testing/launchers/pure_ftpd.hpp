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

// pure-ftpd on 127.0.0.1 from its own folder: one virtual user (a puredb made with pure-pw, no
// system account), no anonymous login, serving `files()` with passive data connections. With
// `tls`, explicit TLS is offered (plain logins still allowed) with the test CA's certificate.
// `max_per_ip` connections from one address at most (0: no limit); the next one gets 421.
class PureFtpd {
 public:
  struct Options {
    std::string user = "joe";
    std::string password = "secret";
    bool tls = false;
    unsigned max_per_ip = 0;
  };

  static std::expected<std::unique_ptr<PureFtpd>, LaunchError> start(const Options& options);

  std::uint16_t port() const { return launched_.ports.at(0); }
  // "ftp://127.0.0.1:<port><path>" (or ftps), without the login.
  std::string url(std::string_view path, bool secure = false) const;
  const std::filesystem::path& files() const { return files_; }
  std::string ca_file() const { return ca_file_; }
  const std::filesystem::path& folder() const { return launched_.dir.path(); }

 private:
  PureFtpd(Launched launched, std::filesystem::path files, std::string ca_file)
      : launched_(std::move(launched)), files_(std::move(files)), ca_file_(std::move(ca_file)) {}
  Launched launched_;
  std::filesystem::path files_;
  std::string ca_file_;
};

}  // namespace nuvex::testing::launchers
