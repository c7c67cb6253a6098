#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <string>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/json/value.hpp"

// The Core's short memory of video probes, so the video window, the browser extension and repeated
// clicks on one link do not run the video tool again. Keyed by the page address exactly as given;
// ages are taken on the Core's monotonic clock, a time ahead of now counting as age 0.
namespace nuvex::core::manager::probe_cache {

// A probe younger than this is answered from the cache.
inline constexpr std::chrono::seconds kProbeFreshFor{600};
// Entries this old or older are dropped when a probe is stored and before a chosen format is read.
inline constexpr std::chrono::seconds kProbePurgeAge{1800};
// At most this many entries after a store.
inline constexpr std::size_t kProbeCacheEntries = 16;

struct ProbeCacheEntry {
  concurrency::Clock::time_point stored_at;
  json::Value value;  // the probe as JSON (tagged by "kind")
};

using ProbeCache = std::map<std::string, ProbeCacheEntry, std::less<>>;

// How long ago the entry was stored; zero for a time ahead of now.
concurrency::Clock::duration probe_age(const ProbeCacheEntry& entry, concurrency::Clock::time_point now);
// Drops every entry kProbePurgeAge old or older.
void drop_stale_probes(ProbeCache& cache, concurrency::Clock::time_point now);
// Stores the value for the address at `now`: stale entries go first; then, for an address not yet
// held, the oldest entries (the first in key order among equals) while kProbeCacheEntries are held.
void store_probe(ProbeCache& cache, std::string url, json::Value value, concurrency::Clock::time_point now);

}  // namespace nuvex::core::manager::probe_cache
