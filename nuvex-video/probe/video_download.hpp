#pragma once

#include <expected>
#include <filesystem>
#include <stop_token>

#include "nuvex-base/concurrency/channel.hpp"
#include "nuvex-video/command_line/ytdlp_run.hpp"
#include "nuvex-video/errors/video_error.hpp"
#include "nuvex-video/progress/ytdlp_progress.hpp"
#include "nuvex-video/service/video_tools.hpp"

// A download by the video tool itself. Each call blocks the calling thread (which starts the tool
// and waits for it, so the tool's death signal follows it) and reports on `progress`: a Starting
// record once the tool runs, one record per output line that means progress, and after success
// Finished with percent 100 and the file. A send to a receiver that is gone is dropped. A stop
// kills the tool with everything it started and gives Cancelled, which is never tried again; the
// run's cookie file is deleted however the run ends.
namespace nuvex::video::probe {

using ProgressSender = concurrency::Sender<progress::YtdlpProgress>;

// The download: with the page's cookies, then once more without them when a YouTube page refused
// them (each try with the browser-cookie retry inside it).
std::expected<std::filesystem::path, errors::VideoError> download(const service::VideoTools& tools,
                                                                  const command_line::YtDlpRun& run,
                                                                  const ProgressSender& progress,
                                                                  std::stop_token stop = {});

// One run on a fresh snapshot, repeated without browser cookies when the tool could not read the
// browser's cookie store (the second run sends its own Starting).
std::expected<std::filesystem::path, errors::VideoError> download_with_cookie_fallback(
    const service::VideoTools& tools, const command_line::YtDlpRun& run, const ProgressSender& progress,
    std::stop_token stop = {});

// One start of the tool under the snapshot: the output folder made (with its parents) when one is
// given, the cookie file written, the command line run. The file of the last "NUVEXFILE" line,
// or ToolFailed with the last error line (else the last line that meant nothing, else "unknown
// error"), or Other "yt-dlp finished but did not report the output file".
std::expected<std::filesystem::path, errors::VideoError> run_download(const service::VideoTools& tools,
                                                                      const command_line::YtDlpRun& run,
                                                                      const ProgressSender& progress,
                                                                      std::stop_token stop,
                                                                      const tools::VideoConfig& snapshot);

}  // namespace nuvex::video::probe
