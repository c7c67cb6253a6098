#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-engine/core/job/job_source.hpp"
#include "nuvex-engine/media/stream_plan.hpp"
#include "nuvex-engine/records/guarded.hpp"

// The live state of one stream download: which segments are stored, which are being fetched, the
// bytes received and where the segment files lie. The job handle reads it for snapshots and
// resume states; the workers report every segment through it.
namespace nuvex::engine::media {

template <typename T>
using Result = std::expected<T, records::EngineError>;

// The flags and counts behind the "media progress lock".
struct SegmentFlags {
  std::vector<bool> done;      // by global segment index
  std::vector<bool> in_flight; // by global segment index
  std::uint64_t in_flight_count = 0;
  std::uint64_t completed_bytes = 0;
  std::uint64_t completed_count = 0;
};

class MediaProgress final : public core::MediaSource {
 public:
  // Labels and segment counts from the plan's tracks; `done` has one flag per segment (global
  // index: the first track's segments, then the second's, ...); `stored` bytes start both the
  // completed bytes and the received counter.
  MediaProgress(const StreamPlan& plan, std::filesystem::path work_dir, std::vector<bool> done, std::uint64_t stored);

  Result<void> begin_segment(std::uint64_t index);
  // Leaves the in-flight set; a success on a clear flag sets it and counts `length` once.
  Result<void> finish_segment(std::uint64_t index, bool success, std::uint64_t length);
  Result<bool> is_complete() const;
  // Known once every segment is done (the stored bytes) or three are (the whole-byte average
  // times the number of segments); none before.
  Result<std::optional<std::uint64_t>> estimated_total() const;
  // One view per segment in index order, the unit span [i, i + 1), built in one pass.
  Result<std::vector<core::SegmentView>> segment_views() const;
  Result<std::uint64_t> in_flight_count() const;
  // The indexes whose flag is clear, ascending: the queue of a run.
  Result<std::vector<std::uint64_t>> pending() const;

  // Bytes of segment data received, segments in flight and failed attempts included.
  std::atomic<std::uint64_t>& downloaded() { return downloaded_; }
  std::uint64_t downloaded_now() const { return downloaded_.load(); }

  const std::vector<std::string>& tracks() const { return tracks_; }
  const std::vector<std::uint32_t>& segment_counts() const { return segment_counts_; }
  const std::filesystem::path& work_dir() const { return work_dir_; }
  std::uint64_t segment_count() const { return segment_total_; }

  Result<core::SourceProgress> progress() const override;
  // Kind media with the stored indexes; none while the job's part or final path is unknown.
  Result<std::optional<records::ResumeState>> resume_state(const core::JobMeta& meta) const override;

 private:
  std::vector<std::string> tracks_;
  std::vector<std::uint32_t> segment_counts_;
  std::uint64_t segment_total_ = 0;
  std::filesystem::path work_dir_;
  ManifestKind kind_;
  records::Guarded<SegmentFlags> flags_;  // "media progress lock"
  std::atomic<std::uint64_t> downloaded_;
};

// The track and position of a global segment index; none past the plan.
const PlannedSegment* locate_segment(const std::vector<TrackPlan>& tracks, std::uint64_t index);

}  // namespace nuvex::engine::media
