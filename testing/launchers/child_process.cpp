/*
 * Starts programs as leaders of their own process groups, follows them until they end and cleans
 * up the whole group. running(), wait() and stop() all ask ended(), which records the exit code
 * but leaves the child unreaped; stop() then signals the group and reaps the leader. A pid_ of -1
 * means that the object holds no child, and reaped_ means that the pid may no longer be signalled.
 * run_command() puts the pieces together: it finds the program, spawns it with output going to
 * temporary files, waits, and reads those files back.
 */
#include "testing/launchers/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "testing/fixtures/temp_dir.hpp"

extern char** environ;

namespace nuvex::testing::launchers {
namespace {

// The exit code of an ended child as waitid tells it (128 + signal number when killed).
int exit_code_of(const siginfo_t& info) {
  // For a signal si_status holds the signal number, so a child ended by SIGKILL (9) gives 137 and
  // one ended by SIGTERM (15) gives 143.
  if (info.si_code == CLD_EXITED) return info.si_status;
  if (info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED) return 128 + info.si_status;
  return -1;
}

}  // namespace

std::optional<std::filesystem::path> find_binary(std::string_view name) {
  // A name with a slash is taken as a path and checked as it stands, without a search.
  if (name.find('/') != std::string_view::npos) {
    if (::access(std::string(name).c_str(), X_OK) == 0) return std::filesystem::path(name);
    return std::nullopt;
  }
  std::string dirs = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  dirs += ":/usr/local/sbin:/usr/sbin:/sbin:/usr/bin:/bin";
  // Servers that cannot be installed beside another one (see scripts/unpacked-packages.txt).
  dirs += ":" + std::string(kUnpackedPackages) + "/usr/sbin:" + std::string(kUnpackedPackages) + "/usr/bin";
  // Walks the list from left to right, so folders from PATH win over the ones appended above. rest
  // points into dirs, which therefore must not change during the loop. For the last entry colon is
  // npos, and substr then takes all that remains.
  std::string_view rest = dirs;
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    // An unset PATH leaves a leading colon and so an empty first entry. Skipping it keeps the
    // search out of the current folder.
    if (dir.empty()) continue;
    const auto candidate = std::filesystem::path(dir) / name;
    // X_OK also succeeds for a folder that may be entered, hence the second test.
    if (::access(candidate.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(candidate)) return candidate;
  }
  return std::nullopt;
}

std::expected<ChildProcess, std::string> ChildProcess::spawn(const Command& command) {
  if (command.argv.empty()) return std::unexpected("no program to run");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, command.stdin_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, command.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, command.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in the order they were added, so relative output paths are opened from the
  // caller's folder before the child changes to its own.
  if (!command.working_dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, command.working_dir.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Group 0 means a new group whose id is the child's pid; this is what lets stop() reach the
  // child and its workers with kill(-pid_).
  posix_spawnattr_setpgroup(&attributes, 0);
  // The child starts with default signal handling (the test process ignores SIGPIPE).
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGINT);
  sigset_t empty;
  // The signal mask is inherited across a spawn. If the calling thread had SIGTERM blocked, the
  // child would not react to it and stop() would have to use up its grace period.
  sigemptyset(&empty);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &empty);
  // Each attribute set above takes effect only if its flag is given here.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> argv;
  // The pointers borrow the strings of command.argv, which outlive the call; posix_spawn needs the
  // closing null pointer to find the end.
  for (const auto& arg : command.argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int error = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (error != 0) return std::unexpected("cannot start " + command.argv[0] + ": " + std::strerror(error));
  return ChildProcess(pid);
}

// The source falls back to holding no child, so its destructor signals nothing. A plain move would
// leave its pid in place, and both objects would then stop the same group.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      exit_code_(std::exchange(other.exit_code_, std::nullopt)),
      reaped_(std::exchange(other.reaped_, false)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    // The child held so far has to be stopped first, since its pid is overwritten next. This can
    // block for the grace period.
    stop();
    pid_ = std::exchange(other.pid_, -1);
    exit_code_ = std::exchange(other.exit_code_, std::nullopt);
    reaped_ = std::exchange(other.reaped_, false);
  }
  return *this;
}

