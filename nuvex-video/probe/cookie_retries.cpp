/*
 * Decides whether a failed run of the video tool deserves a second try with fewer cookies, and
 * prepares the reduced context or configuration for it. The functions work on copies and run
 * nothing themselves; the caller makes the try and can join both errors afterwards.
 */
#include "nuvex-video/probe/cookie_retries.hpp"

#include "nuvex-base/log/logger.hpp"
#include "nuvex-video/command_line/youtube_url.hpp"

namespace nuvex::video::probe {

namespace {
constexpr std::string_view kRetryLogTarget = "nuvex_video";
}

using errors::VideoError;

std::optional<records::RequestContext> retry_without_page_cookies(std::string_view page_address,
                                                                  const records::RequestContext& context,
                                                                  const VideoError& error) {
  // Without cookies in the context a second try would only repeat the first.
  if (!context.cookies || !command_line::is_youtube_url(page_address) || !errors::is_page_cookie_refusal(error))
    return std::nullopt;
  log::warn(kRetryLogTarget, error.message() + "; trying again without the page's cookies", {{"page", page_address}});
  records::RequestContext reduced = context;
  reduced.cookies.reset();
  return reduced;
}

tools::VideoConfig without_browser_cookies(const tools::VideoConfig& config, const VideoError& error) {
  log::warn(kRetryLogTarget, error.message() + "; trying again without --cookies-from-browser");
  tools::VideoConfig reduced = config;
  reduced.cookies_from_browser.reset();
  return reduced;
}

bool calls_for_browser_cookie_retry(const tools::VideoConfig& config, const VideoError& error) {
  // The message is examined only for a yt-dlp failure with a browser configured, since otherwise
  // there is no option to drop.
  const auto* failed = error.get_if<VideoError::ToolFailed>();
  return failed != nullptr && failed->tool == tools::ToolKind::yt_dlp && config.cookies_from_browser &&
         errors::is_browser_cookie_error(failed->message);
}

VideoError merge_cookie_retry_error(VideoError retry, const VideoError& first) {
  const auto* second = retry.get_if<VideoError::ToolFailed>();
  const auto* earlier = first.get_if<VideoError::ToolFailed>();
  // Only two tool failures have messages to join: first "A", then "B" gives "B (tried without
  // browser cookies: A)" with the retry's tool and code.
  if (second == nullptr || earlier == nullptr) return retry;
  return VideoError::ToolFailed{second->tool, second->code,
                                second->message + " (tried without browser cookies: " + earlier->message + ")"};
}

}  // namespace nuvex::video::probe
