#pragma once

#include <cstdint>

#include "nuvex-base/json/value.hpp"

namespace nuvex::core::manager::core {
class Core;
}

// The handlers of the extension's request types behind handle_extension_request's dispatch. Each
// takes the request and the time it was marked at (Unix ms) and gives the reply; none fails.
namespace nuvex::core::manager::capture::detail {

// ping, status: the application and whether capture is on.
json::Value reply_status(core::Core& core, const json::Value& request, std::int64_t now);
// open, show: the main window is brought up (`showMain`).
json::Value show_main(core::Core& core, const json::Value& request, std::int64_t now);
// hello: the presence record and the capture settings.
json::Value reply_hello(core::Core& core, const json::Value& request, std::int64_t now);
// download: the captured download.
json::Value take_download(core::Core& core, const json::Value& request, std::int64_t now);
// video: the page's video in a chosen format, its first sniffed stream, or the video window.
json::Value take_video(core::Core& core, const json::Value& request, std::int64_t now);
// probeVideo: the summary of the page's video probe.
json::Value probe_page_video(core::Core& core, const json::Value& request, std::int64_t now);
// probeStream: the variants of an HLS or DASH stream.
json::Value probe_stream(core::Core& core, const json::Value& request, std::int64_t now);
// batch: the page's links for the batch window.
json::Value take_batch(core::Core& core, const json::Value& request, std::int64_t now);

}  // namespace nuvex::core::manager::capture::detail
