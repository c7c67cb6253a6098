#include "nuvex-core/manager/probe_cache/probe_locks.hpp"

#include <utility>

namespace nuvex::core::manager::probe_cache {

ProbeLocks::Held::Held(ProbeLocks& owner, std::string url, std::shared_ptr<std::mutex> lock)
    : owner_(owner), url_(std::move(url)), lock_(std::move(lock)), held_(*lock_) {}

ProbeLocks::Held::~Held() {
  held_.unlock();
  std::lock_guard map_lock(owner_.mutex_);
  // Every reference is taken and given up under the map's lock, so the count is exact here.
  const std::shared_ptr<std::mutex> mine = std::move(lock_);
  auto it = owner_.locks_.find(url_);
  // The map's reference and this one: nobody else waits for the address.
  if (it != owner_.locks_.end() && it->second == mine && mine.use_count() <= 2) owner_.locks_.erase(it);
}

std::unique_ptr<ProbeLocks::Held> ProbeLocks::lock(std::string_view url) {
  std::shared_ptr<std::mutex> lock;
  {
    std::lock_guard map_lock(mutex_);
    auto it = locks_.find(url);
    if (it == locks_.end()) it = locks_.emplace(std::string(url), std::make_shared<std::mutex>()).first;
    lock = it->second;
  }
  return std::unique_ptr<Held>(new Held(*this, std::string(url), std::move(lock)));
}

std::size_t ProbeLocks::size() const {
  std::lock_guard map_lock(mutex_);
  return locks_.size();
}

std::size_t ProbeLocks::users(std::string_view url) const {
  std::lock_guard map_lock(mutex_);
  auto it = locks_.find(url);
  return it == locks_.end() ? 0 : static_cast<std::size_t>(it->second.use_count() - 1);
}

}  // namespace nuvex::core::manager::probe_cache
