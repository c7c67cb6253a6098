#include <fmt/format.h>

#include <string>
#include <utility>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/log/redact.hpp"
#include "nuvex-core/capture/probe_summary.hpp"
#include "nuvex-core/capture/video_error_text.hpp"
#include "nuvex-core/capture/video_page_hint.hpp"
#include "nuvex-core/manager/capture/detail/extension_types.hpp"
#include "nuvex-core/manager/capture/extension_reply.hpp"
#include "nuvex-core/manager/capture/extension_request.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/log_target.hpp"
#include "nuvex-video/records/request_context.hpp"

// The extension's "probeVideo" request: what the video tool finds on the page, summed up for the
// extension's menu.
namespace nuvex::core::manager::capture::detail {

json::Value probe_page_video(core::Core& core, const json::Value& request, std::int64_t) {
  const auto page = text_field(request, "pageUrl");
  if (!page) return error_reply(kBadRequest, "missing pageUrl");
  if (const auto hint = nuvex::core::capture::video_page_hint(*page)) return error_reply(kNotAVideoPage, std::string(*hint));

  video::records::RequestContext context;
  context.cookies = text_field(request, "cookies");
  context.referer = *page;
  context.user_agent = text_field(request, "userAgent");
  auto probe = core.probe_video(*page, context);
  if (!probe) {
    // The page's query and fragment often carry session tokens: the log keeps the address without them.
    log::warn(core::kLogTarget, fmt::format("probeVideo {}: {}", log::redact_url(*page), probe.error()));
    return error_reply(kAppError, nuvex::core::capture::video_error_text(probe.error()));
  }
  return nuvex::core::capture::probe_summary(core.refresh_probe_choices(std::move(*probe)));
}

}  // namespace nuvex::core::manager::capture::detail
