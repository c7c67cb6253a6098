#pragma once

#include <optional>
#include <string_view>

#include "nuvex-video/errors/video_error.hpp"
#include "nuvex-video/records/request_context.hpp"
#include "nuvex-video/tools/video_config.hpp"

// The two second tries when cookies get in the video tool's way: without the browser's cookie
// store, and without the page's own cookies on YouTube. Shared by the probe and the download.
namespace nuvex::video::probe {

// The context to try the page again with: its copy without cookies, when it carried cookies, the
// page is a YouTube page and the tool refused them (logged as a warning). None otherwise.
std::optional<records::RequestContext> retry_without_page_cookies(std::string_view page_address,
                                                                  const records::RequestContext& context,
                                                                  const errors::VideoError& error);

// The configuration without "--cookies-from-browser" (logged as a warning naming the error).
tools::VideoConfig without_browser_cookies(const tools::VideoConfig& config, const errors::VideoError& error);

// Whether the failure calls for that: the tool could not read the configured browser's cookies.
bool calls_for_browser_cookie_retry(const tools::VideoConfig& config, const errors::VideoError& error);

// What to report when the try without browser cookies failed too: for two tool failures, the
// retry's with " (tried without browser cookies: <first message>)" added; else the retry's error.
errors::VideoError merge_cookie_retry_error(errors::VideoError retry, const errors::VideoError& first);

}  // namespace nuvex::video::probe
