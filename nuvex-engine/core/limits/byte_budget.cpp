/*
 * Pairs a shared byte semaphore with a recorded size; resizing compares against that record, not
 * against the free units, so units in use do not distort it.
 */
#include "nuvex-engine/core/limits/byte_budget.hpp"

namespace nuvex::engine::core {

ByteBudget::ByteBudget(std::uint64_t bytes)
    : semaphore_(concurrency::ByteSemaphore::create(bytes)), recorded_(bytes) {}

ByteBudget::Resize ByteBudget::resize(std::uint64_t bytes) {
  std::lock_guard guard(resize_mutex_);
  const std::uint64_t old = recorded_.load();
  Resize result;
  if (bytes < old) {
    // If 100 is recorded, 40 is asked and 25 units are free, 25 go and 75 is recorded; a later
    // call with 40 tries for the other 35.
    result.removed = semaphore_->remove_free(old - bytes);
    recorded_.store(old - result.removed);
  } else if (bytes > old) {
    result.added = bytes - old;
    semaphore_->add(result.added);
    recorded_.store(bytes);
  }
  result.recorded = recorded_.load();
  return result;
}

std::expected<concurrency::BytePermit, concurrency::WaitError> ByteBudget::acquire(std::uint64_t bytes,
                                                                                   std::stop_token stop) const {
  return semaphore_->acquire_many(bytes, std::move(stop));
}

records::EngineError ByteBudget::closed_error() { return records::EngineError::internal("budget closed"); }

}  // namespace nuvex::engine::core
