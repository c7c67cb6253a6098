#include <utility>

#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/probe_cache/video_probe_cache.hpp"
#include "nuvex-video/records/request_context.hpp"

// The Core's side of video probes: the probe cache (manager/probe_cache/) and the probe of a page.
namespace nuvex::core::manager::core {

namespace {
constexpr const char* kNoProbe = "not available in this build";
}

std::expected<json::Value, std::string> Core::probe_video(std::string_view url, const video::records::RequestContext&) {
  if (auto cached = m_->probe_cache_->cached(url)) return std::move(*cached);
  // The video tool's probe, with the set-up of the tools it needs, comes with the video driver.
  return std::unexpected(kNoProbe);
}

json::Value Core::refresh_probe_choices(json::Value probe) const { return probe; }

}  // namespace nuvex::core::manager::core
