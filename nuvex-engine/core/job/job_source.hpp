#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "nuvex-engine/core/job/job_meta.hpp"
#include "nuvex-engine/core/job/job_snapshot.hpp"
#include "nuvex-engine/records/engine_error.hpp"
#include "nuvex-engine/records/resume_state.hpp"

// The live state of a running transfer, which the job reads for snapshots and resume states. The
// transfers sit above the core and implement these views: the segmented transfer over its segment
// table and writer thread, the stream job over its media progress.
namespace nuvex::engine::core {

template <typename T>
using Result = std::expected<T, records::EngineError>;

// What a source supplies for a snapshot.
struct SourceProgress {
  std::vector<SegmentView> segments;   // sorted by start
  std::uint64_t downloaded = 0;        // bytes done
  std::uint64_t refetched = 0;         // bytes fetched again that were done already
  std::optional<std::uint64_t> total;  // a stream's own estimate; none lets the job's total stand
};

// A segmented transfer: its segment table and the writer thread of its part file.
class SegmentedSource {
 public:
  virtual ~SegmentedSource() = default;

  // Under the segment table's lock: the segments' views and the table's written total.
  virtual Result<SourceProgress> progress() const = 0;
  // Under the segment table's lock: every segment with its written position clamped into
  // [start, end], sorted by start. Counts only what the writer has written; costs no disk access.
  virtual Result<std::vector<records::SegmentState>> written_segments() const = 0;
  // Asks the writer thread to write out everything queued before this request and flush the part
  // file to disk, and waits for its answer: the segments then written. Fails when the writer is
  // closed, no longer receives, has stopped with an error, or went away without answering.
  virtual Result<std::vector<records::SegmentState>> flushed_segments() const = 0;
};

// A stream job's media progress.
class MediaSource {
 public:
  virtual ~MediaSource() = default;

  virtual Result<SourceProgress> progress() const = 0;
  // The stream's resume state (kind media, with its media part) built from a copy of the job's
  // meta data; none while the part or final path is not known.
  virtual Result<std::optional<records::ResumeState>> resume_state(const JobMeta& meta) const = 0;
};

using JobSource = std::variant<std::shared_ptr<SegmentedSource>, std::shared_ptr<MediaSource>>;

}  // namespace nuvex::engine::core
