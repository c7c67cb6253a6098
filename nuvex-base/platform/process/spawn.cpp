/*
 * Starts a child with fork and exec and tells the caller whether the exec itself worked. spawn()
 * builds the argument, environment and path lists, opens /dev/null and the pipes, then forks;
 * become_child() sets up group, streams and signals in the child and tries the paths in turn. A
 * close-on-exec report pipe joins the two sides: end of file means the new program is running, an
 * int is the errno of the failed exec. spawn() reaps only a child whose exec failed, so the caller
 * must wait for the pid it gets back.
 */
#include "nuvex-base/platform/process/spawn.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-base/platform/inherited_fds.hpp"

extern char** environ;

namespace nuvex::platform {
namespace {

// Where exec looks: the program itself, or each PATH folder for a bare name.
std::vector<std::string> exec_candidates(const ProcessSpec& process) {
  const std::string program = process.program.string();
  // A name with a slash is used as it stands even when `search_path` is set, since it already
  // names a place.
  if (!process.search_path || program.empty() || program.find('/') != std::string::npos) return {program};
  const char* path = std::getenv("PATH");
  const std::string_view folders = path != nullptr ? path : "/bin:/usr/bin";
  std::vector<std::string> candidates;
  std::size_t start = 0;
  // With PATH "/bin::/opt" and the program "ls" this gives "/bin/ls", "./ls" and "/opt/ls", in
  // that order.
  for (;;) {
    const auto end = folders.find(':', start);
    const auto folder = folders.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // An empty entry is the current folder.
    std::string candidate(folder.empty() ? std::string_view(".") : folder);
    candidate.append("/").append(program);
    candidates.push_back(std::move(candidate));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return candidates;
}

// The inherited environment with the additions, as NAME=VALUE texts.
std::vector<std::string> child_environment(const ProcessSpec& process) {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const auto name = text.substr(0, text.find('='));
    bool replaced = false;
    // An inherited variable that is set again is left out here, so its old value does not stand
    // beside the new one.
    for (const auto& [added, value] : process.environment) replaced = replaced || added == name;
    if (!replaced) entries.emplace_back(text);
  }
  for (const auto& [name, value] : process.environment) {
    std::string entry = name;
    entry.append("=").append(value);
    entries.push_back(std::move(entry));
  }
  return entries;
}

// The result points into `texts`, which must outlive it and stay unchanged; the closing null is
// how execve finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  result.reserve(texts.size() + 1);
  for (auto& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

// Only the read end is made non-blocking: the child inherits the write end as its stream, and its
// writes should wait when the pipe is full. On failure the errno is returned and both arguments
// stay as they were.
std::expected<void, int> make_pipe(Fd& read_end, Fd& write_end) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return std::unexpected(errno);
  read_end = Fd(ends[0]);
  write_end = Fd(ends[1]);
  ::fcntl(read_end.get(), F_SETFL, O_NONBLOCK);
  return {};
}

// Puts `fd` at `target` for the exec (dup2 clears close-on-exec on the copy, but leaves a
// descriptor that already is the target as it was).
void place_stream(int fd, int target) noexcept {
  if (fd == target) {
    ::fcntl(target, F_SETFD, 0);
  } else {
    ::dup2(fd, target);
  }
}

// In the forked child, before exec: only async-signal-safe calls.
[[noreturn]] void become_child(const ProcessSpec& process, pid_t parent, int null_fd, int out_fd, int err_fd,
                               int report_fd, std::vector<char*>& argv, std::vector<char*>& envp,
                               std::vector<std::string>& candidates) noexcept {
  if (process.grouping == ProcessGrouping::own_group) {
    ::setpgid(0, 0);
  } else if (process.grouping == ProcessGrouping::own_session) {
    ::setsid();
  }
  if (process.dies_with_spawner) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The spawner may have gone before the death signal was set.
    if (::getppid() != parent) ::_exit(127);
  }
  place_stream(null_fd, STDIN_FILENO);
  place_stream(out_fd, STDOUT_FILENO);
  place_stream(err_fd, STDERR_FILENO);
  // Ignored signals stay ignored across an exec, so each is put back to its default by hand;
  // SIGKILL and SIGSTOP cannot be changed.
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig != SIGKILL && sig != SIGSTOP) ::sigaction(sig, &plain, nullptr);
  }
  // The mask is emptied only after the handlers are gone, so a signal held back until now cannot
  // run one of the parent's handlers in the child.
  sigset_t empty;
  sigemptyset(&empty);
  ::sigprocmask(SIG_SETMASK, &empty, nullptr);
  close_inherited_at_exec();
  int error = ENOENT;
  bool denied = false;
  for (auto& candidate : candidates) {
    ::execve(candidate.c_str(), argv.data(), envp.data());
    error = errno;
    if (error == EACCES) denied = true;
    // These errors rule out one path only, so the next is tried; any other, such as E2BIG, ends
    // the search and is reported.
    if (error != ENOENT && error != ENOTDIR && error != EACCES && error != ESTALE && error != ENODEV) break;
  }
  // A refusal in an earlier folder says more than a later "not found": EACCES from the first and
  // ENOENT from the second are reported as EACCES.
  if (denied && (error == ENOENT || error == ENOTDIR)) error = EACCES;
  (void)!::write(report_fd, &error, sizeof error);
  ::_exit(127);
}

}  // namespace

