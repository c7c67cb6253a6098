#include <utility>
#include <variant>

#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/video_tools_ready.hpp"
#include "nuvex-core/manager/probe_cache/video_probe_cache.hpp"
#include "nuvex-base/json/records.hpp"
#include "nuvex-video/choices/format_choices.hpp"
#include "nuvex-video/probe/page_probe.hpp"
#include "nuvex-video/records/probe.hpp"
#include "nuvex-video/records/request_context.hpp"
#include "nuvex-video/service/video_tools.hpp"

// The Core's side of video probes: the probe cache (manager/probe_cache/) and the probe of a page.
namespace nuvex::core::manager::core {

std::expected<json::Value, std::string> Core::probe_video(std::string_view url, const video::records::RequestContext& context) {
  if (auto cached = m_->probe_cache_->cached(url)) return std::move(*cached);
  // Held to the end: the next probe of the address finds this one's value in the cache.
  const auto held = m_->probe_locks_.lock(url);
  if (auto cached = m_->probe_cache_->cached(url)) return std::move(*cached);
  const auto& tools = m_->video_tools();
  const std::stop_token shutdown = m_->tools_stop_.get_token();
  if (!probe_tools_ready(*tools, shutdown)) {
    if (auto prepared = prepare_video_tools(); !prepared) return std::unexpected(std::move(prepared.error()));
  }
  auto probed = video::probe::probe(*tools, url, context, shutdown);
  if (!probed) return std::unexpected(probed.error().message());
  auto value = json::write_value(*probed);
  if (!value) return std::unexpected(value.error().message());
  m_->probe_cache_->remember(std::string(url), *value);
  return std::move(*value);
}

json::Value Core::refresh_probe_choices(json::Value probe) const {
  auto read = json::read_value<video::records::Probe>(probe);
  if (!read) return probe;
  auto* video = std::get_if<video::records::VideoInfo>(&*read);
  if (video == nullptr) return probe;
  // The settings are copied under their own lock, which is held for the copy alone.
  const video::records::Container container = video::choices::container_from_setting(settings().video.container);
  video->choices = m_->video_tools()->build_choices(*video, container);
  auto written = json::write_value(*read);
  if (!written) return probe;
  return std::move(*written);
}

}  // namespace nuvex::core::manager::core
