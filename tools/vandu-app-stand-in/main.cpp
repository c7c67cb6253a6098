// vandu-app-stand-in: the desktop program as the native host's tests need it, on the real
// endpoint library. Started by the host (through NUVEX_APP_PATH) it appends one line about its
// start to "stand-in-starts" in NUVEX_DATA_DIR, then acts by the scenario in VANDU_STAND_IN (which
// reaches it only when the host passes its environment on):
//   echo    the endpoint up and ipc.json written in NUVEX_DATA_DIR; every message is answered with
//           {"ok":true,"echo":<the request>,"app":<this process id>}
//   silent  no endpoint and no ipc.json ever
// Either way it runs until SIGTERM; the endpoint's stop then takes ipc.json away.
//
// The start line: "pid=<pid> args=<the arguments, blank-separated> cwd=<working folder>
// fds=<open descriptors, comma-separated> null=<yes when 0, 1 and 2 are all /dev/null>
// blocked=<the blocked signals' mask> ignored=<the ignored signals' mask>" (as /proc/self/status
// writes them, read before this program blocks SIGTERM for itself).
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "nuvex-base/concurrency/tasks_on_return.hpp"
#include "nuvex-base/json/value.hpp"
#include "nuvex-core/endpoint/ipc_server.hpp"

namespace {

namespace fs = std::filesystem;
using nuvex::json::Value;

class Echo final : public nuvex::core::endpoint::IpcHandler {
 public:
  Value handle(Value request) override {
    return Value(nuvex::json::Object{{"ok", Value(true)},
                                     {"echo", std::move(request)},
                                     {"app", Value(static_cast<std::int64_t>(::getpid()))}});
  }
};

// The descriptors open in this process, in ascending order (the listing's own one left out).
std::vector<int> open_descriptors() {
  std::vector<int> fds;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd", error)) {
    int fd = std::atoi(entry.path().filename().c_str());
    std::error_code target_error;
    auto target = fs::read_symlink(entry.path(), target_error);
    if (target_error || target.native().find("/proc/") != std::string::npos) continue;
    fds.push_back(fd);
  }
  std::sort(fds.begin(), fds.end());
  return fds;
}

// The value of the line `name` of /proc/self/status ("SigBlk", "SigIgn"), or "?".
std::string status_field(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(name + ":")) {
      auto value = line.substr(name.size() + 1);
      value.erase(0, value.find_first_not_of(" \t"));
      return value;
    }
  }
  return "?";
}

bool streams_on_null() {
  for (int fd = 0; fd < 3; ++fd) {
    std::error_code error;
    if (fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error) != "/dev/null") return false;
  }
  return true;
}

// Appends the start line in one write, so starts of several processes never interleave.
bool report_start(const fs::path& data, int argc, char** argv, const std::string& signals) {
  std::string line = "pid=" + std::to_string(::getpid()) + " args=";
  for (int i = 1; i < argc; ++i) line += (i > 1 ? " " : "") + std::string(argv[i]);
  std::error_code error;
  line += " cwd=" + fs::current_path(error).native() + " fds=";
  auto fds = open_descriptors();
  for (std::size_t i = 0; i < fds.size(); ++i) line += (i > 0 ? "," : "") + std::to_string(fds[i]);
  line += std::string(" null=") + (streams_on_null() ? "yes" : "no") + signals + "\n";
  fs::create_directories(data, error);
  int fd = ::open((data / "stand-in-starts").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::close(fd);
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  const nuvex::concurrency::AwaitTasksOnReturn tasks_awaited;
  const std::string signals = " blocked=" + status_field("SigBlk") + " ignored=" + status_field("SigIgn");
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  const char* data_text = std::getenv("NUVEX_DATA_DIR");
  if (data_text == nullptr || *data_text == '\0') return 2;
  const fs::path data = data_text;
  if (!report_start(data, argc, argv, signals)) return 3;

  const char* scenario_text = std::getenv("VANDU_STAND_IN");
  const std::string scenario = scenario_text != nullptr ? scenario_text : "";
  std::unique_ptr<nuvex::core::endpoint::IpcServer> server;
  if (scenario == "echo") {
    auto started = nuvex::core::endpoint::start_ipc_server(std::make_shared<Echo>(), data / "ipc.json", "1.0.9");
    if (!started) return 4;
    server = std::make_unique<nuvex::core::endpoint::IpcServer>(std::move(*started));
  } else if (scenario != "silent") {
    return 5;
  }
  int signal = 0;
  sigwait(&stop, &signal);
  if (server) server->stop();
  return 0;
}
