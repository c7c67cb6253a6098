#include "nuvex-engine/media/job/media_job_shared.hpp"

#include "nuvex-base/url/url.hpp"

namespace nuvex::engine::media {

KeyCache::Hold::~Hold() {
  if (!cache_) return;
  {
    std::lock_guard lock(cache_->mutex_);
    cache_->busy_ = false;
  }
  cache_->released_.notify_one();
}

const AesKey* KeyCache::Hold::find(const std::string& url) const {
  std::lock_guard lock(cache_->mutex_);
  auto it = cache_->keys_.find(url);
  return it == cache_->keys_.end() ? nullptr : &it->second;
}

void KeyCache::Hold::store(const std::string& url, const AesKey& key) {
  std::lock_guard lock(cache_->mutex_);
  cache_->keys_.insert_or_assign(url, key);
}

std::optional<KeyCache::Hold> KeyCache::acquire(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  if (!released_.wait(lock, stop, [&] { return !busy_; })) return std::nullopt;
  busy_ = true;
  return Hold(this);
}

std::size_t KeyCache::size() {
  std::lock_guard lock(mutex_);
  return keys_.size();
}

http::HeaderMap headers_for_address(const http::HeaderMap& headers, const std::string& own_origin,
                                    const std::string& url) {
  http::HeaderMap copy = headers;
  auto parsed = url::Url::parse(url);
  if (!parsed || own_origin.empty() || parsed->origin() != own_origin) {
    copy.remove("cookie");
    copy.remove("authorization");
  }
  return copy;
}

http::HeaderMap MediaJobShared::headers_for(const std::string& url) const {
  return headers_for_address(headers, own_origin, url);
}

Result<void> fill_media_queue(MediaJobShared& shared) {
  auto pending = shared.progress->pending();
  if (!pending) return std::unexpected(pending.error());
  return shared.queue.with([&](std::deque<std::uint64_t>& q) { q.assign(pending->begin(), pending->end()); });
}

}  // namespace nuvex::engine::media
