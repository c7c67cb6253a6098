#include "nuvex-engine/segmented/supervisor.hpp"

#include <algorithm>
#include <deque>
#include <mutex>

#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-engine/records/error_text.hpp"
#include "nuvex-engine/segmented/detail/saturating_time.hpp"
#include "nuvex-engine/segmented/detail/server_limit_rule.hpp"
#include "nuvex-engine/segmented/worker/detail/worker_set.hpp"

namespace nuvex::engine::segmented {
namespace {

using concurrency::Clock;
using records::EngineError;

constexpr std::string_view kTarget = "nuvex_engine::segmented::supervisor";
constexpr std::chrono::milliseconds kTick{250};
constexpr std::chrono::seconds kFirstProbe{20};
constexpr std::chrono::seconds kGaveUpHold{10};

std::uint64_t clamp_count(std::uint64_t n, std::uint64_t max_connections) {
  return std::clamp<std::uint64_t>(n, 1, std::max<std::uint64_t>(max_connections, 1));
}

// Control messages, moved from the job's channel by a small thread so that the supervisor waits
// on one notice only.
struct ControlInbox {
  std::mutex mutex;  // "control inbox lock"
  std::deque<core::JobCommand> messages;

  std::optional<core::JobCommand> take() {
    std::lock_guard guard(mutex);
    if (messages.empty()) return std::nullopt;
    core::JobCommand m = std::move(messages.front());
    messages.pop_front();
    return m;
  }
};

class SupervisorRun {
 public:
  SupervisorRun(RunContext& transfer, SupervisorInputs inputs)
      : t_(transfer), in_(std::move(inputs)), workers_(transfer) {}

  SupervisorVerdict run() {
    start();
    for (;;) {
      const auto ticket = t_.activity.ticket();
      bool handled = false;
      while (auto ended = workers_.take_ended()) {
        handled = true;
        const WorkerId id = ended->id;
        auto end = on_worker_ended(*ended);
        if (in_.on_worker_end) in_.on_worker_end(id, *ended->outcome);
        if (end) return verdict(std::move(*end));
        if (auto last = step()) return verdict(std::move(*last));
      }
      while (auto message = inbox_.take()) {
        handled = true;
        on_control(std::move(*message));
        if (auto end = step()) return verdict(std::move(*end));
      }
      if (clock().now() >= next_tick_) {
        handled = true;
        on_tick();
        if (auto end = step()) return verdict(std::move(*end));
      }
      if (!handled) {
        // Woken by a worker that connected (or by nothing before the tick): the scheduling step
        // opens the rest of the first batch.
        t_.activity.wait_until(ticket, clock(), next_tick_, {});
        if (auto end = step()) return verdict(std::move(*end));
      }
    }
  }

 private:
  const Clock& clock() const { return *t_.clock; }

  void start() {
    target_ = clamp_count(in_.requested, in_.max_connections);
    limit_ = t_.host_limits->limit_for(t_.host_key);
    allowed_ = std::max<std::uint64_t>(std::min<std::uint64_t>(in_.initial_batch, target_), 1);
    const auto now = clock().now();
    if (limit_) next_probe_ = detail::saturating_add(now, probe_interval_);
    downloaded_at_start_ = t_.table->downloaded();
    progress_mark_ = downloaded_at_start_;
    next_tick_ = now;
    start_control_forwarder();
    if (in_.first) {
      auto first = std::move(*in_.first);
      in_.first.reset();
      spawn(std::move(first.source), std::move(first.slot), std::move(first.assignment), false);
    }
    schedule();
  }

  void start_control_forwarder() {
    if (!in_.control) return;
    auto task = concurrency::spawn_scoped(
        "nuvex-control", kTarget,
        [rx = std::move(*in_.control), &inbox = inbox_, &transfer = t_](std::stop_token stop) mutable {
          for (;;) {
            auto message = rx.recv(stop);
            if (!message) return;  // stopped, or every sender gone: nothing to report
            {
              std::lock_guard guard(inbox.mutex);
              inbox.messages.push_back(std::move(*message));
            }
            transfer.activity.notify_all();
          }
        });
    in_.control.reset();
    if (task) {
      forwarder_.emplace(std::move(*task));
    } else {
      log::warn(kTarget, "control messages cannot be received", {{"error", task.error().message}});
    }
  }

