/*
 * Carries a job's state between the task that runs it and the threads that watch or steer it.
 * Commands go to the task through a channel; status, progress and events come back through the
 * locked meta data and the broadcast channel, and the end is published once through a watch value.
 * Each method copies what it needs out of one lock before it takes the next or calls into a
 * source. finish ties these together: what it stores must be in place before the outcome appears,
 * because has_ended and the waiters go by the outcome alone.
 */
#include "nuvex-engine/core/job/job_handle.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-engine/records/error_text.hpp"

namespace nuvex::engine::core {

namespace {

constexpr std::string_view log_target = "nuvex_engine::core::job";

// Cancelled and Paused arrive as errors but are ends that were asked for, so they are picked out
// before the rest counts as Failed.
StatusEvent end_event(const JobOutcome& outcome) {
  if (outcome) return StatusEvent::Completed;
  if (outcome.error().is(records::EngineErrorKind::Cancelled)) return StatusEvent::Cancelled;
  if (outcome.error().is(records::EngineErrorKind::Paused)) return StatusEvent::Paused;
  return StatusEvent::Failed;
}

std::optional<std::string> file_name_of(const std::optional<std::filesystem::path>& path) {
  if (!path) return std::nullopt;
  const std::filesystem::path name = path->filename();
  // A path that ends in a separator has an empty last component; that and the dot names give no
  // file name.
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return text::to_valid_utf8(name.native());
}

}  // namespace

JobHandle::Created JobHandle::create(std::string url, JobKind kind, std::uint64_t speed_limit,
                                     const concurrency::Clock& clock) {
  auto [events, first] = concurrency::make_broadcast<JobEvent>(job_event_capacity);
  auto [commands, receiver] = concurrency::make_channel<JobCommand>();
  // The receiver made with the channel goes into the handle, so events sent before anyone calls
  // events() are kept for the first caller.
  std::shared_ptr<JobHandle> job(new JobHandle(std::move(url), kind, speed_limit, clock, std::move(commands),
                                               std::move(events), std::move(first)));
  return Created{std::move(job), std::move(receiver)};
}

JobHandle::JobHandle(std::string url, JobKind kind, std::uint64_t speed_limit, const concurrency::Clock& clock,
                     JobCommandSender commands, JobEventSender events, JobEventReceiver first)
    : clock_(&clock),
      started_at_(clock.now()),
      id_(JobId::random()),
      events_(std::move(events)),
      first_receiver_("events lock", std::move(first)),
      commands_(std::move(commands)),
      limiter_(Limiter::create(speed_limit, clock)),
      stop_(make_job_stop_source()),
      outcome_(concurrency::make_watch<std::optional<JobOutcome>>(std::nullopt).first),
      meta_("job meta lock"),
      source_("source lock"),
      final_("final state lock") {
  // The result is used unchecked: nobody else has the handle yet, so no earlier holder can have
  // broken this lock.
  auto meta = meta_.lock();
  (*meta)->url = std::move(url);
  (*meta)->kind = kind;
}

Result<JobHandle::MetaGuard> JobHandle::lock_meta() const { return meta_.lock(); }

Result<bool> JobHandle::change_status(StatusEvent event, std::string_view reason) const {
  struct Change {
    JobStatus from;
    std::optional<JobStatus> to;
  };
  // Reading the old status and storing the new one share one lock hold, so two events at the same
  // time can't both start from the same status.
  auto change = meta_.with([&](JobMeta& m) {
    const JobStatus from = m.status.value_;
    const std::optional<JobStatus> to = transition(from, event);
    if (to) m.status.value_ = *to;
    return Change{from, to};
  });
  if (!change) return std::unexpected(change.error());
  const std::string job = id_.hex().substr(0, 8);
  const std::string_view why = reason.empty() ? status_event_name(event) : reason;
  if (!change->to) {
    log::warn(log_target, fmt::format("job {}: {} refused in {} ({})", job, status_event_name(event),
                                      job_status_name(change->from), why));
    return false;
  }
  // An event the table accepts without a change of status still returns true, but is neither
  // logged nor emitted.
  if (*change->to != change->from) {
    log::info(log_target,
              fmt::format("job {}: {} -> {} ({})", job, job_status_name(change->from), job_status_name(*change->to), why));
    emit(job_event::StatusChanged{*change->to});
  }
  return true;
}

Result<void> JobHandle::update_progress(std::uint64_t downloaded, std::optional<std::uint64_t> total,
                                        std::uint32_t active_connections, std::uint32_t connections) const {
  const auto now = clock_->now();
  return meta_.with(
      [&](JobMeta& m) { record_progress(m, now, downloaded, total, active_connections, connections); });
}

Result<bool> JobHandle::is_resumable() const {
  return meta_.with([](const JobMeta& m) { return m.resumable; });
}

void JobHandle::emit(JobEvent event) const { (void)events_.send(std::move(event)); }

Result<JobEventReceiver> JobHandle::events() const {
  // Taking the receiver empties the slot under the lock, so of several first callers just one gets
  // the early events and the others subscribe.
  auto first = first_receiver_.with([](std::optional<JobEventReceiver>& slot) { return std::exchange(slot, std::nullopt); });
  if (!first) return std::unexpected(first.error());
  if (*first) return std::move(**first);
  return events_.subscribe();
}

Result<void> JobHandle::set_source(std::optional<JobSource> source) const {
  std::optional<JobSource> old;
  auto set = source_.with([&](std::optional<JobSource>& slot) {
    old = std::exchange(slot, std::move(source));
  });
  // `old` lets go of its references here, after the lock.
  return set;
}

Result<std::optional<JobSource>> JobHandle::source() const {
  return source_.with([](const std::optional<JobSource>& slot) { return slot; });
}

void JobHandle::stop(StopReason reason) const { stop_.request_stop(reason); }

StopReason JobHandle::stop_reason() const { return reason_or_none(stop_.reason()); }

Result<JobSnapshot> JobHandle::snapshot() const {
  // This copy keeps the source alive while progress() runs, with the source lock already released.
  auto source = this->source();
  if (!source) return std::unexpected(source.error());
  SourceProgress progress;
  if (*source) {
    auto read = std::visit([](const auto& s) { return s->progress(); }, **source);
    if (!read) return std::unexpected(read.error());
    progress = std::move(*read);
    std::stable_sort(progress.segments.begin(), progress.segments.end(),
                     [](const SegmentView& a, const SegmentView& b) { return a.start < b.start; });
  }
  // Lets go of the source early, so the snapshot doesn't prolong its life while the rest is
  // copied.
  source->reset();

  JobSnapshot snap;
  auto copied = meta_.with([&](const JobMeta& m) {
    // The source's own total wins; the meta data's total fills in when there is no source or it
    // knows none.
    snap.total = progress.total ? progress.total : m.total;
    snap.final_path = m.final_path;
    snap.final_url = m.final_url;
    snap.eta = m.eta;
    snap.speed = m.speed;
    snap.active_connections = m.active_connections;
    snap.connections = m.connections;
    snap.resumable = m.resumable;
    snap.status = m.status;
  });
  if (!copied) return std::unexpected(copied.error());
  snap.segments = std::move(progress.segments);
  snap.downloaded = progress.downloaded;
  snap.refetched = progress.refetched;
  snap.file_name = file_name_of(snap.final_path);
  const auto now = clock_->now();
  // Counted from the handle's creation; a clock reading at or before that gives zero, not a
  // negative time.
  snap.elapsed = now > started_at_ ? std::chrono::duration_cast<std::chrono::nanoseconds>(now - started_at_)
                                   : std::chrono::nanoseconds::zero();
  return snap;
}

ChangeAddressReply JobHandle::change_url(std::string url) const {
  auto [reply, answer] = concurrency::make_oneshot<ChangeAddressReply>();
  if (!commands_.send(job_command::ChangeAddress{std::move(url), std::move(reply)})) {
    return std::unexpected(records::EngineError::internal("the download is not running"));
  }
  // Blocks with no time limit. The job task must not call this on its own handle, since it would
  // wait for an answer that it has to give itself.
  auto received = answer.recv();
  if (!received) {
    return std::unexpected(records::EngineError::internal("the download stopped before the URL could be changed"));
  }
  return std::move(*received);
}

bool JobHandle::set_connections(std::uint8_t connections) const {
  return commands_.send(job_command::SetConnections{connections}).has_value();
}

// The order matters. checkpoint returns the stored final state as soon as has_ended is true, so
// publishing the outcome earlier could make it return none for a job that has a state. A failed
// step is logged and the next one still runs.
void JobHandle::finish(JobOutcome outcome, std::optional<records::ResumeState> final_state) const {
  const std::string job = id_.hex().substr(0, 8);
  if (auto stored = final_.with([&](std::optional<records::ResumeState>& slot) { slot = std::move(final_state); });
      !stored) {
    log::error(log_target, "final state not stored", {{"job", job}, {"error", records::debug_text(stored.error())}});
  }
  // Cleared before the status changes, so whoever takes a snapshot on the end's StatusChanged
  // doesn't find the old speed.
  if (auto cleared = meta_.with([](JobMeta& m) {
        m.speed = 0;
        m.eta.reset();
        m.active_connections = 0;
      });
      !cleared) {
    log::error(log_target, "progress not cleared", {{"job", job}, {"error", records::debug_text(cleared.error())}});
  }
  // A completed job leaves this empty and change_status falls back to the event's name; a pause or
  // cancel gives the stop reason's name, and a failure its short error text.
  const std::string reason = outcome ? std::string()
                             : outcome.error().is(records::EngineErrorKind::Cancelled) ||
                                       outcome.error().is(records::EngineErrorKind::Paused)
                                 ? std::string(stop_reason_name(stop_reason()))
                                 : short_text(outcome.error());
  // Only a broken lock is reported here; a change the table refuses comes back as false and
  // change_status has already logged it.
  if (auto set = change_status(end_event(outcome), reason); !set) {
    log::error(log_target, "end status not set", {{"job", job}, {"error", records::debug_text(set.error())}});
  }
  if (outcome) {
    emit(job_event::Completed{*outcome});
  } else if (!outcome.error().is(records::EngineErrorKind::Cancelled) &&
             !outcome.error().is(records::EngineErrorKind::Paused)) {
    emit(job_event::Failed{outcome.error()});
  }
  // Comes last also because it moves `outcome` away, which the steps above still read.
  outcome_.send(std::move(outcome));
}

// A default stop_token can never be stopped, so the inner wait can't return none and the
// dereference holds.
JobOutcome JobHandle::wait() const { return *wait(std::stop_token{}); }

std::optional<JobOutcome> JobHandle::wait(std::stop_token stop) const {
  auto receiver = outcome_.subscribe();
  auto value = receiver.wait_for([](const std::optional<JobOutcome>& o) { return o.has_value(); }, std::move(stop));
  if (value) return std::move(**value);
  // Only the caller's own stop gives none; another wait error means no outcome will come and is
  // returned as an Internal error, so wait() has a result too.
  if (value.error() == concurrency::WaitError::stopped) return std::nullopt;
  return JobOutcome(std::unexpected(records::EngineError::internal("job dropped")));
}

bool JobHandle::has_ended() const { return outcome_.get().has_value(); }

}  // namespace nuvex::engine::core
