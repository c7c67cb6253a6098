/*
 * Starts a child process with posix_spawn and translates its wait status. `spawn` first fixes the
 * child's signals and process group, then lists the descriptor actions, which the child performs
 * in the order added, and finally builds the argument list and launches. Errors travel as plain
 * error numbers wrapped with the program's name.
 */
#include "nuvex-base/platform/detail/spawn.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "nuvex-base/platform/inherited_fds.hpp"

// Handed to the launch calls so the child gets this program's environment.
extern char** environ;

namespace nuvex::platform::detail {
namespace {

// Owns the attributes and file actions of one posix_spawn call.
struct SpawnSetup {
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  // Tracked separately, because destroying an object whose initialisation failed is undefined.
  bool attr_ok = false;
  bool actions_ok = false;
  SpawnSetup() {
    attr_ok = ::posix_spawnattr_init(&attr) == 0;
    actions_ok = ::posix_spawn_file_actions_init(&actions) == 0;
  }
  ~SpawnSetup() {
    if (attr_ok) ::posix_spawnattr_destroy(&attr);
    if (actions_ok) ::posix_spawn_file_actions_destroy(&actions);
  }
  // A copy would destroy the same spawn objects twice.
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

int set_up(SpawnSetup& setup, ProcessGrouping grouping) {
  if (!setup.attr_ok || !setup.actions_ok) return ENOMEM;
  // Blocked and ignored signals survive an exec, so without these flags the child would inherit
  // this program's choices.
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (grouping == ProcessGrouping::own_session) {
    flags |= POSIX_SPAWN_SETSID;
  } else {
    flags |= POSIX_SPAWN_SETPGROUP;
    // Group 0 means the child's own process id becomes its group id, so the group can be signalled
    // without reaching this program.
    if (int rc = ::posix_spawnattr_setpgroup(&setup.attr, 0); rc != 0) return rc;
  }
  sigset_t empty;
  sigemptyset(&empty);
  sigset_t all;
  sigfillset(&all);
  // The handling of these two signals cannot be changed, so they are left out of the set to reset.
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  if (int rc = ::posix_spawnattr_setsigmask(&setup.attr, &empty); rc != 0) return rc;
  if (int rc = ::posix_spawnattr_setsigdefault(&setup.attr, &all); rc != 0) return rc;
  return ::posix_spawnattr_setflags(&setup.attr, flags);
}

}  // namespace

Fd& Fd::operator=(Fd&& other) noexcept {
  // On self-assignment the reset would close the descriptor that is meant to be kept.
  if (this != &other) {
    reset();
    fd_ = other.release();
  }
  return *this;
}

void Fd::reset() {
  if (fd_ >= 0) ::close(fd_);
  // Marked empty so that a second reset does not close a number the system may have reused.
  fd_ = -1;
}

std::expected<Spawned, ProcessError> spawn(const ProcessSpec& process, Streams streams) {
  const std::string program = process.program.string();
  const auto fail = [&](int error) { return std::unexpected(ProcessError{program, error}); };
  SpawnSetup setup;
  if (int rc = set_up(setup, process.grouping); rc != 0) return fail(rc);

  Spawned spawned;
  Fd out_write;
  Fd err_write;
  auto& actions = setup.actions;
  // A child that reads its standard input sees end of file at once instead of sharing this
  // program's input.
  if (int rc = ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0); rc != 0) return fail(rc);
  if (streams == Streams::captured) {
    int out[2];
    int err[2];
    // Setting close-on-exec as the pipe is created leaves no gap in which another thread's new
    // process could inherit the ends.
    if (::pipe2(out, O_CLOEXEC) != 0) return fail(errno);
    spawned.out = Fd(out[0]);
    out_write = Fd(out[1]);
    if (::pipe2(err, O_CLOEXEC) != 0) return fail(errno);
    spawned.err = Fd(err[0]);
    err_write = Fd(err[1]);
    // dup2 clears close-on-exec on the copies the child keeps.
    if (int rc = ::posix_spawn_file_actions_adddup2(&actions, out_write.get(), 1); rc != 0) return fail(rc);
    if (int rc = ::posix_spawn_file_actions_adddup2(&actions, err_write.get(), 2); rc != 0) return fail(rc);
    ::fcntl(spawned.out.get(), F_SETFL, O_NONBLOCK);
    ::fcntl(spawned.err.get(), F_SETFL, O_NONBLOCK);
  } else {
    if (int rc = ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0); rc != 0) return fail(rc);
    // Must follow the action above, since it copies descriptor 1 as that action leaves it.
    if (int rc = ::posix_spawn_file_actions_adddup2(&actions, 1, 2); rc != 0) return fail(rc);
  }

  // After the standard streams are in place: nothing else of the program's reaches the child.
  if (int rc = close_inherited_in_child(actions); rc != 0) return fail(rc);

  std::vector<std::string> words;
  words.reserve(process.args.size() + 1);
  words.push_back(program);
  words.insert(words.end(), process.args.begin(), process.args.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  // The pointers are taken only after `words` is complete, since growing it could move the
  // strings. Program "ls" with argument "-l" gives "ls", "-l" and the closing null that exec
  // requires.
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  // glibc reports a failed exec (missing program, no permission) as the result of the call.
  const int rc = process.search_path
                     ? ::posix_spawnp(&spawned.pid, program.c_str(), &actions, &setup.attr, argv.data(), environ)
                     : ::posix_spawn(&spawned.pid, program.c_str(), &actions, &setup.attr, argv.data(), environ);
  // The posix_spawn family returns the error number itself, so errno is not consulted.
  if (rc != 0) return fail(rc);
  return spawned;
}

ExitStatus exit_status_of(int wait_status) {
  ExitStatus status;
  // An exit with code 3 sets only `code`, and a death by SIGKILL sets only `signal`, to 9; the
  // other field keeps its initial value.
  if (WIFEXITED(wait_status)) status.code = WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) status.signal = WTERMSIG(wait_status);
  return status;
}

}  // namespace nuvex::platform::detail
