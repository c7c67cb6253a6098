#include "nuvex-video/ffmpeg/run_ffmpeg.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/platform/process/wait_descriptors.hpp"
#include "nuvex-video/ffmpeg/stderr_tail.hpp"
#include "nuvex-video/process/line_splitter.hpp"
#include "nuvex-video/process/tool_command.hpp"
#include "nuvex-video/process/tool_process.hpp"

namespace nuvex::video::ffmpeg {
namespace {

using errors::VideoError;
using progress::YtdlpProgress;

constexpr std::string_view kRunTarget = "nuvex_video::ffmpeg";
constexpr std::size_t kOutputReadBuffer = 8192;

enum class Drained { open, ended };

// Reads what the pipe holds now into the splitter: `ended` at its end or on a read error.
Drained drain(const platform::Fd& pipe, process::LineSplitter& splitter, const process::LineSplitter::LineSink& sink) {
  std::array<char, kOutputReadBuffer> buffer;
  for (;;) {
    const auto n = ::read(pipe.get(), buffer.data(), buffer.size());
    if (n > 0) {
      splitter.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)), sink);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Drained::open;
    return Drained::ended;
  }
}

enum class Reading { done, cancelled };

// Folds standard output into the progress state until it ends, the tool has exited (what a
// process it left behind still writes is not waited for) or the cancel comes.
Reading read_progress(const FfmpegRun& run, process::ToolProcess& tool, const platform::Fd& out) {
  const platform::StopWake wake(run.cancel);
  progress::FfmpegProgress state;
  process::LineSplitter splitter;
  const process::LineSplitter::LineSink sink = [&](std::string_view line) {
    if (!progress::parse_ffmpeg_progress_line(state, line) || run.progress == nullptr) return;
    (void)run.progress->send(ffmpeg_progress_record(state, run.duration, run.kind));
  };
  for (;;) {
    if (run.cancel.stop_requested()) return Reading::cancelled;
    // Standard output first, the exit (when the system gives a pidfd) second, the cancel last.
    const bool watch_exit = tool.exit_descriptor() >= 0;
    std::array<pollfd, 3> fds{};
    nfds_t count = 0;
    fds[count++] = pollfd{out.get(), POLLIN, 0};
    if (watch_exit) fds[count++] = pollfd{tool.exit_descriptor(), POLLIN, 0};
    if (wake) fds[count++] = pollfd{wake.get(), POLLIN, 0};
    // Without a wake-up descriptor for the cancel, look at it every 50 ms.
    if (::poll(fds.data(), count, wake ? -1 : 50) < 0 && errno != EINTR) break;
    if (run.cancel.stop_requested()) return Reading::cancelled;
    const bool exited = watch_exit && (fds[1].revents & POLLIN) != 0;
    if (drain(out, splitter, sink) == Drained::ended || exited) break;
  }
  splitter.finish(sink);
  return Reading::done;
}

}  // namespace

YtdlpProgress ffmpeg_progress_record(const progress::FfmpegProgress& state, std::optional<double> duration,
                                     progress::YtdlpStage kind) {
  YtdlpProgress record;
  record.stage = kind;
  record.postprocessor = "ffmpeg";
  if (state.finished) {
    record.status = "finished";
    record.percent = 100.0;
  } else {
    record.status = "processing";
    if (duration && *duration > 0) record.percent = std::clamp(state.out_time / *duration * 100.0, 0.0, 100.0);
  }
  return record;
}

std::expected<void, VideoError> run_ffmpeg(const FfmpegRun& run) {
  auto command = process::tool_command(run.ffmpeg);
  command.args = run.args;
  auto tool = process::spawn_in_job(command);
  if (!tool) return std::unexpected(VideoError::Io{tool.error()});
  const platform::Fd out = tool->take_stdout();
  auto tail = concurrency::spawn_detached("nuvex-ffmpeg-err", kRunTarget,
                                          [err = tool->take_stderr()]() mutable { return collect_stderr_tail(std::move(err)); });
  if (!tail) {
    // Nobody would read standard error: ffmpeg could block on it for good.
    tool->kill_tree();
    return std::unexpected(VideoError::Other{tail.error().message});
  }

  if (read_progress(run, *tool, out) == Reading::cancelled) {
    // The tail's thread ends by itself once the killed group has closed the pipe.
    tool->kill_tree();
    return std::unexpected(VideoError::Cancelled{});
  }
  auto exited = tool->wait_with_output(run.cancel);
  if (!exited) {
    tool->kill_tree();
    if (exited.error().stopped) return std::unexpected(VideoError::Cancelled{});
    return std::unexpected(VideoError::Io{exited.error().error});
  }
  // Whatever the tool left running in its group goes now, so the error pipe ends; then it is reaped.
  tool->kill_tree();
  if (exited->status == 0) return {};
  auto message = tail->wait();
  return std::unexpected(VideoError::ToolFailed{tools::ToolKind::ffmpeg, exited->status, message ? *message : std::string()});
}

}  // namespace nuvex::video::ffmpeg
