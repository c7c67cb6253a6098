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

// vsftpd on 127.0.0.1 from its own folder and config: anonymous logins only (a named login would
// need a system account and PAM), serving `files()` read-only with passive data connections.
// With `tls`, explicit TLS (AUTH TLS) with the test CA's certificate is offered, and a data
// connection must resume the control connection's TLS session (require_ssl_reuse). `max_per_ip`
// connections from one address at most (0: no limit); the next one is greeted with 421.
// `max_rate` bytes per second at most on each data connection (0: no limit).
class Vsftpd {
 public:
  struct Options {
    bool tls = false;
    unsigned max_per_ip = 0;
    std::uint64_t max_rate = 0;
  };

  static std::expected<std::unique_ptr<Vsftpd>, LaunchError> start(const Options& options);

  std::uint16_t port() const { return launched_.ports.at(0); }
  // "ftp://127.0.0.1:<port><path>" (or ftps).
  std::string url(std::string_view path, bool secure = false) const;
  // The folder served to anonymous logins; files put there must be readable by all.
  const std::filesystem::path& files() const { return files_; }
  // The CA file that clients trust (empty without tls).
  std::string ca_file() const { return ca_file_; }
  const std::filesystem::path& folder() const { return launched_.dir.path(); }

 private:
  Vsftpd(Launched launched, std::filesystem::path files, std::string ca_file)
      : launched_(std::move(launched)), files_(std::move(files)), ca_file_(std::move(ca_file)) {}
  Launched launched_;
  std::filesystem::path files_;
  std::string ca_file_;
};

}  // namespace nuvex::testing::launchers
