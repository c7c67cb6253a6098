/*
 * Wraps the probe map in a mutex and leaves the ages and eviction to the probe_entries functions.
 * Results are copies, so they stay valid once the lock is released and the entry is replaced or
 * dropped.
 */
#include "nuvex-core/manager/probe_cache/video_probe_cache.hpp"

#include <utility>

namespace nuvex::core::manager::probe_cache {

std::optional<json::Value> VideoProbeCache::cached(std::string_view url) const {
  // Read before the lock is taken, so another thread may store a later time meanwhile; probe_age
  // counts that as 0.
  const auto now = clock_->now();
  std::lock_guard lock(mutex_);
  auto it = entries_.find(url);
  // An entry too old is left in place: at 700 seconds this gives none while recent() still
  // answers.
  if (it == entries_.end() || probe_age(it->second, now) >= kProbeFreshFor) return std::nullopt;
  return it->second.value;
}

std::optional<json::Value> VideoProbeCache::recent(std::string_view url) {
  const auto now = clock_->now();
  std::lock_guard lock(mutex_);
  drop_stale_probes(entries_, now);
  auto it = entries_.find(url);
  if (it == entries_.end()) return std::nullopt;
  return it->second.value;
}

void VideoProbeCache::remember(std::string url, json::Value probe) {
  const auto now = clock_->now();
  std::lock_guard lock(mutex_);
  store_probe(entries_, std::move(url), std::move(probe), now);
}

}  // namespace nuvex::core::manager::probe_cache