  // The scheduling step and the end check that follow every event.
  std::optional<TransferEnd> step() {
    schedule();
    return end_check();
  }

  void keep_first_error(EngineError error) {
    if (!first_error_) first_error_ = std::move(error);
    t_.stop.request_stop(core::StopReason::None);
  }

  std::optional<TransferEnd> on_worker_ended(detail::WorkerSet::Ended& ended) {
    if (!ended.outcome) {
      ended.outcome = worker_outcome::Failed{EngineError::internal("worker threw: " + ended.outcome.error().message)};
    }
    WorkerOutcome& outcome = *ended.outcome;
    // Any outcome but NoWork gave a claim back, which a new worker may take; so did a relay worker
    // that handed its range back unserved, though only to this computer's own workers: the relay
    // gets no new worker until bytes move again, so a relay that fails at once cannot spin.
    const auto* no_work = std::get_if<worker_outcome::NoWork>(&outcome);
    no_work_stall_ = no_work != nullptr && !no_work->handed_back;
    if (no_work != nullptr && no_work->handed_back) relay_hold_ = true;
    const auto now = clock().now();
    if (auto* limited = std::get_if<worker_outcome::ConnectionLimited>(&outcome)) {
      // Judged by the scheduling step, once the requests still out have their answers, by the
      // most connections open at once from now until then.
      if (!refusal_pending_) t_.most_active.store(t_.active.load());
      refusal_pending_ = true;
      const auto plan = detail::probe_after_refusal(now, probe_interval_, limited->retry_after);
      next_probe_ = plan.next_probe;
      probe_interval_ = plan.interval;
    } else if (auto* gave_up = std::get_if<worker_outcome::GaveUp>(&outcome)) {
      log::warn(kTarget, "connection gave up", {{"error", records::short_text(gave_up->error)}});
      last_error_ = gave_up->error;
      hold_until_ = detail::saturating_add(now, kGaveUpHold);
      if (workers_.size() == 0 && !t_.table->is_complete()) return TransferEnd::failed(*last_error_);
    } else if (auto* failed = std::get_if<worker_outcome::Failed>(&outcome)) {
      keep_first_error(failed->error);
    }
    return std::nullopt;
  }

  void on_control(core::JobCommand message) {
    if (auto* set = std::get_if<core::job_command::SetConnections>(&message)) {
      target_ = clamp_count(set->connections, in_.max_connections);
      allowed_ = std::max(allowed_, target_);
      if (limit_ && *limit_ < target_) next_probe_ = clock().now();
      return;
    }
    auto& change = std::get<core::job_command::ChangeAddress>(message);
    std::expected<void, EngineError> reply;
    if (!in_.address_changer) {
      reply = std::unexpected(EngineError::unsupported("changing the address of this download"));
    } else {
      const auto stop = t_.stop.token();
      reply = in_.address_changer->change_address(change.url, stop);
      // A stop during the probe answers by its reason, as the job itself ends.
      if (!reply && stop.stop_requested()) {
        reply = std::unexpected(core::stop_error(t_.job ? t_.job->stop_reason() : core::StopReason::Cancel));
      }
      if (reply) emit(core::job_event::UrlChanged{change.url});
    }
    (void)change.reply.send(std::move(reply));  // a requester that is gone does not care
  }

