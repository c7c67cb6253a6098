#pragma once

#include <chrono>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

namespace nuvex::engine::segmented {

// The end offset of the one segment of a download whose size is not known.
inline constexpr std::uint64_t unknown_end = std::numeric_limits<std::uint64_t>::max();

// A count, id or offset that is its own type, so that one kind is never passed where another is
// expected (a worker id for a segment index, a length for an offset). It reads as its number; it is
// made from a number only explicitly (`ByteOffset{n}`), or from an `int` constant (`SegmentIndex i = 0`).
template <typename Tag, typename Rep>
class Number {
 public:
  constexpr Number() = default;
  template <std::same_as<int> Constant>
  consteval Number(Constant constant) : value_(static_cast<Rep>(constant)) {}  // NOLINT: constants only
  constexpr explicit Number(Rep value) : value_(value) {}

  constexpr operator Rep() const { return value_; }  // NOLINT: reads as the number
  constexpr Rep value() const { return value_; }

  constexpr Number& operator++() {
    ++value_;
    return *this;
  }
  constexpr Number operator++(int) {
    Number old = *this;
    ++value_;
    return old;
  }

 private:
  Rep value_{};
};

struct WorkerIdTag;
struct SegmentIndexTag;

// The supervisor's number for one of its workers.
using WorkerId = Number<WorkerIdTag, std::uint32_t>;

// A segment's place in its table's list; stays valid for the table's life.
using SegmentIndex = Number<SegmentIndexTag, std::size_t>;

struct ByteOffsetTag;

// A place in the file, where a call also takes a length: the two cannot change places unnoticed.
using ByteOffset = Number<ByteOffsetTag, std::uint64_t>;

// The monotonic instants speed samples are taken at; the caller supplies them.
using Instant = std::chrono::steady_clock::time_point;

// A half-open byte range [start, end).
struct ByteSpan {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool operator==(const ByteSpan&) const = default;
};

// One byte range of a segmented download with the progress of the worker that fetches it.
struct Segment {
  std::optional<ByteSpan> pending;   // written beyond `confirmed`, not yet joined to it
  std::optional<WorkerId> owner;
  std::optional<WorkerId> helper;    // second worker on a slow segment
  double speed = 0.0;                // smoothed, bytes per second
  double recent_speed = 0.0;         // over the last sample interval alone, bytes per second
  std::uint64_t sample_bytes = 0;    // `fetched` at the last speed sample
  std::optional<Instant> sample_time;
  // A rate has been sampled since the current owner began: until then `speed` says nothing of it.
  bool speed_measured = false;
  std::uint64_t start = 0;
  std::uint64_t position = 0;        // next byte to fetch
  std::uint64_t end = 0;             // exclusive; `unknown_end` while the size is unknown
  std::uint64_t request_end = 0;     // end of the owner's request; 0 = open-ended or none
  std::uint64_t helper_request_end = 0;  // end of the helper's request, the owner's once it takes over
  // The owner's request is the download's opening one, asked for before the size was known: a
  // split may cut it at the middle.
  bool request_opening = false;
  std::uint64_t confirmed = 0;       // every byte from start to here is on disk
  std::uint64_t fetched = 0;         // new bytes fetched into this segment
  std::uint64_t peak_speed = 0;      // highest smoothed speed, whole bytes per second
  std::uint64_t reserved_end = 0;    // end of a relay chunk in flight; 0 = none
  bool retrying = false;
  bool gave_up = false;

  bool finished() const { return position >= end; }
  bool end_known() const { return end != unknown_end; }
};

enum class ClaimKind : std::uint8_t { Idle, Split, Help };

// What `SegmentTable::claim_segment` hands a worker.
struct SegmentClaim {
  SegmentIndex index = 0;
  std::uint64_t start = 0;   // where the claimant starts fetching
  bool helper = false;
  ClaimKind kind = ClaimKind::Idle;
  std::uint64_t split_point = 0;  // Split: the point the segment was cut at
  std::uint64_t end = 0;          // Split: the former end; Help: the helped segment's end
  bool operator==(const SegmentClaim&) const = default;
};

// What `SegmentTable::record_fetched` answers.
struct Recorded {
  std::uint64_t taken = 0;  // bytes of the block that count (the rest is not the worker's)
  std::uint64_t fresh = 0;  // of those, bytes beyond the segment's previous position
  bool done = true;         // the segment is complete, or no longer this worker's (a helper has
                            // passed its owner, or another worker finished it)
  bool operator==(const Recorded&) const = default;
};

}  // namespace nuvex::engine::segmented
