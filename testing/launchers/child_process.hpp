#pragma once

#include <sys/types.h>

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nuvex::testing::launchers {

// Where scripts/setup unpacks the Debian packages it cannot install (their files under it keep
// the package's own paths).
inline constexpr std::string_view kUnpackedPackages = "/opt/vandu/unpacked";

// The full path of a program found on PATH, in /usr/sbin and /sbin (servers live there) or among
// the unpacked packages.
std::optional<std::filesystem::path> find_binary(std::string_view name);

// A child process in its own process group, with standard output and error going to files.
// The destructor stops it (SIGTERM to the group, SIGKILL after a bound) and reaps it, so a test
// never leaves a server behind.
class ChildProcess {
 public:
  struct Command {
    std::vector<std::string> argv;  // argv[0] is a full path
    std::filesystem::path stdout_path = "/dev/null";
    std::filesystem::path stderr_path = "/dev/null";
    std::filesystem::path working_dir = {};  // empty: the current one
    std::filesystem::path stdin_path = "/dev/null";
  };

  static std::expected<ChildProcess, std::string> spawn(const Command& command);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t pid() const { return pid_; }
  // Whether it still runs. An ended child is reaped only by stop() (or the destructor), so that
  // its pid and group id stay its own until then and a signal to the group never reaches
  // another process.
  bool running();
  // The exit code once it has ended (128 + signal number when killed), within `bound`.
  std::optional<int> wait(std::chrono::milliseconds bound);
  // Stops the group and reaps the child; returns its exit code. Safe to call twice.
  std::optional<int> stop(std::chrono::milliseconds grace = std::chrono::seconds(5));

 private:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  // Whether it has ended (its exit code then recorded), without reaping it.
  bool ended(int options);

  pid_t pid_ = -1;
  std::optional<int> exit_code_;
  bool reaped_ = false;
};

// The result of a program run to its end.
struct CommandResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs `argv` (argv[0] a name on PATH or a path) to its end, at most `bound` (then it is killed
// and the result is an error).
std::expected<CommandResult, std::string> run_command(std::vector<std::string> argv,
                                                      std::chrono::milliseconds bound = std::chrono::seconds(60));

}  // namespace nuvex::testing::launchers