  void on_tick() {
    const auto now = clock().now();
    const auto behind = now - next_tick_;
    next_tick_ += kTick * (behind / kTick + 1);
    t_.table->update_speeds(now);
    const std::uint64_t downloaded = t_.table->downloaded();
    if (t_.job) {
      t_.job->update_progress(TransferProgress{downloaded, t_.table->total_size(), t_.active.load(), effective_});
    }
    if (downloaded != progress_mark_) {
      progress_mark_ = downloaded;
      no_work_stall_ = false;
      relay_hold_ = false;
    }
    if (auto failed = t_.writer ? t_.writer->error() : std::nullopt) keep_first_error(std::move(*failed));
    if (limit_ && next_probe_ && now >= *next_probe_ && *limit_ < target_) {
      *limit_ += 1;
      t_.host_limits->record_server_limit(t_.host_key, *limit_);
      next_probe_ = detail::saturating_add(now, probe_interval_);
    }
  }

  std::uint64_t relay_workers() const { return t_.relay ? t_.relay->workers.load() : 0; }

  // A refusal learns the limit from the connections the server kept once the batch's other
  // requests are answered; until then it stays pending.
  void judge_refusal() {
    if (!refusal_pending_) return;
    const auto judged = detail::judge_refusal({t_.active.load(), t_.awaiting.load(), t_.most_active.load()}, effective_);
    if (judged.kind == detail::LimitJudgement::Kind::Await) return;
    refusal_pending_ = false;
    if (judged.kind != detail::LimitJudgement::Kind::Learn) return;
    const std::uint64_t n = judged.connections;
    limit_ = n;
    t_.host_limits->record_server_limit(t_.host_key, n);
    emit(core::job_event::ServerLimit{static_cast<std::uint32_t>(std::min<std::uint64_t>(n, UINT32_MAX))});
    log::info(kTarget, "server connection limit detected", {{"host", t_.host_key}, {"connections", n}});
  }

  void schedule() {
    judge_refusal();
    effective_ = std::max<std::uint64_t>(limit_ ? std::min(target_, *limit_) : target_, 1);
    t_.wanted.store(effective_ + relay_workers());
    const std::uint64_t live = t_.live.load();
    if (allowed_ < effective_ && t_.active.load() >= std::max<std::uint64_t>(std::min(allowed_, live), 1)) {
      allowed_ = effective_;  // the first batch has connected: open the rest
    }
    if (!complete_ && t_.table->is_complete()) {
      complete_ = true;
      t_.stop.request_stop(core::StopReason::None);
    }
    if (t_.stop.stop_requested()) return;
    if (hold_until_) {
      if (clock().now() < *hold_until_) return;
      hold_until_.reset();
    }
    // Workers that found nothing to do are not replaced until bytes move or a claim comes back.
    if (no_work_stall_) return;

    const bool help = t_.may_help && std::all_of(t_.limiters.begin(), t_.limiters.end(), [](const auto& l) {
                        return !l || l->limit() == 0;
                      });
    // A new request while a refusal is judged would be refused too, and would put off the judgement.
    while (!refusal_pending_) {
      // A worker lowers live as it leaves, a moment before its end reaches the supervisor; until
      // the supervisor has reacted to that end, the worker still counts.
      const std::uint64_t live_now = std::max<std::uint64_t>(t_.live.load(), workers_.size());
      const std::uint64_t relay = relay_workers();
      const std::uint64_t source_workers = live_now > relay ? live_now - relay : 0;
      if (source_workers >= std::min(allowed_, effective_)) break;
      if (!t_.table->has_claimable(help) || !in_.make_source) break;
      const WorkerId id = next_id_;
      if (!spawn(in_.make_source(id), std::nullopt, std::nullopt, false)) return;
    }

    if (!t_.relay || !in_.make_relay_source || relay_hold_) return;
    RelayContext& relay = *t_.relay;
    while (!relay.relay->is_disabled_for(relay.download_id)) {
      const std::uint64_t running = relay.workers.load();
      if (running >= relay.relay->should_offload(relay.download_id, running)) break;
      if (!t_.table->has_claimable(false)) break;
      relay.workers.fetch_add(1);
      if (!spawn(in_.make_relay_source(next_id_), std::nullopt, std::nullopt, true)) return;
      t_.wanted.fetch_add(1);
    }
  }

