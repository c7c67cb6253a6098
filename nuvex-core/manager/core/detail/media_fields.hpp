#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "nuvex-base/concurrency/byte_semaphore.hpp"
#include "nuvex-core/manager/placement/unique_output_path.hpp"
#include "nuvex-core/media/records/media_job.hpp"

namespace nuvex::core::manager::core::detail {

// The media jobs of the tools window, in memory only. Each field has its own short lock; no code
// holds two of them at once, and none is held while an event is emitted.
struct MediaFields {
  mutable std::mutex jobs_mutex;  // "media job list lock"
  std::vector<media::MediaJob> jobs;  // in creation order

  mutable std::mutex cancels_mutex;  // "media cancels lock"
  std::map<std::string, media::MediaCancel, std::less<>> cancels;

  mutable std::mutex reserved_mutex;  // "media reserved outputs lock"
  placement::PlannedOutputs reserved;

  // "media lock": held by the one convert or shrink job that runs, waiters served in arrival
  // order; ZIP jobs never take it.
  std::shared_ptr<concurrency::ByteSemaphore> run_lock = concurrency::ByteSemaphore::create(1);
};

}  // namespace nuvex::core::manager::core::detail