ChildProcess::~ChildProcess() { stop(); }

bool ChildProcess::ended(int options) {
  if (pid_ < 0 || exit_code_) return true;
  // Zeroed because waitid with WNOHANG also returns 0 when nothing has ended; si_pid is then 0,
  // which differs from pid_.
  siginfo_t info{};
  // WNOWAIT: the ended child stays a zombie, so its pid, which is also its process group's id,
  // cannot pass to another process before stop() has signalled the group and reaped it.
  if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT | options) == 0) {
    if (info.si_pid != pid_) return false;  // WNOHANG and still running
    exit_code_ = exit_code_of(info);
    return true;
  }
  if (errno == ECHILD) {  // reaped by someone else: nothing left to reap
    exit_code_ = -1;
    reaped_ = true;
    return true;
  }
  return false;
}

bool ChildProcess::running() { return !ended(WNOHANG); }

// An empty result means that the child was still running when the bound passed; it is not stopped
// here.
std::optional<int> ChildProcess::wait(std::chrono::milliseconds bound) {
  if (pid_ < 0) return exit_code_;
  if (ended(WNOHANG)) return exit_code_;
  // A pidfd becomes readable when the child ends; fall back to short polls without one.
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  const auto deadline = std::chrono::steady_clock::now() + bound;
  // The state is checked anew after every wake-up, so a poll cut short by a signal merely goes
  // round again with the time that is left.
  while (!ended(WNOHANG)) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    if (pidfd >= 0) {
      pollfd fd{pidfd, POLLIN, 0};
      ::poll(&fd, 1, static_cast<int>(left.count()));
    } else {
      std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(10)));
    }
  }
  if (pidfd >= 0) ::close(pidfd);
  return exit_code_;
}

std::optional<int> ChildProcess::stop(std::chrono::milliseconds grace) {
  if (pid_ < 0 || reaped_) return exit_code_;
  if (!ended(WNOHANG)) {
    ::kill(-pid_, SIGTERM);
    if (!wait(grace)) {
      ::kill(-pid_, SIGKILL);
      // Blocks until the killed leader has ended, so that its exit code is recorded before it is
      // reaped.
      ended(0);
    }
  }
  // Whatever the group left behind (forked workers) goes too, while the unreaped leader still
  // holds the group's id; then the leader is reaped.
  if (!reaped_) {
    ::kill(-pid_, SIGKILL);
    // The status is not used, because ended() records the exit code; this call is there to release
    // the pid.
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
  }
  return exit_code_;
}

std::expected<CommandResult, std::string> run_command(std::vector<std::string> argv, std::chrono::milliseconds bound) {
  if (argv.empty()) return std::unexpected("no program to run");
  const auto program = find_binary(argv[0]);
  if (!program) return std::unexpected(argv[0] + " is not installed");
  argv[0] = program->string();
  auto dir = fixtures::TempDir::create("run");
  if (!dir) return std::unexpected(dir.error());
  // Standard input stays at /dev/null, so a program that reads it sees end of file instead of
  // waiting. dir is declared before child and therefore outlives it, which keeps the output files
  // in place until the child has been stopped.
  ChildProcess::Command command{argv, *dir / "out", *dir / "err", {}};
  auto child = ChildProcess::spawn(command);
  if (!child) return std::unexpected(child.error());
  const auto code = child->wait(bound);
  if (!code) {
    child->stop();
    return std::unexpected(argv[0] + " did not finish in time");
  }
  CommandResult result;
  result.exit_code = *code;
  result.out = fixtures::read_text_file(command.stdout_path).value_or("");
  result.err = fixtures::read_text_file(command.stderr_path).value_or("");
  return result;
}

}  // namespace nuvex::testing::launchers
