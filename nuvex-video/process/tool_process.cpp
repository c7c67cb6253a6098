/*
 * Starts a tool with captured output, collects both streams, waits for its exit and kills its
 * process tree. The wait is a poll loop over the open pipes and a stop descriptor; the exit
 * matters only after both pipes have ended. The wait only peeks at the exit status, and reaping is
 * left to kill_tree, which the destructor also calls. Until then the pid, and the group id equal
 * to it, cannot be reused, so the signals reach the right processes.
 */
#include "nuvex-video/process/tool_process.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <optional>
#include <utility>

#include "nuvex-base/platform/process/wait_descriptors.hpp"
#include "nuvex-video/process/detail/process_tree.hpp"

namespace nuvex::video::process {
namespace {

using platform::Fd;

std::error_code last_error() { return {errno, std::system_category()}; }

// Appends what the pipe holds now; false once it has ended (or failed: the bytes so far stay).
bool drain(Fd& pipe, std::string& kept) {
  std::array<char, 65536> buffer;
  // Reads until the pipe has nothing more, so the pipe must be non-blocking: otherwise the last
  // read would hang and the other pipe would go unread.
  for (;;) {
    const auto n = ::read(pipe.get(), buffer.data(), buffer.size());
    if (n > 0) {
      kept.append(buffer.data(), static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    // An emptied descriptor is how wait_with_output knows to leave this pipe out of its next poll.
    pipe.reset();
    return false;
  }
}

// The tool's exit status without reaping it, so its group id stays its own; none while it runs.
std::expected<std::optional<platform::ExitStatus>, std::error_code> peek_exit(pid_t pid) {
  siginfo_t info{};
  for (;;) {
    // WNOWAIT leaves the exited tool unreaped. With WNOHANG the call also succeeds while the tool
    // runs, leaving si_pid at 0, which the check below turns into no status.
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0) break;
    if (errno != EINTR) return std::unexpected(last_error());
  }
  if (info.si_pid != pid) return std::nullopt;
  platform::ExitStatus status;
  if (info.si_code == CLD_EXITED) {
    status.code = info.si_status;
  } else {
    status.signal = info.si_status;
  }
  return status;
}

}  // namespace

// The pidfd is opened while the tool is still unreaped, so the pid cannot have passed to another
// process.
ToolProcess::ToolProcess(platform::Spawned spawned, bool group)
    : pid_(spawned.pid), group_(group), out_(std::move(spawned.out)), err_(std::move(spawned.err)),
      exited_(platform::open_pidfd(spawned.pid)) {}

// The source is left marked as reaped with pid -1, so its destructor kills nothing.
ToolProcess::ToolProcess(ToolProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), group_(other.group_), reaped_(std::exchange(other.reaped_, true)),
      out_(std::move(other.out_)), err_(std::move(other.err_)), exited_(std::move(other.exited_)) {}

ToolProcess& ToolProcess::operator=(ToolProcess&& other) noexcept {
  if (this != &other) {
    // The tool held so far must be ended first; overwriting its pid would leave it running and
    // unreaped.
    kill_tree();
    pid_ = std::exchange(other.pid_, -1);
    group_ = other.group_;
    reaped_ = std::exchange(other.reaped_, true);
    out_ = std::move(other.out_);
    err_ = std::move(other.err_);
    exited_ = std::move(other.exited_);
  }
  return *this;
}

ToolProcess::~ToolProcess() { kill_tree(); }

std::expected<ToolOutput, ToolWaitError> ToolProcess::wait_with_output(std::stop_token stop) {
  const platform::StopWake wake(stop);
  ToolOutput output;
  for (;;) {
    if (stop.stop_requested()) return std::unexpected(ToolWaitError{true, {}});
    std::optional<platform::ExitStatus> exited;
    const bool reading = out_ || err_;
    if (!reading) {
      // Both pipes have ended: only the exit is left to wait for.
      auto peeked = peek_exit(pid_);
      if (!peeked) return std::unexpected(ToolWaitError{false, peeked.error()});
      if (*peeked) {
        output.status = (*peeked)->shell_code();
        return output;
      }
    }
    std::array<pollfd, 4> fds{};
    nfds_t count = 0;
    if (out_) fds[count++] = pollfd{out_.get(), POLLIN, 0};
    if (err_) fds[count++] = pollfd{err_.get(), POLLIN, 0};
    if (wake) fds[count++] = pollfd{wake.get(), POLLIN, 0};
    // A pidfd stays readable after the exit, so polling it while a descendant still holds a pipe
    // open would make this loop spin.
    if (!reading && exited_) fds[count++] = pollfd{exited_.get(), POLLIN, 0};
    // Without a wake-up descriptor for the stop or the exit, look again every 50 ms.
    const int timeout = wake && (reading || exited_) ? -1 : 50;
    if (::poll(fds.data(), count, timeout) < 0 && errno != EINTR) {
      return std::unexpected(ToolWaitError{false, last_error()});
    }
    // Both pipes are tried whatever poll reported, since an empty one just returns. Emptying both
    // each round keeps the tool from blocking on a full pipe.
    if (out_) drain(out_, output.stdout);
    if (err_) drain(err_, output.stderr);
  }
}

void ToolProcess::kill_tree() {
  // Makes repeated calls do nothing and keeps bad pids away from kill, where 0 would address the
  // caller's own group.
  if (reaped_ || pid_ <= 0) return;
  if (group_) {
    // The tool is not reaped yet, so the group id is still its own.
    ::kill(-pid_, SIGKILL);
  } else {
    // The descendants are listed before the tool dies, because its orphaned children get a new
    // parent and could no longer be found from its pid.
    for (const pid_t descendant : detail::descendants_of(pid_)) ::kill(descendant, SIGKILL);
  }
  ::kill(pid_, SIGKILL);
  while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  exited_.reset();
}

std::expected<ToolProcess, std::error_code> spawn_in_job(const platform::ProcessSpec& command) {
  auto spawned = platform::spawn(command, platform::Streams::captured);
  if (!spawned) return std::unexpected(std::error_code(spawned.error().error, std::system_category()));
  // A tool in an inherited group must not be killed by group, as that would not be its own;
  // kill_tree then goes through its descendants.
  return ToolProcess(std::move(*spawned), command.grouping != platform::ProcessGrouping::inherited);
}

}  // namespace nuvex::video::process
