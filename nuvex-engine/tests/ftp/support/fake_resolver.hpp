#pragma once

#include <condition_variable>
#include <expected>
#include <mutex>
#include <string>
#include <vector>

#include "nuvex-engine/ftp/host_resolver.hpp"

namespace nuvex::engine::ftp::test {

// A resolver that gives one scripted answer to every look-up, optionally only once released.
class FakeResolver final : public HostResolver {
 public:
  using Answer = std::expected<std::vector<std::string>, std::string>;

  explicit FakeResolver(Answer answer, bool held = false) : answer_(std::move(answer)), held_(held) {}

  Answer lookup(const std::string& host, std::uint16_t port) const override {
    std::unique_lock lock(mutex_);
    asked_.push_back(host + ":" + std::to_string(port));
    released_.wait(lock, [&] { return !held_; });
    return answer_;
  }

  void release() {
    std::lock_guard lock(mutex_);
    held_ = false;
    released_.notify_all();
  }

  std::vector<std::string> asked() const {
    std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  Answer answer_;
  mutable std::mutex mutex_;
  mutable std::condition_variable released_;
  mutable std::vector<std::string> asked_;
  bool held_;
};

}  // namespace nuvex::engine::ftp::test
