#pragma once

#include <cstdint>
#include <expected>
#include <variant>
#include <vector>

#include "nuvex-base/concurrency/byte_semaphore.hpp"
#include "nuvex-base/concurrency/oneshot.hpp"
#include "nuvex-engine/records/engine_error.hpp"
#include "nuvex-engine/segmented/block.hpp"
#include "nuvex-engine/segmented/segment.hpp"
#include "nuvex-engine/segmented/segment_state.hpp"

// The messages a download's writer thread handles, in arrival order.
namespace nuvex::engine::segmented {

using BudgetPermit = concurrency::BytePermit;

struct WriteMessage {
  WorkerId worker = 0;
  SegmentIndex segment = 0;
  ByteOffset offset = 0;
  Block block;
  BudgetPermit permit;  // the block's budget units; back once written or dropped
};

using CheckpointReply = std::expected<std::vector<SegmentState>, records::EngineError>;
using CloseReply = std::expected<void, records::EngineError>;

// Write out what is pending (and flush to the device with `flush`), then reply with the table's
// confirmed ranges.
struct CheckpointMessage {
  bool flush = false;
  concurrency::OneshotSender<CheckpointReply> reply;
};

// Write out, flush, optionally end the part file's sparseness, reply and end the thread.
struct CloseMessage {
  bool clear_sparse = false;
  concurrency::OneshotSender<CloseReply> reply;
};

// Drop everything pending unwritten, reply and end the thread.
struct AbortMessage {
  concurrency::OneshotSender<std::monostate> reply;
};

using WriterMessage = std::variant<WriteMessage, CheckpointMessage, CloseMessage, AbortMessage>;

}  // namespace nuvex::engine::segmented