  bool spawn(std::unique_ptr<RangeSource> source, std::optional<core::HostSlot> slot,
             std::optional<FirstAssignment> first, bool relay) {
    const WorkerId id = next_id_++;
    t_.live.fetch_add(1);
    WorkerInputs inputs{std::move(slot), std::move(first), t_, std::move(source), id, t_.may_help};
    // A worker with the first response holds an opened connection from now, not from when its
    // thread first runs.
    inputs.counted_active = inputs.first.has_value() && inputs.slot.has_value() && !relay;
    if (inputs.counted_active) {
      inputs.slot->set_active(true);
      t_.count_active();
    }
    const bool counted = inputs.counted_active;
    auto started = workers_.spawn(std::move(inputs));
    if (started) return true;
    if (counted) t_.active.fetch_sub(1);
    t_.live.fetch_sub(1);
    if (relay) t_.relay->workers.fetch_sub(1);
    keep_first_error(EngineError::internal(started.error()));
    return false;
  }

  std::optional<TransferEnd> end_check() {
    if (workers_.size() > 0) return std::nullopt;
    if (first_error_) return TransferEnd::failed(*first_error_);
    if (complete_) return TransferEnd::completed();
    if (t_.stop.stop_requested()) {
      return TransferEnd::stopped(t_.job ? t_.job->stop_reason() : core::StopReason::None);
    }
    if (hold_until_) return std::nullopt;
    if (last_error_) return TransferEnd::failed(*last_error_);
    return TransferEnd::failed(EngineError::internal("no worker could make progress"));
  }

  SupervisorVerdict verdict(TransferEnd end) {
    forwarder_.reset();
    const std::uint64_t downloaded = t_.table->downloaded();
    return SupervisorVerdict{std::move(end), downloaded > downloaded_at_start_ ? downloaded - downloaded_at_start_ : 0};
  }

  void emit(core::JobEvent event) const {
    if (t_.job) t_.job->emit(std::move(event));
  }

  RunContext& t_;
  SupervisorInputs in_;
  // Declared before the threads that use it, so that it outlives them.
  ControlInbox inbox_;
  std::optional<concurrency::ScopedTask<void>> forwarder_;
  detail::WorkerSet workers_;
  WorkerId next_id_ = 0;
  std::uint64_t target_ = 1;
  std::optional<std::uint64_t> limit_;
  std::uint64_t allowed_ = 1;
  std::uint64_t effective_ = 1;
  std::optional<Clock::time_point> hold_until_;
  Clock::duration probe_interval_ = kFirstProbe;
  std::optional<Clock::time_point> next_probe_;
  std::optional<EngineError> last_error_;
  std::optional<EngineError> first_error_;
  bool complete_ = false;
  bool no_work_stall_ = false;
  bool relay_hold_ = false;  // a relay range came back: no relay worker until bytes move
  bool refusal_pending_ = false;
  Clock::time_point next_tick_{};
  std::uint64_t downloaded_at_start_ = 0;
  std::uint64_t progress_mark_ = 0;
};

}  // namespace

SupervisorVerdict supervise(RunContext& transfer, SupervisorInputs inputs) {
  return SupervisorRun(transfer, std::move(inputs)).run();
}

RunResult run_supervisor(RunContext& transfer, SupervisorInputs inputs, const FinishDetails& details) {
  SupervisorVerdict verdict = supervise(transfer, std::move(inputs));
  if (transfer.relay) {
    const bool completed = verdict.end.is_completed();
    transfer.relay->relay->finish_download(transfer.relay->download_id, completed);
  }
  return finish_transfer(FinishInputs{std::move(verdict.end), *transfer.job, *transfer.writer, details.part_path,
                                      details.final_path, details.request, verdict.fetched, details.started,
                                      *transfer.clock, details.finishing});
}

}  // namespace nuvex::engine::segmented
