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

#include "testing/launchers/launch.hpp"
#include "testing/launchers/launch_error.hpp"

namespace nuvex::testing::launchers {

// One connection as the scripted FTP server logged it.
struct FtpConnectionLog {
  int id = 0;
  std::vector<std::string> commands;  // "USER joe", "PASS " (command, a space, the argument)
  bool closed = false;

  // The command words alone, in order ("AUTH", "USER", ...).
  std::vector<std::string> verbs() const;
  bool has(std::string_view verb) const;
};

// The scripted FTP server of testing/ftp_server/ (pyftpdlib under /usr/bin/python3) on 127.0.0.1:
// the anonymous user and one named user, serving `files()`, logging every connection and
// command. `scenario` names one fault (the script's docstring lists them: "refuse-auth",
// "user-230", "greet-421", "hold-greeting", "multiline-530", "refuse-type", "size-550",
// "size-550-mdtm-550", "size-502", "no-mdtm", "refuse-rest", "size-550-cut-426", "reset-data",
// "hold-retr", "drop-first-3"). With `tls`,
// explicit TLS with the test CA's certificate is offered (not required).
class ScriptedFtp {
 public:
  struct Options {
    std::string scenario = "normal";
    bool tls = false;
    std::string user = "joe";
    std::string password = "secret";
    std::uint64_t rate = 0;  // bytes per second at most on each data connection (0: no limit; not with tls)
  };

  static std::expected<std::unique_ptr<ScriptedFtp>, LaunchError> start(const Options& options);

  std::uint16_t port() const { return launched_.ports.at(0); }
  std::string url(std::string_view path, bool secure = false) const;
  const std::filesystem::path& files() const { return files_; }
  std::string ca_file() const { return ca_file_; }

  // The log so far, by connection in the order they came. The first is the launcher's own check
  // that the port listens (no commands), already closed when `start` returns.
  std::vector<FtpConnectionLog> connections() const;
  // The connections that sent at least one command.
  std::vector<FtpConnectionLog> talking_connections() const;
  // Waits (up to `limit`) until `done` holds for the log.
  bool wait_for(const std::function<bool(const std::vector<FtpConnectionLog>&)>& done,
                std::chrono::milliseconds limit = std::chrono::seconds(60)) const;

 private:
  ScriptedFtp(Launched launched, std::filesystem::path files, std::string ca_file)
      : launched_(std::move(launched)), files_(std::move(files)), ca_file_(std::move(ca_file)) {}
  Launched launched_;
  std::filesystem::path files_;
  std::string ca_file_;
};

}  // namespace nuvex::testing::launchers
