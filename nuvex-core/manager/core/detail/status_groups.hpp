#pragma once

#include "nuvex-core/store/download_item.hpp"

// The groups of item statuses the queues and the item start reason about.
namespace nuvex::core::manager::core::detail {

// Working on its download: connecting, downloading, retrying, processing.
inline bool is_active(store::DownloadStatus status) {
  using S = store::DownloadStatus;
  return status == S::connecting || status == S::downloading || status == S::retrying || status == S::processing;
}

// Active or waiting for a place (queued).
inline bool is_busy(store::DownloadStatus status) {
  return is_active(status) || status == store::DownloadStatus::queued;
}

// What starting a queue makes queued: idle and paused items, failed ones when the queue retries them.
inline bool is_startable_in_queue(store::DownloadStatus status, bool retry_failed) {
  using S = store::DownloadStatus;
  return status == S::idle || status == S::paused || (retry_failed && status == S::failed);
}

}  // namespace nuvex::core::manager::core::detail
