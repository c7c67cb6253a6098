/*
 * Starts a child through spawn() with its output discarded and hands its pid to a detached thread
 * that blocks in waitpid until the child ends.
 */
#include "nuvex-base/platform/process/detached_start.hpp"

#include <sys/wait.h>

#include <cerrno>

#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/platform/process/spawn.hpp"

namespace nuvex::platform {
namespace {
constexpr std::string_view kTarget = "nuvex_base::platform::process";
}

std::expected<void, ProcessError> start_detached(const ProcessSpec& process) {
  auto spawned = spawn(process, Streams::null);
  if (!spawned) return std::unexpected(spawned.error());
  const pid_t pid = spawned->pid;
  auto reaper = concurrency::spawn_detached("nuvex-reaper", kTarget, [pid] {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  });
  // The child is already running here, so a reaper thread that could not be made is logged and the
  // start still counts as a success.
  if (!reaper) {
    log::warn(kTarget, "child started but not reaped", {{"pid", pid}, {"error", reaper.error().message}});
  }
  return {};
}

}  // namespace nuvex::platform
