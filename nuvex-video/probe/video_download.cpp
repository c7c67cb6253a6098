#include "nuvex-video/probe/video_download.hpp"

#include <optional>
#include <string>
#include <system_error>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-video/command_line/cookie_file.hpp"
#include "nuvex-video/probe/cookie_retries.hpp"
#include "nuvex-video/probe/download_lines.hpp"
#include "nuvex-video/process/forward_lines.hpp"
#include "nuvex-video/process/tool_command.hpp"
#include "nuvex-video/process/tool_process.hpp"

namespace nuvex::video::probe {

namespace {

namespace fs = std::filesystem;
using errors::VideoError;
using progress::YtdlpProgress;
using progress::YtdlpStage;
using tools::ToolKind;

constexpr std::string_view kDownloadLogTarget = "nuvex_video";

std::unexpected<VideoError> cancelled(process::ToolProcess& tool) {
  tool.kill_tree();
  return std::unexpected(VideoError(VideoError::Cancelled{}));
}

// Reads the started tool's lines until both streams end, then waits for its exit. A stop, looked
// at before every line and while waiting, kills the tool and its whole group.
std::expected<fs::path, VideoError> follow_tool(process::ToolProcess& tool, const ProgressSender& progress,
                                                std::stop_token stop, DownloadLines& reading,
                                                const concurrency::Clock& clock) {
  auto [out_lines, lines] = concurrency::make_channel<std::string>();
  concurrency::Sender<std::string> err_lines = out_lines;
  // The readers are detached: each ends with its pipe, or once the line channel is gone.
  auto out_reader = process::spawn_forward_lines("nuvex-ytdlp-out", tool.take_stdout(), std::move(out_lines));
  auto err_reader = process::spawn_forward_lines("nuvex-ytdlp-err", tool.take_stderr(), std::move(err_lines));
  if (!out_reader || !err_reader) {
    tool.kill_tree();
    return std::unexpected(VideoError::Other{!out_reader ? out_reader.error().message : err_reader.error().message});
  }

  (void)progress.send(YtdlpProgress{});  // Starting
  for (;;) {
    if (stop.stop_requested()) return cancelled(tool);
    auto line = lines.recv(stop);
    if (!line) {
      if (line.error() == concurrency::WaitError::closed) break;
      return cancelled(tool);
    }
    if (auto record = reading.handle(*line, clock.now())) (void)progress.send(std::move(*record));
  }

  auto exited = tool.wait_with_output(stop);
  if (!exited) {
    if (exited.error().stopped) return cancelled(tool);
    tool.kill_tree();
    return std::unexpected(VideoError::Io{exited.error().error});
  }
  if (exited->status != 0) {
    return std::unexpected(VideoError::ToolFailed{ToolKind::yt_dlp, exited->status, reading.failure_message()});
  }
  if (!reading.output_path()) return std::unexpected(VideoError::Other{"yt-dlp finished but did not report the output file"});
  YtdlpProgress finished;
  finished.stage = YtdlpStage::Finished;
  finished.percent = 100.0;
  finished.filename = *reading.output_path();
  (void)progress.send(std::move(finished));
  return fs::path(*reading.output_path());
}

}  // namespace

std::expected<fs::path, VideoError> run_download(const service::VideoTools& tools, const command_line::YtDlpRun& run,
                                                 const ProgressSender& progress, std::stop_token stop,
                                                 const tools::VideoConfig& snapshot) {
  if (auto required = tools.require_tool(ToolKind::yt_dlp); !required) return std::unexpected(std::move(required.error()));
  const tools::ToolLocation location = tools.locate(ToolKind::yt_dlp, snapshot);
  if (!location.path) return std::unexpected(VideoError::ToolMissing{ToolKind::yt_dlp});
  // Only read into the cache (the command line's choice about deno); the answer changes nothing.
  if (location.source != tools::ToolSource::managed) (void)tools.tool_version(*location.path, ToolKind::yt_dlp, stop);

  if (!run.output_dir.empty()) {
    std::error_code error;
    fs::create_directories(run.output_dir, error);
    if (error) return std::unexpected(VideoError::Io{error});
  }
  // Held to the end of the run: deleted on every way out, a stop or an exception included.
  auto cookie_file = command_line::write_cookie_file(tools.temp_folder(), run.url, command_line::request_context(run));
  if (!cookie_file) return std::unexpected(std::move(cookie_file.error()));
  const std::optional<fs::path> cookie_path = *cookie_file ? std::optional((*cookie_file)->path()) : std::nullopt;

  platform::ProcessSpec command = process::tool_command(*location.path);
  command.args = tools.download_args(run, cookie_path, snapshot);
  std::optional<double> section_length;
  if (run.section) section_length = run.section->end - run.section->start;

  log::debug(kDownloadLogTarget, "starting the video tool's download", {{"page", run.url}});
  auto tool = process::spawn_in_job(command);
  if (!tool) return std::unexpected(VideoError::Io{tool.error()});
  DownloadLines reading(section_length);
  return follow_tool(*tool, progress, std::move(stop), reading, tools.clock());
}

std::expected<fs::path, VideoError> download_with_cookie_fallback(const service::VideoTools& tools,
                                                                  const command_line::YtDlpRun& run,
                                                                  const ProgressSender& progress, std::stop_token stop) {
  const tools::VideoConfig snapshot = tools.config();
  auto first = run_download(tools, run, progress, stop, snapshot);
  if (first || !calls_for_browser_cookie_retry(snapshot, first.error())) return first;
  auto retry = run_download(tools, run, progress, stop, without_browser_cookies(snapshot, first.error()));
  if (retry) return retry;
  return std::unexpected(merge_cookie_retry_error(std::move(retry.error()), first.error()));
}

std::expected<fs::path, VideoError> download(const service::VideoTools& tools, const command_line::YtDlpRun& run,
                                             const ProgressSender& progress, std::stop_token stop) {
  auto first = download_with_cookie_fallback(tools, run, progress, stop);
  if (first) return first;
  const std::optional<records::RequestContext> reduced =
      retry_without_page_cookies(run.url, command_line::request_context(run), first.error());
  if (!reduced) return first;
  return download_with_cookie_fallback(tools, command_line::with_request_context(run, *reduced), progress, stop);
}

}  // namespace nuvex::video::probe
