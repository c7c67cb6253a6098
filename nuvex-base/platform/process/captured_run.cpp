#include "nuvex-base/platform/process/captured_run.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>

#include "nuvex-base/platform/process/spawn.hpp"
#include "nuvex-base/platform/process/wait_descriptors.hpp"

namespace nuvex::platform {
namespace {



// How often the deadline is looked at while nothing happens: the clock may be a test's.
constexpr int kDeadlineCheckMs = 50;

// Keeps the first `limit` bytes of a stream and reads the rest away.
struct Stream {
  Fd fd;
  std::string* kept;
  std::size_t limit;

  // Reads what is there now; false once the stream has ended (or failed).
  bool drain() {
    std::array<char, 16384> buffer;
    for (;;) {
      const auto n = ::read(fd.get(), buffer.data(), buffer.size());
      if (n > 0) {
        const auto room = limit - std::min(limit, kept->size());
        kept->append(buffer.data(), std::min(room, static_cast<std::size_t>(n)));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
      fd.reset();
      return false;
    }
  }
};

}  // namespace

std::expected<CapturedRun, ProcessError> run_captured(const ProcessSpec& process, const CaptureOptions& options) {
  const auto& clock = *options.clock;
  const auto deadline = options.time_limit ? std::optional(clock.now() + *options.time_limit) : std::nullopt;
  auto spawned = spawn(process, Streams::captured);
  if (!spawned) return std::unexpected(spawned.error());
  const pid_t pid = spawned->pid;

  CapturedRun run;
  std::array<Stream, 2> streams = {Stream{std::move(spawned->out), &run.out, options.stream_limit},
                                   Stream{std::move(spawned->err), &run.err, options.stream_limit}};
  const Fd exited_fd = open_pidfd(pid);
  int wait_status = 0;
  bool reaped = false;
  for (;;) {
    const pid_t got = ::waitpid(pid, &wait_status, WNOHANG);
    if (got == pid) {
      reaped = true;
      break;
    }
    if (got < 0 && errno != EINTR) break;
    if (deadline && clock.now() >= *deadline) {
      ::kill(-pid, SIGKILL);
      run.timed_out = true;
      break;
    }
    std::array<pollfd, 3> fds{};
    nfds_t count = 0;
    for (auto& stream : streams) {
      if (stream.fd) fds[count++] = pollfd{stream.fd.get(), POLLIN, 0};
    }
    if (exited_fd) fds[count++] = pollfd{exited_fd.get(), POLLIN, 0};
    const int timeout = deadline || !exited_fd ? kDeadlineCheckMs : -1;
    if (::poll(fds.data(), count, timeout) < 0 && errno != EINTR) break;
    for (auto& stream : streams) {
      if (stream.fd) stream.drain();
    }
  }
  if (!reaped) {
    while (::waitpid(pid, &wait_status, 0) < 0) {
      if (errno != EINTR) return std::unexpected(ProcessError{process.program.string(), errno});
    }
  }
  // What the child wrote before it ended is in the pipes now; a grandchild's later output is not
  // waited for.
  for (auto& stream : streams) {
    if (stream.fd) stream.drain();
  }
  run.status = exit_status_of(wait_status);
  return run;
}

}  // namespace nuvex::platform
