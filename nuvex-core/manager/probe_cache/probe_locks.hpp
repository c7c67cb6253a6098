#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

// The right to probe one page address: probes of one address run one after another, probes of
// different addresses side by side.
namespace nuvex::core::manager::probe_cache {

class ProbeLocks {
 public:
  // Holds the address's lock; on its end it gives the lock back, then drops the address's entry
  // unless another caller holds it (waiting for it or about to).
  class Held {
   public:
    Held(Held&&) = delete;
    Held& operator=(Held&&) = delete;
    ~Held();

   private:
    friend class ProbeLocks;
    Held(ProbeLocks& owner, std::string url, std::shared_ptr<std::mutex> lock);

    ProbeLocks& owner_;
    std::string url_;
    std::shared_ptr<std::mutex> lock_;
    std::unique_lock<std::mutex> held_;
  };

  ProbeLocks() = default;
  ProbeLocks(const ProbeLocks&) = delete;
  ProbeLocks& operator=(const ProbeLocks&) = delete;

  // Waits for the address's lock (made when the address has none). The map's own lock is held
  // only to find or make the entry and to drop it, never while waiting.
  std::unique_ptr<Held> lock(std::string_view url);
  // The number of addresses with an entry.
  std::size_t size() const;
  // The callers that hold or wait for the address's lock.
  std::size_t users(std::string_view url) const;

 private:
  mutable std::mutex mutex_;  // "probe locks lock": a leaf, never taken with another lock
  std::map<std::string, std::shared_ptr<std::mutex>, std::less<>> locks_;
};

}  // namespace nuvex::core::manager::probe_cache
