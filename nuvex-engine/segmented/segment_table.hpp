#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <optional>
#include <tuple>
#include <vector>

#include "nuvex-engine/records/engine_error.hpp"
#include "nuvex-base/concurrency/guarded.hpp"
#include "nuvex-engine/segmented/segment.hpp"
#include "nuvex-engine/segmented/segment_state.hpp"

namespace nuvex::engine::segmented {

using records::EngineError;

template <typename T>
using Result = std::expected<T, EngineError>;

// The shared record of one segmented download: which byte ranges exist, who fetches each, how
// far each was fetched and how far each is safely on disk. A plain class: no I/O, no clock (the
// caller hands in the instants speed samples are taken at).
//
// Every operation takes the "segment table lock" for a short in-memory computation and changes the
// table all-or-nothing (a split appends its new segment before it shortens the old one), so the
// lock never breaks and every answer is a plain value. Indices stay valid for the table's life:
// segments are never removed or reordered, a split appends. The count of downloaded bytes lives
// outside the lock.
class SegmentTable {
 public:
  // One segment [0, total), or [0, unknown) when the total is absent. Splitting (and helping)
  // needs `allow_split` and a known total. `min_split` is raised to at least 4096.
  SegmentTable(std::optional<std::uint64_t> total, std::uint64_t min_split, bool allow_split);

  // From saved ranges (already validated: they partition the file, start <= pos <= end). Splitting
  // is allowed.
  SegmentTable(std::vector<SegmentState> ranges, std::uint64_t total, std::uint64_t min_split);
  static SegmentTable from_resume(std::vector<SegmentState> ranges, std::uint64_t total,
                                  std::uint64_t min_split) {
    return SegmentTable(std::move(ranges), total, min_split);
  }

  SegmentTable(const SegmentTable&) = delete;
  SegmentTable& operator=(const SegmentTable&) = delete;

  // Work for worker `w`: an idle segment, else (splitting allowed) a split, else (also
  // `allow_help`) a slow segment to help. None when there is nothing.
  std::optional<SegmentClaim> claim_segment(WorkerId w, bool allow_help);
  // Takes one given segment when it is unowned and unfinished: (index, position).
  std::optional<std::pair<SegmentIndex, std::uint64_t>> claim_index(SegmentIndex index, WorkerId w);
  // Whether `claim_segment` would give a claim now; changes nothing.
  bool has_claimable(bool allow_help) const;

  // Records `length` bytes fetched at `offset` by the owner or helper of the segment. The first to
  // arrive counts; an owner whose block lies wholly behind what its helper already recorded is
  // answered done with nothing taken, and the helper becomes the owner.
  Recorded record_fetched(SegmentIndex index, WorkerId w, ByteOffset offset, std::uint64_t length);
  void set_request_end(SegmentIndex index, WorkerId w, std::uint64_t end);
  // The end of the download's opening request, asked for before the size was known (so not shaped
  // for splits): a split may cut it at the middle, which keeps a small file's download parallel.
  void set_opening_request_end(SegmentIndex index, WorkerId w, std::uint64_t end);
  // The next range request of the segment's owner or helper from `position`, wanting to reach
  // `wanted_end`: its end, bounded (splitting allowed) so that no later split of the segment cuts
  // into it, stored as that worker's request end in the same step. Another worker gets
  // `wanted_end` as it is.
  std::uint64_t start_request(SegmentIndex index, WorkerId w, ByteOffset position, std::uint64_t wanted_end);
  void set_reserved_end(SegmentIndex index, WorkerId w, std::uint64_t end);
  void release(SegmentIndex index, WorkerId w, bool gave_up);
  // A range of unknown length ended at the segment's position: that becomes its end and the total.
  void end_at_position(SegmentIndex index);
  void set_retrying(SegmentIndex index, bool flag);
  // Every segment back to its start (owners, ends and speeds stay); downloaded becomes 0.
  void reset_progress();

  // The writer thread, after each successful write of [start, start + length).
  void confirm_written_range(SegmentIndex index, ByteOffset start, std::uint64_t length);
  // One range per segment, positions clamped into [start, end], sorted by start.
  std::vector<SegmentState> resume_segments() const;

  // One speed sample per segment (the supervisor's tick).
  void update_speeds(Instant now);

  bool is_complete() const;
  std::optional<std::uint64_t> total_size() const;
  std::optional<std::uint64_t> remaining_bytes() const;
  std::optional<SegmentIndex> lowest_unfinished() const;
  // (start, position, end) of one segment; none for an index beyond the list.
  std::optional<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>> segment_range(SegmentIndex index) const;
  std::optional<std::uint64_t> segment_end(SegmentIndex index) const;
  // A copy of every segment, in list order (progress views, diagnostics, tests).
  std::vector<Segment> segments() const;

  // New bytes fetched in this table; read without the lock.
  std::uint64_t downloaded() const { return downloaded_.value.load(std::memory_order_relaxed); }
  // Bytes handed to `record_fetched` that were not new: fetched twice (a helper and an owner
  // racing for the same bytes, a block reaching past a split, a worker whose claim went);
  // read without the lock.
  std::uint64_t refetched() const { return refetched_.value.load(std::memory_order_relaxed); }

 private:
  struct State {
    std::optional<std::uint64_t> total;
    std::vector<Segment> segments;
    std::uint64_t min_split = 0;
    bool split_enabled = false;
  };

  SegmentTable(State state, std::uint64_t downloaded);
  static State resumed_state(std::vector<SegmentState> ranges, std::uint64_t total, std::uint64_t min_split);
  static std::uint64_t resumed_bytes(const std::vector<SegmentState>& ranges);

  concurrency::Guarded<State, concurrency::Unbreakable> state_;
  // Written by every worker; kept off the lock's cache line.
  struct alignas(64) Counter {
    std::atomic<std::uint64_t> value{0};
  };
  Counter downloaded_;
  Counter refetched_;
};

// The Internal error of an index beyond a table's list: "segment index 7 out of range".
EngineError segment_out_of_range(SegmentIndex index);

}  // namespace nuvex::engine::segmented
