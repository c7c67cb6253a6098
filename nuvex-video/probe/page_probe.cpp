#include "nuvex-video/probe/page_probe.hpp"

#include <string>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-video/command_line/cookie_file.hpp"
#include "nuvex-video/command_line/probe_redirect.hpp"
#include "nuvex-video/command_line/ytdlp_args.hpp"
#include "nuvex-video/command_line/ytdlp_error_message.hpp"
#include "nuvex-video/probe/cookie_retries.hpp"
#include "nuvex-video/probe/probe_answer.hpp"
#include "nuvex-video/probe/probe_from_json.hpp"
#include "nuvex-video/process/run_tool.hpp"

namespace nuvex::video::probe {

namespace {
constexpr std::string_view kProbeLogTarget = "nuvex_video::probe";
// The page given, and the one its answer points to.
constexpr int kAttempts = 2;
}  // namespace

using errors::VideoError;
using tools::ToolKind;

std::expected<records::Probe, VideoError> run_probe(const service::VideoTools& tools, std::string_view page_address,
                                                    const records::RequestContext& context,
                                                    const tools::VideoConfig& snapshot, std::stop_token stop) {
  auto program = tools.locate(ToolKind::yt_dlp, snapshot).path;
  if (!program) return std::unexpected(VideoError::ToolMissing{ToolKind::yt_dlp});
  tools.warm_ytdlp_version(stop);

  std::string current(page_address);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // The file goes with this attempt, however it ends.
    auto cookie_file = command_line::write_cookie_file(tools.temp_folder(), current, context);
    if (!cookie_file) return std::unexpected(std::move(cookie_file.error()));
    const std::optional<std::filesystem::path> cookie_path =
        *cookie_file ? std::optional((*cookie_file)->path()) : std::nullopt;
    const auto args =
        tools.probe_args(current, context, cookie_path, command_line::ytdlp_probe_args(current, context), snapshot);
    log::debug(kProbeLogTarget, "probing the page", {{"page", current}, {"attempt", attempt}});
    auto run = process::run_tool(ToolKind::yt_dlp, *program, args, kProbeLimit, stop, tools.clock());
    if (!run) return std::unexpected(std::move(run.error()));

    const std::string out = text::to_valid_utf8(run->stdout);
    if (run->status != 0 || text::trim(out).empty()) {
      const std::string err = text::to_valid_utf8(run->stderr);
      return std::unexpected(VideoError::ToolFailed{ToolKind::yt_dlp, run->status, command_line::ytdlp_error_message(err)});
    }
    const std::string_view answer = probe_answer(out);
    if (auto next = command_line::probe_redirect_url(answer); next && *next != current) {
      log::debug(kProbeLogTarget, "the page points to another", {{"page", current}, {"next", *next}});
      current = std::move(*next);
      continue;
    }
    return probe_from_ytdlp_json(answer);
  }
  return std::unexpected(VideoError::Other{"too many redirects while probing " + std::string(page_address)});
}

std::expected<records::Probe, VideoError> probe_with_cookie_fallback(const service::VideoTools& tools,
                                                                     std::string_view page_address,
                                                                     const records::RequestContext& context,
                                                                     std::stop_token stop) {
  const tools::VideoConfig snapshot = tools.config();
  auto first = run_probe(tools, page_address, context, snapshot, stop);
  if (first || !calls_for_browser_cookie_retry(snapshot, first.error())) return first;
  auto retry = run_probe(tools, page_address, context, without_browser_cookies(snapshot, first.error()), stop);
  if (retry) return retry;
  return std::unexpected(merge_cookie_retry_error(std::move(retry.error()), first.error()));
}

std::expected<records::Probe, VideoError> probe(const service::VideoTools& tools, std::string_view page_address,
                                                const records::RequestContext& context, std::stop_token stop) {
  auto first = probe_with_cookie_fallback(tools, page_address, context, stop);
  if (first) return first;
  const std::optional<records::RequestContext> reduced = retry_without_page_cookies(page_address, context, first.error());
  if (!reduced) return first;
  return probe_with_cookie_fallback(tools, page_address, *reduced, stop);
}

}  // namespace nuvex::video::probe
