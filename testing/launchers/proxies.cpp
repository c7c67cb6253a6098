/*
 * Runs two login-protected proxies on loopback, one for HTTP and one for SOCKS5, each on a single
 * port picked by launch(). They differ in how settings reach the server: tinyproxy reads a file
 * written into the folder, while microsocks takes everything on its command line. The login is
 * kept beside the running process so that a test can ask for it, since the proxy URLs leave it
 * out.
 */
#include "testing/launchers/proxies.hpp"

#include <unistd.h>

namespace nuvex::testing::launchers {

std::expected<std::unique_ptr<Tinyproxy>, LaunchError> Tinyproxy::start(ProxyLogin login) {
  auto launched = launch(
      "tinyproxy", 1,
      [&](const fixtures::TempDir& dir, const std::vector<std::uint16_t>& ports,
          const std::filesystem::path& binary) -> std::expected<std::vector<std::string>, std::string> {
        // Built inside the callback because each attempt has a new port. BasicAuth takes user and
        // password as words separated by a space, so neither may contain one.
        std::string text = "Port " + std::to_string(ports.at(0)) + "\n"
                           "Listen 127.0.0.1\n"
                           "Timeout 60\n"
                           "MaxClients 32\n"
                           "LogLevel Info\n"
                           "Allow 127.0.0.1\n"
                           "BasicAuth " + login.user + " " + login.password + "\n";
        // Started by root it must drop to an account of its own.
        if (::geteuid() == 0) text += "User nobody\nGroup nogroup\n";
        const auto conf = dir / "tinyproxy.conf";
        if (auto written = fixtures::write_text_file(conf, text); !written) return std::unexpected(written.error());
        // "-d" keeps tinyproxy in the foreground, so the process that launch() watches is the
        // server itself.
        return std::vector<std::string>{binary.string(), "-d", "-c", conf.string()};
      });
  if (!launched) return std::unexpected(launched.error());
  // The login is moved only now: the callback reads it by reference on each attempt.
  return std::unique_ptr<Tinyproxy>(new Tinyproxy(std::move(*launched), std::move(login)));
}

std::string Tinyproxy::proxy_url() const { return "http://127.0.0.1:" + std::to_string(port()); }

std::expected<std::unique_ptr<Microsocks>, LaunchError> Microsocks::start(ProxyLogin login) {
  auto launched = launch(
      "microsocks", 1,
      [&](const fixtures::TempDir&, const std::vector<std::uint16_t>& ports,
          const std::filesystem::path& binary) -> std::expected<std::vector<std::string>, std::string> {
        // User and password are separate arguments that pass through no shell, so they need no
        // quoting.
        return std::vector<std::string>{binary.string(), "-i", "127.0.0.1", "-p", std::to_string(ports.at(0)),
                                        "-u", login.user, "-P", login.password};
      });
  if (!launched) return std::unexpected(launched.error());
  return std::unique_ptr<Microsocks>(new Microsocks(std::move(*launched), std::move(login)));
}

std::string Microsocks::proxy_url() const { return "socks5://127.0.0.1:" + std::to_string(port()); }

}  // namespace nuvex::testing::launchers
