#pragma once

#include <chrono>
#include <expected>
#include <stop_token>
#include <string_view>

#include "nuvex-video/errors/video_error.hpp"
#include "nuvex-video/records/probe.hpp"
#include "nuvex-video/records/request_context.hpp"
#include "nuvex-video/service/video_tools.hpp"

// What a media page holds, asked of the video tool in its JSON-dump mode. Each call blocks the
// calling thread; a stop ends the running tool with everything it started, deletes the cookie
// file of the attempt and gives Cancelled.
namespace nuvex::video::probe {

// How long one run of the tool may take (on the service's clock).
inline constexpr std::chrono::seconds kProbeLimit{300};

// The probe: with the page's cookies, then once more without them when a YouTube page refused
// them (each try with the browser-cookie retry inside it).
std::expected<records::Probe, errors::VideoError> probe(const service::VideoTools& tools, std::string_view page_address,
                                                        const records::RequestContext& context, std::stop_token stop = {});

// One probe on a fresh snapshot, repeated without browser cookies when the tool could not read
// the browser's cookie store.
std::expected<records::Probe, errors::VideoError> probe_with_cookie_fallback(const service::VideoTools& tools,
                                                                             std::string_view page_address,
                                                                             const records::RequestContext& context,
                                                                             std::stop_token stop = {});

// One probe under the snapshot: yt-dlp run on the page, and once more on the page its answer
// points to (a second pointer is the error "too many redirects while probing <page>").
std::expected<records::Probe, errors::VideoError> run_probe(const service::VideoTools& tools, std::string_view page_address,
                                                            const records::RequestContext& context,
                                                            const tools::VideoConfig& snapshot, std::stop_token stop = {});

}  // namespace nuvex::video::probe
