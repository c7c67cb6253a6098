#include "nuvex-engine/http/detail/curl_handles.hpp"

#include <stdexcept>

namespace nuvex::engine::http::detail {

ClientCore::~ClientCore() {
  idle_.clear();
  if (cookies != nullptr) curl_share_cleanup(cookies);
  if (resolve != nullptr) curl_slist_free_all(resolve);
}

bool ClientCore::make_cookie_store() {
  cookies = curl_share_init();
  if (cookies == nullptr) return false;
  curl_share_setopt(cookies, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  curl_share_setopt(cookies, CURLSHOPT_USERDATA, this);
  curl_share_setopt(cookies, CURLSHOPT_LOCKFUNC, +[](CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<ClientCore*>(user)->share_mutexes_[static_cast<std::size_t>(data)].lock();
  });
  curl_share_setopt(cookies, CURLSHOPT_UNLOCKFUNC, +[](CURL*, curl_lock_data data, void* user) {
    static_cast<ClientCore*>(user)->share_mutexes_[static_cast<std::size_t>(data)].unlock();
  });
  return true;
}

Slot::Slot() : easy(curl_easy_init()), multi(curl_multi_init()) {}

Slot::~Slot() {
  if (easy != nullptr) curl_easy_cleanup(easy);
  if (multi != nullptr) curl_multi_cleanup(multi);
}

std::unique_ptr<Slot> ClientCore::take_slot() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      auto slot = std::move(idle_.back());
      idle_.pop_back();
      return slot;
    }
  }
  auto slot = std::make_unique<Slot>();
  if (slot->easy == nullptr || slot->multi == nullptr) return nullptr;
  curl_multi_setopt(slot->multi, CURLMOPT_MAXCONNECTS, static_cast<long>(max_idle));
  return slot;
}

void ClientCore::give_back(std::unique_ptr<Slot> slot) {
  // The cookie file name of a transfer that never started stays in libcurl's list through a reset
  // and the handle's cleanup (a leak); clearing it while the shared store is still attached frees
  // it and leaves the store's cookies alone.
  curl_easy_setopt(slot->easy, CURLOPT_COOKIEFILE, static_cast<char*>(nullptr));
  curl_easy_reset(slot->easy);
  std::unique_ptr<Slot> dropped;
  {
    std::lock_guard lock(mutex_);
    if (idle_.size() < max_idle) {
      idle_.push_back(std::move(slot));
    } else {
      dropped = std::move(slot);
    }
  }
  // `dropped` closes its connections here, outside the lock.
}

}  // namespace nuvex::engine::http::detail
