// The host starting the desktop program as a browser meets it: the host process with its caller's
// origin, the program the stand-in on the real endpoint library (NUVEX_APP_PATH), which
// records how it was started.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "nuvex-native-host/registration/extension_ids.hpp"
#include "support/host_process.hpp"
#include "testing/fixtures/temp_dir.hpp"
#include "testing/launchers/ports.hpp"

namespace nuvex::native_host {
namespace {

namespace fs = std::filesystem;
using nuvex::testing::fixtures::read_text_file;
using nuvex::testing::fixtures::TempDir;
using nuvex::testing::fixtures::write_text_file;
using testing_support::frame;
using testing_support::frames_in;
using testing_support::HostProcess;

// A port held bound without listening for the whole test program: a connection to it is refused.
std::uint16_t dead_port() { return nuvex::testing::launchers::closed_port(); }

// Ends the stand-in a start recorded (not this process's child) and waits (bounded) for its end.
// A recorded pid whose stand-in has already gone may belong to another process by now (pids are
// reused within seconds on a busy machine): only a live process running the stand-in is signalled,
// and through its pidfd, so the signal cannot reach whatever takes the pid next.
bool terminate(pid_t pid) {
  int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0) return errno == ESRCH;
  std::error_code ec;
  const auto program = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
  pollfd ended{pidfd, POLLIN, 0};
  // The pidfd's process is still the one read above unless it has ended since.
  const bool ours = !ec && fs::equivalent(program, VANDU_APP_STAND_IN, ec) && ::poll(&ended, 1, 0) == 0;
  bool done = true;
  if (ours) {
    (void)::syscall(SYS_pidfd_send_signal, pidfd, SIGTERM, nullptr, 0);
    done = ::poll(&ended, 1, 60'000) == 1;
  }
  ::close(pidfd);
  return done;
}

// Whether `signal` is in a mask as /proc/self/status writes it (hexadecimal, bit n-1 for signal n).
bool in_mask(const std::string& mask, int signal) {
  return mask.empty() || mask == "?" || ((std::stoull(mask, nullptr, 16) >> (signal - 1)) & 1U) != 0;
}

struct Start {
  pid_t pid = 0;
  std::string args, cwd, fds, null, blocked, ignored;
};

class AppLaunch : public ::testing::Test {
 protected:
  ~AppLaunch() override {
    for (const auto& start : starts()) EXPECT_TRUE(terminate(start.pid)) << "the stand-in did not end";
  }

  std::vector<std::string> environment(const std::string& app, const std::string& scenario) const {
    return {"PATH=/usr/bin:/bin",           "HOME=" + (dir / "home").native(), "NUVEX_DATA_DIR=" + data().native(),
            "NUVEX_HOST_DEBUG=1",           "NUVEX_APP_PATH=" + app,           "VANDU_STAND_IN=" + scenario};
  }
  // The frames the host writes for `input`, with its exit code.
  std::vector<std::string> run(const std::string& app, const std::string& scenario, const std::string& input,
                               int* status = nullptr) {
    HostProcess host(VANDU_HOST_PROGRAM, {origin()}, environment(app, scenario));
    EXPECT_TRUE(host.write(input));
    host.close_input();
    auto frames = frames_in(host.rest());
    int code = host.wait();
    if (status) *status = code;
    return frames;
  }

  std::vector<Start> starts() const {
    std::vector<Start> out;
    std::istringstream lines(read_text_file(data() / "stand-in-starts").value_or(""));
    std::string line;
    while (std::getline(lines, line)) {
      Start start;
      std::istringstream words(line);
      std::string word;
      while (words >> word) {
        auto at = word.find('=');
        auto key = word.substr(0, at), value = word.substr(at + 1);
        if (key == "pid") start.pid = std::stoi(value);
        else if (key == "args") start.args = value;
        else if (key == "cwd") start.cwd = value;
        else if (key == "fds") start.fds = value;
        else if (key == "null") start.null = value;
        else if (key == "blocked") start.blocked = value;
        else if (key == "ignored") start.ignored = value;
      }
      out.push_back(start);
    }
    return out;
  }
  std::size_t launch_lines(const std::string& app) const {
    auto text = read_text_file(data() / "logs" / "native-host.log").value_or("");
    std::string line = "INFO launched " + app + " --background\n";
    std::size_t count = 0;
    for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
    return count;
  }
  void write_record(std::uint16_t port) {
    fs::create_directories(data());
    ASSERT_TRUE(write_text_file(data() / "ipc.json",
                                fmt::format(R"({{"port":{},"token":"{}","pid":1,"version":"1.0.9"}})", port,
                                            std::string(64, 'e'))));
  }

  fs::path data() const { return dir / "data"; }
  std::string log() const { return read_text_file(data() / "logs" / "native-host.log").value_or(""); }
  static std::string origin() {
    return "chrome-extension://" + std::string(registration::builtin_chrome_extension_id()) + "/";
  }

