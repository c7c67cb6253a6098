#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <variant>

#include "nuvex-engine/records/engine_error.hpp"
#include "nuvex-engine/records/retry_class.hpp"
#include "nuvex-engine/segmented/block.hpp"

// The contract between the generic segmented code (workers, supervisor) and the sources that
// fetch byte ranges of one remote file (HTTP, FTP, the phone relay).
namespace nuvex::engine::segmented {

using records::EngineError;

using records::RetryClass;

// What a source gives instead of a stream or a block. The worker decides by the retry class:
// MayMend is retried after the delay; Throttled means the server refused another connection;
// Transport is counted per worker (repeated ones without data mean a limit); Permanent is never
// retried.
struct FetchFailure {
  EngineError error;
  std::optional<std::chrono::milliseconds> retry_after;  // as the server asked; none if it did not
  RetryClass retry_class = RetryClass::MayMend;
  // This source cannot serve this download now (the relay is off): the segment goes back, whatever
  // the class.
  bool source_unavailable = false;
};

// The range's bytes are all delivered.
struct RangeEnd {};
// No block came before the deadline.
struct StallTimeout {};
// The stop token was triggered first.
struct Stopped {};

using NextBlock = std::variant<Block, RangeEnd, FetchFailure, StallTimeout, Stopped>;

// An opened range: blocks in file order, contiguous, starting exactly at the requested offset.
// Destroying the stream abandons the range at once.
class RangeStream {
 public:
  virtual ~RangeStream() = default;

  // The next block (possibly empty: the caller skips it), the end of the range, or a failure.
  // Waits at most until `deadline` (the stall time-out on the source's clock) and returns
  // `Stopped` promptly once `stop` is requested. After the end or a failure the caller drops the
  // stream.
  virtual NextBlock next_block(std::chrono::steady_clock::time_point deadline, std::stop_token stop) = 0;
};

struct OpenedRange {
  std::unique_ptr<RangeStream> stream;
  // The exclusive end the response will deliver, when the source knows it.
  std::optional<std::uint64_t> reported_end;
};

using OpenResult = std::variant<OpenedRange, FetchFailure, Stopped>;

// The byte counters and chunk slot a relay source shares with its worker.
struct RelayTally {
  std::atomic<std::uint64_t> received{0};
  std::atomic<std::uint64_t> accepted{0};
  std::atomic<std::uint64_t> fresh{0};
  std::atomic<std::uint64_t> chunk_length{0};  // filled by the worker before each request
};

// One worker's source of byte ranges; owned by that worker, never shared between two at once.
class RangeSource {
 public:
  virtual ~RangeSource() = default;

  // Opens [start, end), or from start to the end of the file when `end` is none. Returns
  // `Stopped` when the stop came first; the source stays usable (or cleanly closed) then.
  virtual OpenResult open_range(std::uint64_t start, std::optional<std::uint64_t> end, std::stop_token stop) = 0;

  // Whether requests may be bounded by the adaptive request size (and a range that ended at its
  // requested end is read on for a short while). Read before each request.
  virtual bool piecewise() const = 0;

  // The relay source's counters; none for the other sources.
  virtual RelayTally* relay_tally() { return nullptr; }
};

}  // namespace nuvex::engine::segmented
