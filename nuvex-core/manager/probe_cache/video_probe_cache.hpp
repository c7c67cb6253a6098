#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/json/value.hpp"
#include "nuvex-core/manager/probe_cache/probe_entries.hpp"

namespace nuvex::core::manager::probe_cache {

// The probes of pages by address behind the "probe cache lock", aged on the Core's monotonic
// clock (probe_entries.hpp has the ages and the size).
class VideoProbeCache {
 public:
  explicit VideoProbeCache(const concurrency::Clock& clock) : clock_(&clock) {}
  VideoProbeCache(const VideoProbeCache&) = delete;
  VideoProbeCache& operator=(const VideoProbeCache&) = delete;

  // A copy of the probe of exactly this address when it is fresh (younger than kProbeFreshFor).
  std::optional<json::Value> cached(std::string_view url) const;
  // Drops the stale entries (kProbePurgeAge), then a copy of the address's probe of any age left.
  std::optional<json::Value> recent(std::string_view url);
  // Keeps the probe for the address from now on (store_probe: at most kProbeCacheEntries).
  void remember(std::string url, json::Value probe);

 private:
  const concurrency::Clock* clock_;
  mutable std::mutex mutex_;  // "probe cache lock"
  ProbeCache entries_;
};

}  // namespace nuvex::core::manager::probe_cache
