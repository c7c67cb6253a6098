#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "nuvex-engine/core/limits/limiter.hpp"

namespace nuvex::core::manager::queues {

// The queues' speed limiters behind the "queue limiter lock", one a queue, shared with the jobs
// of its items (a limiter is really shared: each running job holds the one of its queue).
class QueueLimiters {
 public:
  QueueLimiters() = default;
  QueueLimiters(const QueueLimiters&) = delete;
  QueueLimiters& operator=(const QueueLimiters&) = delete;

  // The queue's limiter, made on first use at `rate`; one already made keeps its own rate.
  std::shared_ptr<engine::core::Limiter> limiter(std::string_view queue_id, std::uint64_t rate);
  // Sets the rate of the queue's limiter when it has one.
  void set_rate(std::string_view queue_id, std::uint64_t rate);
  // Drops the queue's limiter (the queue is gone); jobs that hold it keep it until they end.
  void drop(std::string_view queue_id);

 private:
  std::mutex mutex_;  // "queue limiter lock"
  std::map<std::string, std::shared_ptr<engine::core::Limiter>, std::less<>> limiters_;
};

}  // namespace nuvex::core::manager::queues
