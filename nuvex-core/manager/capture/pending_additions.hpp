#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nuvex-core/capture/pending_batch.hpp"
#include "nuvex-core/capture/pending_capture.hpp"
#include "nuvex-core/capture/pending_video.hpp"
#include "nuvex-core/manager/capture/capture_entry.hpp"

namespace nuvex::core::manager::capture {

// The additions that wait for a window's answer: pending captures, batches and video requests, in
// memory only, by id, behind the "pending additions lock" (a leaf: nothing else is taken while it
// is held, and no callback runs under it but a change of one entry).
class PendingAdditions {
 public:
  PendingAdditions() = default;
  PendingAdditions(const PendingAdditions&) = delete;
  PendingAdditions& operator=(const PendingAdditions&) = delete;

  // Keeps the entry under its capture's id.
  void put_capture(CaptureEntry entry);
  std::optional<nuvex::core::capture::PendingCapture> capture(std::string_view id) const;
  // Takes the entry out; none when it is gone (confirmed or cancelled meanwhile).
  std::optional<CaptureEntry> take_capture(std::string_view id);
  // Changes the entry in place; false when it is gone. `change` touches only the entry.
  bool change_capture(std::string_view id, const std::function<void(CaptureEntry&)>& change);
  // Every pending capture, by id.
  std::vector<nuvex::core::capture::PendingCapture> captures() const;

  void put_batch(nuvex::core::capture::PendingBatch batch);
  std::optional<nuvex::core::capture::PendingBatch> batch(std::string_view id) const;
  std::optional<nuvex::core::capture::PendingBatch> take_batch(std::string_view id);
  // Changes the batch in place; false when it is gone. `change` touches only the batch.
  bool change_batch(std::string_view id, const std::function<void(nuvex::core::capture::PendingBatch&)>& change);

  void put_video(nuvex::core::capture::PendingVideo video);
  std::optional<nuvex::core::capture::PendingVideo> video(std::string_view id) const;
  // A pending video request whose page address is exactly `page_url` (the first by id).
  std::optional<nuvex::core::capture::PendingVideo> video_for_page(std::string_view page_url) const;
  // Takes the request out; none when it is gone (confirmed or cancelled meanwhile).
  std::optional<nuvex::core::capture::PendingVideo> take_video(std::string_view id);

 private:
  mutable std::mutex mutex_;  // "pending additions lock"
  std::map<std::string, CaptureEntry, std::less<>> captures_;
  std::map<std::string, nuvex::core::capture::PendingBatch, std::less<>> batches_;
  std::map<std::string, nuvex::core::capture::PendingVideo, std::less<>> videos_;
};

// Header only: the capture flow owns the table, and the Core (manager/core) builds the flow
// without depending on the capture area's library.
inline void PendingAdditions::put_capture(CaptureEntry entry) {
  std::lock_guard lock(mutex_);
  std::string id = entry.capture.id;
  captures_.insert_or_assign(std::move(id), std::move(entry));
}

inline std::optional<nuvex::core::capture::PendingCapture> PendingAdditions::capture(std::string_view id) const {
  std::lock_guard lock(mutex_);
  auto it = captures_.find(id);
  if (it == captures_.end()) return std::nullopt;
  return it->second.capture;
}

inline std::optional<CaptureEntry> PendingAdditions::take_capture(std::string_view id) {
  std::lock_guard lock(mutex_);
  auto it = captures_.find(id);
  if (it == captures_.end()) return std::nullopt;
  std::optional<CaptureEntry> taken(std::move(it->second));
  captures_.erase(it);
  return taken;
}

inline bool PendingAdditions::change_capture(std::string_view id, const std::function<void(CaptureEntry&)>& change) {
  std::lock_guard lock(mutex_);
  auto it = captures_.find(id);
  if (it == captures_.end()) return false;
  change(it->second);
  return true;
}

inline std::vector<nuvex::core::capture::PendingCapture> PendingAdditions::captures() const {
  std::lock_guard lock(mutex_);
  std::vector<nuvex::core::capture::PendingCapture> out;
  out.reserve(captures_.size());
  for (const auto& [id, entry] : captures_) out.push_back(entry.capture);
  return out;
}

inline void PendingAdditions::put_batch(nuvex::core::capture::PendingBatch batch) {
  std::lock_guard lock(mutex_);
  std::string id = batch.id;
  batches_.insert_or_assign(std::move(id), std::move(batch));
}

inline std::optional<nuvex::core::capture::PendingBatch> PendingAdditions::batch(std::string_view id) const {
  std::lock_guard lock(mutex_);
  auto it = batches_.find(id);
  if (it == batches_.end()) return std::nullopt;
  return it->second;
}

inline std::optional<nuvex::core::capture::PendingBatch> PendingAdditions::take_batch(std::string_view id) {
  std::lock_guard lock(mutex_);
  auto it = batches_.find(id);
  if (it == batches_.end()) return std::nullopt;
  std::optional<nuvex::core::capture::PendingBatch> taken(std::move(it->second));
  batches_.erase(it);
  return taken;
}

inline bool PendingAdditions::change_batch(std::string_view id,
                                           const std::function<void(nuvex::core::capture::PendingBatch&)>& change) {
  std::lock_guard lock(mutex_);
  auto it = batches_.find(id);
  if (it == batches_.end()) return false;
  change(it->second);
  return true;
}

inline void PendingAdditions::put_video(nuvex::core::capture::PendingVideo video) {
  std::lock_guard lock(mutex_);
  std::string id = video.id;
  videos_.insert_or_assign(std::move(id), std::move(video));
}

inline std::optional<nuvex::core::capture::PendingVideo> PendingAdditions::video(std::string_view id) const {
  std::lock_guard lock(mutex_);
  auto it = videos_.find(id);
  if (it == videos_.end()) return std::nullopt;
  return it->second;
}

inline std::optional<nuvex::core::capture::PendingVideo> PendingAdditions::video_for_page(
    std::string_view page_url) const {
  std::lock_guard lock(mutex_);
  for (const auto& [id, video] : videos_) {
    if (video.page_url == page_url) return video;
  }
  return std::nullopt;
}

inline std::optional<nuvex::core::capture::PendingVideo> PendingAdditions::take_video(std::string_view id) {
  std::lock_guard lock(mutex_);
  auto it = videos_.find(id);
  if (it == videos_.end()) return std::nullopt;
  auto video = std::move(it->second);
  videos_.erase(it);
  return video;
}

}  // namespace nuvex::core::manager::capture
