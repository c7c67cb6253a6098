/*
 * Runs a Python FTP server as a child process and rebuilds what each client connection did from
 * the log of JSON lines the server writes. Starting it checks the interpreter and its modules
 * first, then hands the folder, login, scenario and optional certificate over as arguments. The
 * log queries keep no state of their own: each call reads the whole log again, and the filtering
 * and waiting methods are built on that one reading.
 */
#include "testing/launchers/scripted_ftp.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <sstream>

#include "testing/fixtures/eventually.hpp"
#include "testing/launchers/child_process.hpp"
#include "testing/launchers/ftp_common.hpp"
#include "testing/tls/test_ca.hpp"

#ifndef VANDU_SOURCE_DIR
#error "VANDU_SOURCE_DIR is set by testing/launchers/CMakeLists.txt"
#endif

namespace nuvex::testing::launchers {
namespace {

// The scripted server runs under Debian's own Python, where python3-pyftpdlib is installed.
constexpr std::string_view kPython = "/usr/bin/python3";

std::filesystem::path script_path() {
  return std::filesystem::path(VANDU_SOURCE_DIR) / "testing" / "ftp_server" / "scripted_ftp_server.py";
}

// Whether the Python modules the server needs are there.
bool has_modules() {
  // The import exits nonzero when either module is absent, so OpenSSL is required even for a start
  // without TLS.
  auto checked = run_command({std::string(kPython), "-c", "import pyftpdlib, OpenSSL"}, std::chrono::seconds(30));
  return checked && checked->exit_code == 0;
}

}  // namespace

std::vector<std::string> FtpConnectionLog::verbs() const {
  std::vector<std::string> out;
  // Without a space, find gives npos and substr keeps the whole text. "USER joe" gives "USER" and
  // "PASS " gives "PASS".
  for (const auto& command : commands) out.push_back(command.substr(0, command.find(' ')));
  return out;
}

bool FtpConnectionLog::has(std::string_view verb) const {
  const auto all = verbs();
  // Whole words are compared with their case, so "USE" or "user" does not find "USER".
  return std::find(all.begin(), all.end(), verb) != all.end();
}

std::expected<std::unique_ptr<ScriptedFtp>, LaunchError> ScriptedFtp::start(const Options& options) {
  if (!find_binary(kPython)) return std::unexpected(LaunchError::missing(std::string(kPython)));
  if (!has_modules()) return std::unexpected(LaunchError::missing("python3-pyftpdlib or python3-openssl"));
  // Stays null without TLS; that null later leaves out the certificate arguments and makes the CA
  // path empty. The pointer is borrowed from the shared CA, not owned here.
  const tls::TestCa* ca = nullptr;
  if (options.tls) {
    auto shared = tls::TestCa::shared();
    if (!shared) return std::unexpected(LaunchError::failure(shared.error()));
    ca = *shared;
  }
  // Filled in by the callback, because the served folder can only be made once the launcher has
  // supplied its temporary folder.
  std::filesystem::path files;
  auto launched = launch(
      kPython, 1,
      [&](const fixtures::TempDir& dir, const std::vector<std::uint16_t>& ports,
          const std::filesystem::path& binary) -> std::expected<std::vector<std::string>, std::string> {
        auto root = served_folder(dir, "files");
        if (!root) return std::unexpected(root.error());
        files = *root;
        std::vector<std::string> argv{binary.string(),       script_path().string(),
                                      "--port",              std::to_string(ports.at(0)),
                                      "--root",              root->string(),
                                      "--log",               (dir / "commands.jsonl").string(),
                                      "--scenario",          options.scenario,
                                      "--user",              options.user,
                                      "--password",          options.password};
        // A rate of 0 leaves the argument out altogether.
        if (options.rate > 0) argv.insert(argv.end(), {"--rate", std::to_string(options.rate)});
        if (ca != nullptr) {
          argv.insert(argv.end(), {"--cert", ca->server_cert_path().string(), "--key", ca->server_key_path().string()});
        }
        return argv;
      });
  if (!launched) return std::unexpected(launched.error());
  // The launcher sees the port listen without connecting: the log holds only what the test does.
  return std::unique_ptr<ScriptedFtp>(
      new ScriptedFtp(std::move(*launched), std::move(files), ca != nullptr ? ca->ca_cert_path().string() : ""));
}

std::string ScriptedFtp::url(std::string_view path, bool secure) const { return ftp_url(port(), path, secure); }

std::vector<FtpConnectionLog> ScriptedFtp::connections() const {
  std::vector<FtpConnectionLog> out;
  // Maps a connection id to its position in out, which keeps the order of first appearance. Ids 7,
  // 3, 7 give two records, 7 at position 0 and 3 at position 1.
  std::map<int, std::size_t> index;
  auto text = fixtures::read_text_file(launched_.dir / "commands.jsonl");
  // A log that cannot be read counts as an empty one, so wait_for can start polling before the
  // first line is written.
  if (!text) return out;
  std::istringstream lines(*text);
  std::string line;
  while (std::getline(lines, line)) {
    // A line still being written has no end yet and is read next time.
    if (lines.eof()) break;
    // With exceptions turned off, a bad line comes back as a discarded value and is skipped.
    const auto entry = nlohmann::json::parse(line, nullptr, false);
    if (entry.is_discarded() || !entry.contains("connection")) continue;
    const int id = entry["connection"].get<int>();
    if (!index.contains(id)) {
      index[id] = out.size();
      out.push_back(FtpConnectionLog{id, {}, false});
    }
    auto& connection = out[index[id]];
    if (entry.contains("command")) {
      // The space is added even when there is no argument, so a bare PASV is stored as "PASV ".
      connection.commands.push_back(entry["command"].get<std::string>() + " " + entry.value("argument", ""));
    } else if (entry.value("event", "") == "close") {
      connection.closed = true;
    }
  }
  return out;
}

std::vector<FtpConnectionLog> ScriptedFtp::talking_connections() const {
  auto all = connections();
  // An entry without a command still creates a record above, so connections that sent nothing have
  // to be filtered out here.
  std::erase_if(all, [](const FtpConnectionLog& c) { return c.commands.empty(); });
  return all;
}

bool ScriptedFtp::wait_for(const std::function<bool(const std::vector<FtpConnectionLog>&)>& done,
                           std::chrono::milliseconds limit) const {
  // done is called afresh with a newly read log on each try, so it should depend on nothing but
  // its argument.
  return fixtures::eventually([&] { return done(connections()); }, limit);
}

}  // namespace nuvex::testing::launchers
