#include <utility>

#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/tool_updates.hpp"

// The Core's side of video probes: the probe cache and the probe of a page.
namespace nuvex::core::manager::core {

namespace {
constexpr const char* kNoProbe = "not available in this build";
}

std::optional<json::Value> Core::cached_probe(std::string_view url) const {
  const auto now = clock_->now();
  std::lock_guard lock(state_mutex_);
  auto it = state_.probe_cache.find(url);
  if (it == state_.probe_cache.end() || probe_age(it->second, now) >= kProbeFreshFor) return std::nullopt;
  return it->second.value;
}

std::optional<json::Value> Core::recent_probe(std::string_view url) {
  const auto now = clock_->now();
  std::lock_guard lock(state_mutex_);
  drop_stale_probes(state_.probe_cache, now);
  auto it = state_.probe_cache.find(url);
  if (it == state_.probe_cache.end()) return std::nullopt;
  return it->second.value;
}

void Core::remember_probe(std::string url, json::Value probe) {
  const auto now = clock_->now();
  std::lock_guard lock(state_mutex_);
  store_probe(state_.probe_cache, std::move(url), std::move(probe), now);
}

std::expected<json::Value, std::string> Core::probe_video(std::string_view url, const video::records::RequestContext&) {
  if (auto cached = cached_probe(url)) return std::move(*cached);
  // The video tool's probe comes with the video driver; until then the tools cannot be set up.
  if (auto tools = ensure_tools(*this); !tools) return std::unexpected(std::move(tools.error()));
  return std::unexpected(kNoProbe);
}

json::Value Core::refresh_probe_choices(json::Value probe) const { return probe; }

}  // namespace nuvex::core::manager::core