Fd& Fd::operator=(Fd&& other) noexcept {
  // Moving an object onto itself must do nothing, as reset() would close the very descriptor that
  // is to be kept.
  if (this != &other) {
    reset();
    fd_ = other.release();
  }
  return *this;
}

void Fd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::expected<Spawned, ProcessError> spawn(const ProcessSpec& process, Streams streams) {
  const std::string program = process.program.string();
  const auto fail = [&](int error) { return std::unexpected(ProcessError{program, error}); };

  // Everything the child needs is made before the fork: it may only make async-signal-safe calls.
  std::vector<std::string> words;
  words.reserve(process.args.size() + 1);
  // The child sees the program name as the caller gave it in argv[0], not the path that was found
  // for it.
  words.push_back(program);
  words.insert(words.end(), process.args.begin(), process.args.end());
  auto argv = pointers(words);
  auto environment = child_environment(process);
  auto envp = pointers(environment);
  auto candidates = exec_candidates(process);

  Fd null(::open("/dev/null", O_RDWR | O_CLOEXEC));
  if (!null) return fail(errno);
  // The pipes are held by Fd objects, so each early return below closes whatever was opened before
  // it.
  Spawned spawned;
  Fd out_write;
  Fd err_write;
  if (streams == Streams::captured) {
    if (auto made = make_pipe(spawned.out, out_write); !made) return fail(made.error());
  }
  if (streams != Streams::null) {
    if (auto made = make_pipe(spawned.err, err_write); !made) return fail(made.error());
  }
  Fd report_read;
  Fd report_write;
  {
    // This pipe is not made by make_pipe() because its read end must block: the parent sleeps on
    // it until the exec has succeeded or failed.
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return fail(errno);
    report_read = Fd(ends[0]);
    report_write = Fd(ends[1]);
  }
  // Taken before the fork, so the child can compare it with getppid() and notice that its parent
  // is already gone.
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) return fail(errno);
  if (pid == 0) {
    become_child(process, parent, null.get(), out_write ? out_write.get() : null.get(),
                 err_write ? err_write.get() : null.get(), report_write.get(), argv, envp, candidates);
  }
  // Also from here, so the group exists before anyone signals it.
  if (process.grouping == ProcessGrouping::own_group) ::setpgid(pid, pid);
  // The parent must drop its copies of the write ends: while it held one, the read below would not
  // reach end of file after a successful exec, nor would the captured streams after the child's
  // exit.
  report_write.reset();
  out_write.reset();
  err_write.reset();

  // The report pipe closes at a successful exec, or carries the exec's errno.
  int exec_error = 0;
  ssize_t got = 0;
  do {
    got = ::read(report_read.get(), &exec_error, sizeof exec_error);
  } while (got < 0 && errno == EINTR);
  // The child exits with 127 after reporting, and it is reaped here because the caller gets an
  // error and no pid to wait for.
  if (got == static_cast<ssize_t>(sizeof exec_error)) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return fail(exec_error);
  }
  spawned.pid = pid;
  return spawned;
}

ExitStatus exit_status_of(int wait_status) {
  ExitStatus status;
  // An ended child sets exactly one of the two fields; a status that only tells of a stop leaves
  // both empty.
  if (WIFEXITED(wait_status)) status.code = WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) status.signal = WTERMSIG(wait_status);
  return status;
}

}  // namespace nuvex::platform
