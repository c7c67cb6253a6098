#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/concurrency/watch.hpp"
#include "nuvex-engine/records/guarded.hpp"
#include "nuvex-engine/core/job/job_command.hpp"
#include "nuvex-engine/core/job/job_events.hpp"
#include "nuvex-engine/core/job/job_id.hpp"
#include "nuvex-engine/core/job/job_meta.hpp"
#include "nuvex-engine/core/job/job_snapshot.hpp"
#include "nuvex-engine/core/job/job_source.hpp"
#include "nuvex-engine/core/job/job_status.hpp"
#include "nuvex-engine/core/limits/limiter.hpp"
#include "nuvex-engine/core/job/stop_reason.hpp"
#include "nuvex-engine/core/job/finished_download.hpp"
#include "nuvex-engine/records/resume_state.hpp"

namespace nuvex::engine::core {

// The one object through which a running download is observed and steered, shared by the
// manager, the job task and the transfer. Every part that changes sits behind its own named lock
// ("job meta lock", "source lock", "final state lock", "events lock"; the stop source keeps the
// "stop lock"), held only to copy or replace a value; no operation holds two of them at once. A
// lock whose holder failed ends later operations with "<name> poisoned".
class JobHandle {
 public:
  using MetaGuard = records::Guarded<JobMeta>::Guard;

  struct Created {
    std::shared_ptr<JobHandle> job;
    JobCommandReceiver commands;  // for the job task
  };

  // A handle in status Starting with the URL and kind; its own limiter runs at `speed_limit`
  // bytes per second (0 = none). Progress timing and the elapsed time read `clock`, which must
  // outlive the handle.
  static Created create(std::string url, JobKind kind, std::uint64_t speed_limit,
                        const concurrency::Clock& clock = concurrency::steady_clock());

  JobHandle(const JobHandle&) = delete;
  JobHandle& operator=(const JobHandle&) = delete;

  const JobId& id() const { return id_; }
  concurrency::Clock::time_point started_at() const { return started_at_; }
  const std::shared_ptr<Limiter>& limiter() const { return limiter_; }
  const concurrency::Clock& clock() const { return *clock_; }

  // The locked meta data; the caller reads or writes it and lets the guard go.
  Result<MetaGuard> lock_meta() const;
  // Moves the status as the state table says (`transition`), logs the change with its reason
  // ("job 3f2a91c0: transferring -> paused (pause)"; the event's name when `reason` is empty) and
  // emits StatusChanged after the lock is released. A change the table refuses is logged and not
  // applied: false. The only way a status changes.
  Result<bool> change_status(StatusEvent event, std::string_view reason = {}) const;
  Result<void> update_progress(std::uint64_t downloaded, std::optional<std::uint64_t> total,
                               std::uint32_t active_connections, std::uint32_t connections) const;
  Result<bool> is_resumable() const;

  // Sends one event; an event nobody receives is dropped.
  void emit(JobEvent event) const;
  // The receiver made with the channel on the first call (it has seen every event since the
  // handle was made, up to the last 512); a fresh receiver of the events from now on afterwards.
  Result<JobEventReceiver> events() const;

  Result<void> set_source(std::optional<JobSource> source) const;
  Result<std::optional<JobSource>> source() const;

  // Combines the reason with a stored one (a pause never replaces a request, a cancel is never
  // replaced) and raises the stop signal, which stays raised.
  void stop(StopReason reason) const;
  StopReason stop_reason() const;
  std::stop_token stop_token() const { return stop_.token(); }
  // The job's stop signal; a transfer makes its own child source from it.
  const JobStopSource& stop_source() const { return stop_; }

  Result<JobSnapshot> snapshot() const;

  // Asks the job task to switch to `url` and waits for its answer. Internal "the download is not
  // running" once the task no longer receives commands; Internal "the download stopped before the
  // URL could be changed" when it ends without answering.
  ChangeAddressReply change_url(std::string url) const;
  // Asks the job to aim at `connections` connections (the transfer keeps it within its limits);
  // returns at once. False when the task no longer receives commands.
  bool set_connections(std::uint8_t connections) const;

  // Records the end of the job: stores the final state, clears speed, eta and active connections,
  // moves to the end status (a Completed, Paused, Cancelled or Failed event with the stop reason
  // or the error as its reason, emitting StatusChanged), emits Failed (not for Cancelled or Paused) or
  // Completed, then publishes the outcome. Only the job task calls it, once. The outcome is
  // published even when a lock on the way is broken, so no waiter waits for ever.
  void finish(JobOutcome outcome, std::optional<records::ResumeState> final_state) const;

  // Waits for the outcome and returns a copy.
  JobOutcome wait() const;
  // The same; none when `stop` came first.
  std::optional<JobOutcome> wait(std::stop_token stop) const;
  // Whether the outcome is published.
  bool has_ended() const;

  // A resume state from the meta data and the given segments; none without a part or final path.
  Result<std::optional<records::ResumeState>> build_resume_state(std::vector<records::SegmentState> segments) const;
  // The stored final state, else one built from the live source at once (no disk access, no wait
  // for the writer); none without either.
  Result<std::optional<records::ResumeState>> resume_state() const;
  // The final state once the job has ended; otherwise one whose segments the writer confirmed
  // after writing out and flushing everything queued before the request. Any failure to reach the
  // writer, and any error it reports, gives none.
  Result<std::optional<records::ResumeState>> checkpoint() const;

 private:
  JobHandle(std::string url, JobKind kind, std::uint64_t speed_limit, const concurrency::Clock& clock,
            JobCommandSender commands, JobEventSender events, JobEventReceiver first);

  Result<std::optional<records::ResumeState>> final_state() const;
  Result<std::optional<records::ResumeState>> media_resume_state(const MediaSource& media) const;

  const concurrency::Clock* clock_;
  concurrency::Clock::time_point started_at_;
  JobId id_;
  JobEventSender events_;
  records::Guarded<std::optional<JobEventReceiver>> first_receiver_;  // "events lock"
  JobCommandSender commands_;
  std::shared_ptr<Limiter> limiter_;
  JobStopSource stop_;
  concurrency::WatchSender<std::optional<JobOutcome>> outcome_;
  records::Guarded<JobMeta> meta_;                                  // "job meta lock"
  records::Guarded<std::optional<JobSource>> source_;               // "source lock"
  records::Guarded<std::optional<records::ResumeState>> final_;     // "final state lock"
};

}  // namespace nuvex::engine::core
