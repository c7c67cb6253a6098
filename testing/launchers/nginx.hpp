#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "testing/launchers/launch.hpp"
#include "testing/launchers/launch_error.hpp"

namespace nuvex::testing::launchers {

// nginx serving the files of `root` on 127.0.0.1, from its own folder and config:
//   /<file>            static file with byte ranges
//   /slow/<file>       the same, sent at `limit_rate` bytes a second
//   /one/<file>        at most one connection per client address (others get 503), also rate-limited
//   /three/<file>      the same with at most three connections
//   /noranges/<file>   max_ranges 0: Range is ignored, 200 with the whole file
// With `tls`, the same on a second port over HTTPS and HTTP/2, with the test CA's certificate.
// After lift_limit_rate() every new request is sent at full speed (responses under way keep theirs).
// `folder()/access.log` has a line per request: the combined format followed by
// range="<the Range field>" ("-" without one). `folder()/headers.log` has a line per request
// with what a server must not leak: host="<Host>" request="<request line>" cookie="<Cookie>"
// auth="<Authorization>" ("-" for a missing field).
// `extra_servers` is added to the http block as it is, after "@PORT@" is replaced by the first
// port and "@ROOT@" by the root: more server blocks (other host names on the same port).
class Nginx {
 public:
  struct Options {
    std::filesystem::path root;
    std::size_t limit_rate = 32 * 1024;
    bool tls = false;
  };

  static std::expected<std::unique_ptr<Nginx>, LaunchError> start(const Options& options);
  // The same with more server blocks in the http block (`extra_servers`, as said above).
  static std::expected<std::unique_ptr<Nginx>, LaunchError> start(const Options& options, std::string extra_servers);

  std::uint16_t port() const { return launched_.ports.at(0); }
  std::uint16_t tls_port() const { return launched_.ports.at(1); }
  std::string url(std::string_view path) const;
  std::string https_url(std::string_view path) const;
  // The CA file that clients trust for https_url (empty without tls).
  std::string ca_file() const { return ca_file_; }
  const std::filesystem::path& folder() const { return launched_.dir.path(); }
  // From now on no request is rate-limited: each request looks for a file in folder() as it arrives.
  std::expected<void, std::string> lift_limit_rate() const;

 private:
  explicit Nginx(Launched launched, std::string ca_file)
      : launched_(std::move(launched)), ca_file_(std::move(ca_file)) {}
  Launched launched_;
  std::string ca_file_;
};

}  // namespace nuvex::testing::launchers
