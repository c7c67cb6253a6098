/*
 * Keeps a probe map handed in by the caller within its age and size bounds. Nothing here takes a
 * lock, so the caller has to guard the map for the whole call.
 */
#include "nuvex-core/manager/probe_cache/probe_entries.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace nuvex::core::manager::probe_cache {

concurrency::Clock::duration probe_age(const ProbeCacheEntry& entry, concurrency::Clock::time_point now) {
  return entry.stored_at > now ? concurrency::Clock::duration::zero() : now - entry.stored_at;
}

void drop_stale_probes(ProbeCache& cache, concurrency::Clock::time_point now) {
  std::erase_if(cache, [&](const auto& pair) { return probe_age(pair.second, now) >= kProbePurgeAge; });
}

void store_probe(ProbeCache& cache, std::string url, json::Value value, concurrency::Clock::time_point now) {
  drop_stale_probes(cache, now);
  // Replacing an address already held does not grow the map, so nothing is evicted for it; a 17th
  // address first pushes out the oldest of 16.
  while (cache.size() >= kProbeCacheEntries && !cache.contains(url)) {
    auto oldest = std::min_element(cache.begin(), cache.end(), [](const auto& a, const auto& b) {
      return a.second.stored_at < b.second.stored_at;
    });
    cache.erase(oldest);
  }
  cache.insert_or_assign(std::move(url), ProbeCacheEntry{now, std::move(value)});
}

}  // namespace nuvex::core::manager::probe_cache
