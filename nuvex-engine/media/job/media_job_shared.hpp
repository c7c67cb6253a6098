#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-engine/core/job/job_handle.hpp"
#include "nuvex-engine/core/job/retry_backoff.hpp"
#include "nuvex-engine/core/limits/limiter.hpp"
#include "nuvex-engine/http/client/http_client.hpp"
#include "nuvex-engine/http/headers/header_map.hpp"
#include "nuvex-engine/media/hls/decrypt.hpp"
#include "nuvex-engine/media/job/media_progress.hpp"
#include "nuvex-engine/media/stream_plan.hpp"
#include "nuvex-engine/records/guarded.hpp"

// What one stream job shares with its segment workers.
namespace nuvex::engine::media {

// The AES-128 keys of one job by key URL. Its lock is held across a key's fetch, so each key URL
// is fetched once however many workers need it; waiting for the lock takes the worker's stop.
class KeyCache {
 public:
  class Hold {
   public:
    Hold(Hold&& other) noexcept : cache_(std::exchange(other.cache_, nullptr)) {}
    Hold& operator=(Hold&&) = delete;
    ~Hold();
    const AesKey* find(const std::string& url) const;
    void store(const std::string& url, const AesKey& key);

   private:
    friend class KeyCache;
    explicit Hold(KeyCache* cache) : cache_(cache) {}
    KeyCache* cache_;
  };

  // The lock, or none when `stop` came first.
  std::optional<Hold> acquire(std::stop_token stop);
  // Key requests made so far (for tests and the log).
  std::size_t size();

 private:
  std::mutex mutex_;  // "key cache lock"; held only to flip `busy_` or read the map
  std::condition_variable_any released_;
  bool busy_ = false;
  std::map<std::string, AesKey> keys_;
};

// The job's shared state. Built by the stream job before its workers start.
struct MediaJobShared {
  MediaJobShared(http::HttpClient client_, const concurrency::Clock& clock_) : client(std::move(client_)), clock(&clock_) {}

  http::HeaderMap headers;           // the job's request headers
  std::string own_origin;            // the stream address's origin: the only one that gets Cookie and Authorization
  std::vector<TrackPlan> tracks;     // the plan's tracks
  std::vector<std::shared_ptr<core::Limiter>> limiters;  // the job's, the extra ones, the engine's
  std::filesystem::path work_dir;
  http::HttpClient client;
  std::shared_ptr<MediaProgress> progress;
  std::shared_ptr<core::JobHandle> job;  // for retry events; none in some tests
  records::Guarded<std::deque<std::uint64_t>> queue{"media queue"};
  KeyCache keys;
  std::uint32_t retry_limit = 0;
  const concurrency::Clock* clock;           // the back-off waits on it
  core::RetryBackoff::UniformSource jitter;  // empty: the thread's generator
  // An unencrypted segment is kept in memory up to this many bytes, then written on into the
  // "tmp" sibling of its segment file as it arrives; an encrypted one (decrypted whole) is refused
  // beyond the second bound.
  std::uint64_t memory_limit = 8ull << 20;
  std::uint64_t encrypted_limit = 256ull << 20;

  // A copy of the job's headers for a request to `url`: Cookie and Authorization only when `url`
  // has the stream's own origin.
  http::HeaderMap headers_for(const std::string& url) const;
};

// A copy of `headers` for a request to `url`: Cookie and Authorization are left out unless `url`
// has the origin `own_origin` (the stream's own address), so they never reach the other hosts a
// manifest names; the other headers and the referrer go everywhere.
http::HeaderMap headers_for_address(const http::HeaderMap& headers, const std::string& own_origin,
                                    const std::string& url);

// The global indexes of every segment whose flag is clear, ascending.
Result<void> fill_media_queue(MediaJobShared& shared);

}  // namespace nuvex::engine::media
