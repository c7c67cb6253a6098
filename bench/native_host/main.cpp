// The native host as a browser meets it: the host is started the way a browser starts it (its
// caller's origin as argument, its folder as working folder, frames on its standard streams), the
// application is the real loopback endpoint in this process answering at once. Timed from the
// frame written to its reply read: `hostPing` (answered by the host) and a forwarded `ping`, one
// at a time and 16 in flight; and the cold start, from the host's start to its first answer.
//
//   bench-native-host [round trips per mode] [cold starts]
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/json/value.hpp"
#include "nuvex-core/endpoint/ipc_server.hpp"
#include "nuvex-native-host/registration/extension_ids.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using nuvex::json::Value;

class Answer final : public nuvex::core::endpoint::IpcHandler {
 public:
  Value handle(Value) override { return Value(nuvex::json::Object{{"ok", Value(true)}}); }
};

// One host process with pipes to its standard input and output.
class Host {
 public:
  explicit Host(const fs::path& data) {
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const std::string program = VANDU_HOST_PROGRAM;
    posix_spawn_file_actions_addchdir_np(&actions, fs::path(program).parent_path().c_str());
    const std::string origin =
        "chrome-extension://" + std::string(nuvex::native_host::registration::builtin_chrome_extension_id()) + "/";
    std::vector<std::string> env_text;
    for (char** e = environ; *e != nullptr; ++e) env_text.emplace_back(*e);
    env_text.push_back("NUVEX_DATA_DIR=" + data.native());
    std::vector<char*> env;
    for (auto& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(origin.c_str()), nullptr};
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), env.data()) != 0) {
      std::fprintf(stderr, "cannot start %s\n", program.c_str());
      std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
  }
  ~Host() {
    close(to_);
    close(from_);
    int status = 0;
    waitpid(pid_, &status, 0);
  }

  void write_frame(const std::string& payload) {
    const auto size = static_cast<std::uint32_t>(payload.size());
    std::string frame(reinterpret_cast<const char*>(&size), 4);
    frame += payload;
    for (std::size_t done = 0; done < frame.size();) {
      ssize_t n = ::write(to_, frame.data() + done, frame.size() - done);
      if (n <= 0) std::abort();
      done += static_cast<std::size_t>(n);
    }
  }
  // The id of the next reply.
  std::int64_t read_reply_id() {
    std::uint32_t size = 0;
    read_exact(reinterpret_cast<char*>(&size), 4);
    std::string payload(size, '\0');
    read_exact(payload.data(), size);
    auto value = nuvex::json::parse(payload);
    const Value* id = value ? value->find("id") : nullptr;
    if (id != nullptr && id->as_u64() != nullptr) return static_cast<std::int64_t>(*id->as_u64());
    if (id != nullptr && id->as_i64() != nullptr) return *id->as_i64();
    std::fprintf(stderr, "unexpected reply: %s\n", payload.c_str());
    std::exit(1);
  }

 private:
  void read_exact(char* to, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
      ssize_t n = ::read(from_, to + done, size - done);
      if (n <= 0) {
        std::fprintf(stderr, "the host ended\n");
        std::exit(1);
      }
      done += static_cast<std::size_t>(n);
    }
  }
  pid_t pid_ = -1;
  int to_ = -1;
  int from_ = -1;
};

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void report(const char* mode, std::vector<double> ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))]; };
  std::printf("%-28s n=%-6zu p50 %7.3f ms  p99 %7.3f ms  max %7.3f ms\n", mode, ms.size(), at(0.5), at(0.99),
              ms.back());
}

// `rounds` batches of `in_flight` messages of `type`; each message timed from its frame written to
// its reply read.
std::vector<double> round_trips(Host& host, const char* type, int rounds, int in_flight, std::int64_t& next_id) {
  std::vector<double> ms;
  for (int r = 0; r < rounds; ++r) {
    std::map<std::int64_t, Clock::time_point> sent;
    for (int i = 0; i < in_flight; ++i) {
      const std::int64_t id = next_id++;
      sent[id] = Clock::now();
      host.write_frame(R"({"id":)" + std::to_string(id) + R"(,"type":")" + type + R"("})");
    }
    for (int i = 0; i < in_flight; ++i) {
      const std::int64_t id = host.read_reply_id();
      ms.push_back(ms_since(sent.at(id)));
    }
  }
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const int total = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int cold = argc > 2 ? std::atoi(argv[2]) : 20;
  char pattern[] = "/tmp/bench-native-host-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path data = pattern;
  auto server = nuvex::core::endpoint::start_ipc_server(std::make_shared<Answer>(), data / "ipc.json", "1.0.9");
  if (!server) {
    std::fprintf(stderr, "endpoint: %s\n", server.error().c_str());
    return 1;
  }
  {
    Host host(data);
    std::int64_t id = 1;
    round_trips(host, "ping", 1, 16, id);  // warm: the record read, the connections opened
    report("hostPing, 1 in flight", round_trips(host, "hostPing", total, 1, id));
    report("hostPing, 16 in flight", round_trips(host, "hostPing", total / 16, 16, id));
    report("forwarded ping, 1 in flight", round_trips(host, "ping", total, 1, id));
    report("forwarded ping, 16 in flight", round_trips(host, "ping", total / 16, 16, id));
  }
  std::vector<double> starts;
  for (int i = 0; i < cold; ++i) {
    const auto start = Clock::now();
    Host host(data);
    host.write_frame(R"({"id":1,"type":"ping"})");
    host.read_reply_id();
    starts.push_back(ms_since(start));
  }
  report("cold start to first answer", std::move(starts));
  server->stop();
  fs::remove_all(data);
  return 0;
}