  const std::string app = VANDU_APP_STAND_IN;
  TempDir dir = *TempDir::create("app-launch");
};

TEST_F(AppLaunch, AStaleRecordStartsTheProgramOnceForTwoRequestsAndBothAreAnswered) {
  write_record(dead_port());
  // The host inherits a blocked SIGHUP from here, as it might from a browser.
  sigset_t hang_up, before;
  sigemptyset(&hang_up);
  sigaddset(&hang_up, SIGHUP);
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &hang_up, &before), 0);
  int status = -1;
  auto frames = run(app, "echo", frame(R"({"id":1,"type":"ping"})") + frame(R"({"id":2,"type":"ping"})"), &status);
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  EXPECT_EQ(status, 0);

  auto started = starts();
  ASSERT_EQ(started.size(), 1u) << "one start for both requests";
  EXPECT_EQ(launch_lines(app), 1u) << log();
  std::sort(frames.begin(), frames.end());
  std::vector<std::string> expected;
  for (int id : {1, 2}) {
    expected.push_back(fmt::format(R"({{"app":{},"echo":{{"id":{},"type":"ping"}},"id":{},"ok":true}})", started[0].pid,
                                   id, id));
  }
  EXPECT_EQ(frames, expected);

  // Started detached, in its own folder, with --background alone, nothing of the host's pipes and
  // the signals as a new session's.
  EXPECT_EQ(started[0].args, "--background");
  EXPECT_EQ(started[0].cwd, fs::path(app).parent_path().native());
  EXPECT_EQ(started[0].fds, "0,1,2");
  EXPECT_EQ(started[0].null, "yes");
  for (int signal : {SIGPIPE, SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    EXPECT_FALSE(in_mask(started[0].blocked, signal)) << "blocked (SIGHUP is, in the host)";
    EXPECT_FALSE(in_mask(started[0].ignored, signal)) << "ignored (SIGPIPE is, in the host)";
  }
  EXPECT_EQ(::kill(started[0].pid, 0), 0) << "the program outlives the host";
  EXPECT_NE(log().find("DEBUG app up after "), std::string::npos);
}

TEST_F(AppLaunch, ANoLaunchRequestStartsNothingButNoLaunchAsTextDoes) {
  auto frames = run(app, "echo", frame(R"({"id":3,"type":"ping","noLaunch":true})"));
  std::vector<std::string> expected{
      R"x({"error":{"code":"app_not_running","message":"VANDU is not running (ipc.json not found)"},"id":3,"ok":false})x"};
  EXPECT_EQ(frames, expected);
  EXPECT_TRUE(starts().empty());
  EXPECT_EQ(launch_lines(app), 0u);

  // Only the JSON boolean true holds the start back: the text "true" does not.
  frames = run(app, "echo", frame(R"({"id":4,"noLaunch":"true","type":"ping"})"));
  ASSERT_EQ(starts().size(), 1u);
  EXPECT_EQ(frames, (std::vector<std::string>{fmt::format(
                        R"({{"app":{},"echo":{{"id":4,"noLaunch":"true","type":"ping"}},"id":4,"ok":true}})",
                        starts()[0].pid)}));
}

TEST_F(AppLaunch, AProgramThatCannotRunIsReportedWithItsPath) {
  ASSERT_TRUE(write_text_file(dir / "not-executable", "#!/bin/sh\n"));
  fs::permissions(dir / "not-executable", fs::perms::owner_read | fs::perms::owner_write);
  struct Row {
    const char* name;
    fs::path program;
    std::string reason;
  } rows[] = {
      {"missing", dir / "no-such-vandu", "app executable not found"},
      {"not_executable", dir / "not-executable", "Permission denied"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto frames = run(row.program.native(), "echo", frame(R"({"id":4,"type":"ping"})"));
    std::vector<std::string> expected{
        fmt::format(R"({{"error":{{"code":"app_unreachable","message":"could not start VANDU ({}): {}"}},"id":4,"ok":false}})",
                    row.program.native(), row.reason)};
    EXPECT_EQ(frames, expected);
    EXPECT_NE(log().find(fmt::format("ERROR launching {} failed: {}\n", row.program.native(), row.reason)),
              std::string::npos)
        << log();
  }
  EXPECT_TRUE(starts().empty());
}

// Takes the host's whole start-up wait (8 s).
TEST_F(AppLaunch, AProgramThatNeverWritesItsRecordEndsTheRequestAfterEightSeconds) {
  auto frames = run(app, "silent", frame(R"({"id":5,"type":"ping"})"));
  std::vector<std::string> expected{
      R"({"error":{"code":"app_unreachable","message":"VANDU did not start within 8 s"},"id":5,"ok":false})"};
  EXPECT_EQ(frames, expected);
  EXPECT_EQ(starts().size(), 1u);
  EXPECT_EQ(launch_lines(app), 1u);
}

}  // namespace
}  // namespace nuvex::native_host
