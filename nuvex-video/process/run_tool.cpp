/*
 * Runs one external tool under a time limit and a caller's stop. Both reasons to give up are
 * funnelled into a single stop source, so the process wait has only one token to watch. A scoped
 * timer thread raises it at the deadline, a stop callback raises it for the caller, and a flag
 * remembers which it was. The tool is killed before a timeout or cancellation is reported.
 */
#include "nuvex-video/process/run_tool.hpp"

#include <atomic>
#include <chrono>

#include "nuvex-base/concurrency/sleep.hpp"
#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-video/process/tool_command.hpp"

namespace nuvex::video::process {
namespace {
constexpr std::string_view kLimitTarget = "nuvex_video::process";
}

std::string timed_out_message(concurrency::Clock::duration limit) {
  // The cast cuts toward zero: a limit of 1500 ms reads "1s".
  return "timed out after " + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count()) + "s";
}

std::expected<ToolOutput, errors::VideoError> run_tool(tools::ToolKind kind, const std::filesystem::path& program,
                                                       const std::vector<std::string>& args,
                                                       concurrency::Clock::duration limit, std::stop_token stop,
                                                       const concurrency::Clock& clock) {
  auto command = tool_command(program);
  command.args = args;
  auto process = spawn_in_job(command);
  if (!process) return std::unexpected(errors::VideoError::Io{process.error()});
  return wait_tool(*process, kind, limit, stop, clock);
}

std::expected<ToolOutput, errors::VideoError> wait_tool(ToolProcess& process, tools::ToolKind kind,
                                                        concurrency::Clock::duration limit, std::stop_token stop,
                                                        const concurrency::Clock& clock) {
  using errors::VideoError;
  // The wait ends at the caller's stop or at the deadline, whichever comes first.
  std::stop_source cut;
  std::atomic<bool> timed_out{false};
  // If the caller's stop was requested already, this callback runs during construction and the
  // wait below ends at once.
  const std::stop_callback forward_stop(stop, [&cut] { cut.request_stop(); });
  const auto deadline = clock.now() + limit;
  auto timer = concurrency::spawn_scoped("nuvex-tool-limit", kLimitTarget, [&](std::stop_token own) {
    if (concurrency::sleep_until(clock, deadline, own)) {
      timed_out = true;
      cut.request_stop();
    }
  });
  if (!timer) return std::unexpected(VideoError::Other{timer.error().message});

  auto output = process.wait_with_output(cut.get_token());
  // The timer is woken and waited for before timed_out is read, so the flag can no longer change
  // below.
  timer->request_stop();
  (void)timer->wait();
  // Complete output wins, even if the deadline passed just after it was collected.
  if (output) return std::move(*output);
  if (!output.error().stopped) return std::unexpected(VideoError::Io{output.error().error});
  process.kill_tree();
  // When the deadline and the caller's stop have both come, the timeout is what gets reported.
  if (timed_out) return std::unexpected(VideoError::ToolFailed{kind, std::nullopt, timed_out_message(limit)});
  return std::unexpected(VideoError::Cancelled{});
}

}  // namespace nuvex::video::process
