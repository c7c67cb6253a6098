/*
 * Fetches a transfer's segments, one worker per call, until no work is left, the worker retires, a
 * stop is requested or a failure ends it. A round claims a segment if none is held, fixes the end
 * of the next request, opens it and passes its blocks to the writer; how the request ended decides
 * the next round. Workers meet in the segment table, which settles who may record which bytes, and
 * in the transfer's atomic counts, which `leave` brings down at the end. Those counts balance only
 * if each raise has one matching drop.
 */
#include "nuvex-engine/segmented/worker/worker.hpp"

#include <algorithm>
#include <limits>

#include "nuvex-engine/core/limits/request_size.hpp"
#include "nuvex-engine/segmented/detail/saturating_time.hpp"
#include "nuvex-engine/segmented/worker/detail/worker_run.hpp"

namespace nuvex::engine::segmented {

WorkerOutcome segment_worker(WorkerInputs inputs) { return detail::WorkerRun(std::move(inputs)).run(); }

namespace detail {
namespace {

// Caps how long a worker with a finished segment waits for its response to end.
constexpr std::chrono::milliseconds kDrainWait{500};

// Sticks at the maximum instead of wrapping: 10 below 2^64 plus 100 would wrap to 90, and a
// request would then end before it starts.
std::uint64_t saturating_sum(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

FetchFailure transient(records::EngineError error) { return FetchFailure{std::move(error), {}, RetryClass::MayMend}; }
FetchFailure fatal(records::EngineError error) { return FetchFailure{std::move(error), {}, RetryClass::Permanent}; }

}  // namespace

WorkerRun::WorkerRun(WorkerInputs inputs)
    : t_(inputs.transfer),
      source_(std::move(inputs.source)),
      slot_(std::move(inputs.slot)),
      first_(std::move(inputs.first)),
      id_(inputs.id),
      may_help_(inputs.may_help),
      request_size_(std::min(t_.initial_request_size, t_.max_request_size)) {
  // Counted already by whoever started it: it starts with an opened response.
  slot_active_ = inputs.counted_active;
  // A tally is what makes `is_relay` true, which keeps this worker out of the active and awaiting
  // counts.
  relay_tally_ = source_ ? source_->relay_tally() : nullptr;
}

WorkerOutcome WorkerRun::run() {
  WorkerOutcome outcome = body();
  leave(outcome);
  return outcome;
}

void WorkerRun::leave(const WorkerOutcome& outcome) {
  deactivate();
  // The one place live is lowered, except for a retirement, which lowered it already.
  if (!std::holds_alternative<worker_outcome::Retired>(outcome)) t_.live.fetch_sub(1);
  // Only after `deactivate`, which still needs the slot to mark it inactive.
  slot_.reset();
  if (is_relay() && t_.relay) t_.relay->workers.fetch_sub(1);
  // Last, so that a supervisor woken here reads counts that already leave this worker out.
  t_.activity.notify_all();
}

WorkerOutcome WorkerRun::body() {
  const auto stop = t_.stop.token();
  // The first worker may bring its slot along. An empty answer from the wait is taken as a stop;
  // nothing is claimed yet, so there is nothing to release.
  if (!slot_) {
    slot_ = t_.host_limits->acquire(t_.host_key, stop);
    if (!slot_) return worker_outcome::Stopped{};
  }
  for (;;) {
    if (stop.stop_requested()) {
      release_claim(false);
      return worker_outcome::Stopped{};
    }
    std::unique_ptr<RangeStream> stream;
    std::optional<std::uint64_t> requested;
    std::optional<std::uint64_t> reported;
    // Used for one round only: the request is already open, so claiming and opening are skipped,
    // and later rounds take the other branch.
    if (first_) {
      FirstAssignment first = std::move(*first_);
      first_.reset();
      claim_ = WorkerClaim{first.segment, first.helper};
      position_ = first.start;
      stream = std::move(first.stream);
      requested = first.requested_end;
      reported = first.reported_end;
    } else {
      if (auto ended = ensure_claim()) return std::move(*ended);
      auto bounds = t_.table->segment_range(claim_->index);
      if (!bounds) {
        release_claim(false);
        return worker_outcome::Failed{segment_out_of_range(claim_->index)};
      }
      const std::uint64_t reached = std::get<1>(*bounds);
      const std::uint64_t end = std::get<2>(*bounds);
      // Bytes the other worker of a helped segment already fetched are not asked for again.
      position_ = std::max(position_, reached);
      if (end != unknown_end && position_ >= end) {
        claim_.reset();  // finished meanwhile; the table let it go
        continue;
      }
      // Stored only for the owner, so also for a helper that has taken the segment over.
      requested = requested_end(end);
      OpenResult opened = open_range(requested, stop);
      if (std::holds_alternative<segmented::Stopped>(opened)) {
        release_claim(false);
        return worker_outcome::Stopped{};
      }
      if (auto* failed = std::get_if<FetchFailure>(&opened)) {
        if (auto ended = retry_after_failure(*failed)) return std::move(*ended);
        continue;
      }
      auto& range = std::get<OpenedRange>(opened);
      stream = std::move(range.stream);
      reported = range.reported_end;
    }

    RequestEnd ended = stream ? read_request(*stream, requested, reported)
                              : RequestEnd(fatal(records::EngineError::internal("opened range without a stream")));
    stream.reset();
    if (std::holds_alternative<request_end::SegmentDone>(ended)) {
      // A finished segment is only forgotten here, not released to the table; the next round
      // claims another.
      claim_.reset();
    } else if (std::holds_alternative<request_end::MoreLeft>(ended)) {
      // Between two requests is a cheap point to retire, and the release leaves the rest of the
      // segment to others. A helper carries on and gets its chance in `ensure_claim`.
      if (!claim_->helper && try_retire()) {
        release_claim(false);
        return worker_outcome::Retired{};
      }
    } else if (std::holds_alternative<request_end::AskAgain>(ended)) {
      // same claim, same position: a new request to the new address
    } else if (std::holds_alternative<request_end::Stopped>(ended)) {
      release_claim(false);
      return worker_outcome::Stopped{};
    } else if (auto ended_outcome = retry_after_failure(std::get<FetchFailure>(ended))) {
      return std::move(*ended_outcome);
    }
  }
}

std::optional<WorkerOutcome> WorkerRun::ensure_claim() {
  if (claim_) return std::nullopt;
  // Asked before claiming, so a retiring worker never holds a segment it would have to give back.
  if (try_retire()) return worker_outcome::Retired{};
  // A helper can fetch bytes that its segment's other worker fetches too, and the limiters are
  // charged for whole blocks, so under a speed limit duplicates would eat into the allowance.
  const bool help = may_help_ && limiters_unlimited();
  const auto claimed = t_.table->claim_segment(id_, help);
  if (!claimed) return worker_outcome::NoWork{};
  const SegmentClaim& c = *claimed;
  if (c.kind == ClaimKind::Split) emit(core::job_event::SegmentClaimed{c.split_point, c.end, false});
  if (c.kind == ClaimKind::Help) emit(core::job_event::SegmentClaimed{c.start, c.end, true});
  claim_ = WorkerClaim{c.index, c.helper};
  position_ = c.start;
  return std::nullopt;
}

// Picks how far the next request reaches and tells the table; a stored 0 marks a request without a
// bound of its own. For a piecewise source at position 1000 with a segment end of 5000, a request
// size of 1500 gives 2500, while 9000 is cut to 5000.
std::optional<std::uint64_t> WorkerRun::requested_end(std::uint64_t segment_end) {
  if (segment_end == unknown_end) {
    t_.table->set_request_end(claim_->index, id_, 0);
    return std::nullopt;
  }
  if (is_relay()) {
    const std::uint64_t offered = t_.relay ? t_.relay->relay->chunk_size(t_.relay->download_id) : 0;
    // Cannot underflow: `body` has already dropped a claim whose position reached the segment's
    // end.
    const std::uint64_t chunk = std::min(offered, segment_end - position_);
    relay_tally_->chunk_length.store(chunk);
    // With no chunk on offer the tally holds 0, yet the request still covers one byte (position
    // 700 gives 701), since an empty range could never advance.
    const std::uint64_t end = std::min(segment_end, saturating_sum(position_, std::max<std::uint64_t>(chunk, 1)));
    t_.table->set_reserved_end(claim_->index, id_, end);
    t_.table->set_request_end(claim_->index, id_, end);
    return end;
  }
  if (source_->piecewise() && !t_.server_busy.load()) {
    const std::uint64_t end = std::min(segment_end, saturating_sum(position_, request_size_));
    // Bounded so that another worker's split never cuts into bytes this request asks for; a
    // worker alone is never split, so its requests keep their size.
    if (t_.wanted.load() > 1) return t_.table->start_request(claim_->index, id_, ByteOffset{position_}, end);
    t_.table->set_request_end(claim_->index, id_, end);
    return end;
  }
  // The request runs to the segment's end, whatever that becomes: a split cuts it at the middle.
  t_.table->set_request_end(claim_->index, id_, 0);
  return segment_end;
}

RequestEnd WorkerRun::read_request(RangeStream& stream, std::optional<std::uint64_t> requested,
                                   std::optional<std::uint64_t> reported) {
  const auto stop = t_.stop.token();
  const concurrency::Clock& clock = *t_.clock;
  activate();
  std::optional<std::uint64_t> expected;
  // The server may grant less than was asked: 5000 requested and 3000 reported make 3000 a
  // complete response, and the rest of the segment follows in a new request. Without a requested
  // end this stays empty and the response's end decides.
  if (requested) expected = std::min(*requested, reported.value_or(*requested));
  // Remembered for comparison with each block, so data still arriving from the old address after a
  // change is noticed.
  const std::uint64_t generation = t_.address_generation->load();
  const auto opened_at = clock.now();
  const std::uint64_t opened_position = position_;
  const auto stall = saturating_duration(t_.stall_timeout);

  // The credit is for this request's blocks only: a worker between requests holds none.
  struct CreditDrop {
    BudgetPermit& credit;
    ~CreditDrop() { credit.release(); }
  } drop_credit{credit_};

  // Resizes later requests from the bytes and time of this one. Called only after a response
  // delivered its expected range, so failed or abandoned requests leave the size alone.
  auto adapt = [&] {
    request_size_ = core::adapted_request_size(request_size_, position_ - opened_position, clock.now() - opened_at,
                                               t_.initial_request_size, t_.max_request_size);
  };

  for (;;) {
    // The deadline starts anew for each block, so the timeout limits silence and not the length of
    // the whole request.
    NextBlock next = stream.next_block(saturating_add(clock.now(), stall), stop);
    if (std::holds_alternative<segmented::Stopped>(next)) return request_end::Stopped{};
    if (std::holds_alternative<StallTimeout>(next)) return transient(records::EngineError::timeout());
    if (auto* failed = std::get_if<FetchFailure>(&next)) return std::move(*failed);
    if (std::holds_alternative<RangeEnd>(next)) {
      // For a file of unknown length, the end of the response is what fixes the segment's end.
      if (!expected) {
        t_.table->end_at_position(claim_->index);
        return request_end::SegmentDone{};
      }
      if (position_ < *expected) {
        return transient(records::EngineError::network("connection closed before the requested range was complete"));
      }
      adapt();
      // Read again because a split may have moved the end while this request ran.
      auto end = t_.table->segment_end(claim_->index);
      if (!end) return fatal(segment_out_of_range(claim_->index));
      if (position_ < *end) return request_end::MoreLeft{};
      return request_end::SegmentDone{};
    }

    Block block = std::move(std::get<Block>(next));
    if (block.empty()) continue;
    // Before anything is recorded: the block is dropped and `position_` stays, so the new request
    // asks for the same bytes.
    if (t_.address_generation->load() != generation) return request_end::AskAgain{};
    const std::uint64_t length = block.size();
    // Both waits come before recording, so a stop during either leaves no bytes marked as fetched
    // that were never handed to the writer.
    if (!core::speed_limiter(t_.limiters, length, stop)) return request_end::Stopped{};
    auto permit = take_budget(length, stop);
    if (!permit) return fatal(permit.error());
    if (!*permit) return request_end::Stopped{};
    // The table may take less than the block. If it takes 60 of 100 bytes, the first 60 are
    // written and `position_` moves by 60; if it takes none, the permit goes back at once.
    const Recorded recorded = t_.table->record_fetched(claim_->index, id_, ByteOffset{position_}, length);
    if (recorded.taken > 0) {
      if (auto written = t_.writer->write_block(id_, claim_->index, ByteOffset{position_},
                                                block.prefix(recorded.taken), std::move(**permit));
          !written) {
        return fatal(written.error());
      }
      position_ += recorded.taken;
    } else {
      (*permit)->release();
    }
    if (relay_tally_) {
      relay_tally_->received.fetch_add(length);
      relay_tally_->accepted.fetch_add(recorded.taken);
      relay_tally_->fresh.fetch_add(recorded.fresh);
    }
    // Only bytes nobody had fetched before count as progress; a helper receiving duplicates does
    // not clear its connection failures.
    if (recorded.fresh > 0) {
      progress_since_failure_ = true;
      has_progressed_ = true;
      connection_failures_ = 0;
    }
    if (!recorded.done) continue;
    if (source_->piecewise() && expected && position_ >= *expected) {
      // Take in the end of the response so the connection can serve the next request.
      (void)stream.next_block(saturating_add(clock.now(), kDrainWait), stop);
      adapt();
    }
    return request_end::SegmentDone{};
  }
}

// With 10 units of credit, a block of 16 and a chunk of 64, it reserves 54 more, hands out 16 and
// keeps 48 for the next blocks.
Result<std::optional<BudgetPermit>> WorkerRun::take_budget(std::uint64_t length, std::stop_token stop) {
  if (credit_.units() < length) {
    const std::uint64_t chunk = std::max(length, t_.writer->reservation_chunk());
    if (auto more = t_.writer->try_reserve(chunk - credit_.units())) {
      credit_.merge(std::move(*more));
    } else {
      // Wait for a whole chunk, so the next blocks go on without waiting again.
      credit_.release();
      auto waited = t_.writer->reserve(chunk, stop);
      // Both an error and an empty permit go up unchanged; `read_request` ends as a permanent
      // failure on the first and as stopped on the second.
      if (!waited || !*waited) return waited;
      credit_ = std::move(**waited);
    }
  }
  return std::optional<BudgetPermit>(credit_.split(length));
}

OpenResult WorkerRun::open_range(std::optional<std::uint64_t> requested, std::stop_token stop) {
  // Decided once, because `activate` below changes `slot_active_`; testing again afterwards would
  // skip the matching decrement.
  const bool counted = !slot_active_ && !is_relay() && slot_;
  if (counted) t_.awaiting.fetch_add(1);
  OpenResult opened = source_->open_range(position_, requested, std::move(stop));
  // Active before awaiting drops, so the supervisor never sees this connection missing from both
  // counts.
  if (std::holds_alternative<OpenedRange>(opened)) activate();
  if (counted) {
    t_.awaiting.fetch_sub(1);
    t_.activity.notify_all();
  }
  return opened;
}

// Repeated calls do nothing: `slot_active_` lets the active count rise once, and `deactivate`
// lower it once. A worker counted by its starter returns here as well.
void WorkerRun::activate() {
  if (slot_active_ || is_relay() || !slot_) return;
  slot_->set_active(true);
  slot_active_ = true;
  t_.count_active();
  t_.activity.notify_all();
}

void WorkerRun::deactivate() {
  if (!slot_active_) return;
  if (slot_) slot_->set_active(false);
  slot_active_ = false;
  t_.active.fetch_sub(1);
}

void WorkerRun::release_claim(bool gave_up) {
  if (!claim_) return;
  t_.table->release(claim_->index, id_, gave_up);
  claim_.reset();
}

// Compare-and-swap keeps workers that retire together from going below the wanted number: with 5
// live and 3 wanted, two succeed and the next sees 3 and stays. One worker is kept even when none
// is wanted. After true the caller must end as `Retired`, or `leave` would lower the count a
// second time.
bool WorkerRun::try_retire() {
  std::uint64_t live = t_.live.load();
  for (;;) {
    const std::uint64_t keep = std::max<std::uint64_t>(t_.wanted.load(), 1);
    if (live <= keep) return false;
    if (t_.live.compare_exchange_weak(live, live - 1)) return true;
  }
}

// A missing limiter and a limit of 0 both count as unlimited.
bool WorkerRun::limiters_unlimited() const {
  return std::all_of(t_.limiters.begin(), t_.limiters.end(),
                     [](const std::shared_ptr<core::Limiter>& l) { return !l || l->limit() == 0; });
}

void WorkerRun::emit(core::JobEvent event) const {
  if (t_.job) t_.job->emit(std::move(event));
}

}  // namespace detail
}  // namespace nuvex::engine::segmented
