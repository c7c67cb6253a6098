/*
 * Gives tests a job with a chosen status and chosen figures without moving any data. LiveJob
 * creates the handle, attaches a FixedSource to it and keeps that source, so set can change later
 * what the job reports. The figures take two routes: downloaded bytes and segments go through the
 * source, while total, speed, connections and ETA are written to the handle's meta under its lock.
 * A RunningJob made by running is built over the same handle.
 */
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "nuvex-core/manager/jobs/running_job.hpp"
#include "nuvex-engine/core/job/job_handle.hpp"

// A real engine job handle that no transfer drives: the test sets its status along the job's
// state table and the figures its snapshot reads.
namespace nuvex::core::manager::jobs::testing {

// A segmented source that reports what the test gave it.
class FixedSource final : public engine::core::SegmentedSource {
 public:
  void set(engine::core::SourceProgress progress) {
    std::lock_guard lock(mutex_);
    progress_ = std::move(progress);
  }
  // Returns a copy made under the lock, so a reader on another thread sees one whole set of
  // figures and never a reference into progress_.
  engine::core::Result<engine::core::SourceProgress> progress() const override {
    std::lock_guard lock(mutex_);
    return progress_;
  }
  engine::core::Result<std::vector<engine::records::SegmentState>> written_segments() const override { return {}; }
  engine::core::Result<std::vector<engine::records::SegmentState>> flushed_segments() const override { return {}; }

 private:
  // Mutable because the const progress() has to lock it too.
  mutable std::mutex mutex_;
  engine::core::SourceProgress progress_;
};

// What a test sets on a live job.
struct LiveFigures {
  std::uint64_t downloaded = 0;
  std::optional<std::uint64_t> total;
  std::uint64_t speed = 0;
  std::uint32_t open_connections = 0;
  std::optional<std::chrono::nanoseconds> eta;
  std::vector<engine::core::SegmentView> segments;
};

// Leaves the ETA and the segments empty; a test that needs them sets the fields on the result.
inline LiveFigures figures(std::uint64_t downloaded, std::optional<std::uint64_t> total = std::nullopt,
                           std::uint64_t speed = 0, std::uint32_t open_connections = 0) {
  LiveFigures f;
  f.downloaded = downloaded;
  f.total = total;
  f.speed = speed;
  f.open_connections = open_connections;
  return f;
}

// Downloaded stays 0 and the total unknown, so only the segments tell of progress.
inline LiveFigures segments_only(std::vector<engine::core::SegmentView> segments) {
  LiveFigures f;
  f.segments = std::move(segments);
  return f;
}

class LiveJob {
 public:
  explicit LiveJob(const concurrency::Clock& clock = concurrency::steady_clock())
      : created_(engine::core::JobHandle::create("http://127.0.0.1:9/f.bin", engine::core::JobKind::Http, 0, clock)) {
    (void)created_.job->set_source(engine::core::JobSource(std::shared_ptr<engine::core::SegmentedSource>(source_)));
  }

  const std::shared_ptr<engine::core::JobHandle>& handle() const { return created_.job; }

  // Moves the job to `status` from Starting along the state table.
  void move_to(engine::core::JobStatus status) const {
    using engine::core::JobStatus;
    using engine::core::StatusEvent;
    // Each case sends at most one event, so call this once on a job still in Starting. The result
    // of change_status is dropped; a test that depends on the move can read the status back from
    // the handle.
    switch (status) {
      case JobStatus::Starting:
        return;
      case JobStatus::Transferring:
        (void)created_.job->change_status(StatusEvent::DataFlowing);
        return;
      case JobStatus::Finishing:
        (void)created_.job->change_status(StatusEvent::FinalChecks);
        return;
      case JobStatus::Remuxing:
        (void)created_.job->change_status(StatusEvent::Remux);
        return;
      case JobStatus::Paused:
        (void)created_.job->change_status(StatusEvent::Paused);
        return;
      case JobStatus::Completed:
        (void)created_.job->change_status(StatusEvent::Completed);
        return;
      case JobStatus::Failed:
        (void)created_.job->change_status(StatusEvent::Failed);
        return;
      case JobStatus::Cancelled:
        (void)created_.job->change_status(StatusEvent::Cancelled);
        return;
    }
  }

  // Replaces all figures at once: a field left at its default clears what an earlier call set. The
  // source is updated before the meta lock is taken, so the two halves do not change as one step.
  void set(const LiveFigures& figures) const {
    source_->set({figures.segments, figures.downloaded, 0, std::nullopt});
    auto meta = created_.job->lock_meta();
    if (!meta) return;
    (*meta)->total = figures.total;
    (*meta)->speed = figures.speed;
    (*meta)->active_connections = figures.open_connections;
    (*meta)->eta = figures.eta;
  }

  // The running job of an engine item over this handle, with the notice `detail`.
  RunningJob running(std::optional<std::string> detail = std::nullopt) const {
    // Each call makes a new entry, so the notice belongs to that RunningJob while the handle is
    // common to them all.
    auto entry = std::make_shared<EngineJobEntry>(created_.job);
    entry->set_detail(std::move(detail));
    return RunningJob{running_job::Engine{std::move(entry)}};
  }

 private:
  // Shared with the job's source, so set reaches the very object that the handle reads.
  std::shared_ptr<FixedSource> source_ = std::make_shared<FixedSource>();
  engine::core::JobHandle::Created created_;
};

}  // namespace nuvex::core::manager::jobs::testing
