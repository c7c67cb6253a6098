#include "nuvex-engine/media/job/media_progress.hpp"

#include <utility>

namespace nuvex::engine::media {

namespace {

std::uint64_t count_set(const std::vector<bool>& flags) {
  std::uint64_t n = 0;
  for (bool f : flags) n += f ? 1 : 0;
  return n;
}

}  // namespace

MediaProgress::MediaProgress(const StreamPlan& plan, std::filesystem::path work_dir, std::vector<bool> done,
                             std::uint64_t stored)
    : work_dir_(std::move(work_dir)), kind_(plan.kind), flags_("media progress lock"), downloaded_(stored) {
  tracks_.reserve(plan.tracks.size());
  segment_counts_.reserve(plan.tracks.size());
  for (const TrackPlan& track : plan.tracks) {
    tracks_.push_back(track.label);
    segment_counts_.push_back(static_cast<std::uint32_t>(track.segments.size()));
    segment_total_ += track.segments.size();
  }
  done.resize(segment_total_, false);
  (void)flags_.with([&](SegmentFlags& f) {
    f.completed_count = count_set(done);
    f.done = std::move(done);
    f.in_flight.assign(segment_total_, false);
    f.completed_bytes = stored;
  });
}

Result<void> MediaProgress::begin_segment(std::uint64_t index) {
  return flags_.with([&](SegmentFlags& f) {
    if (index >= f.in_flight.size() || f.in_flight[index]) return;
    f.in_flight[index] = true;
    ++f.in_flight_count;
  });
}

Result<void> MediaProgress::finish_segment(std::uint64_t index, bool success, std::uint64_t length) {
  return flags_.with([&](SegmentFlags& f) {
    if (index >= f.done.size()) return;
    if (f.in_flight[index]) {
      f.in_flight[index] = false;
      --f.in_flight_count;
    }
    if (success && !f.done[index]) {
      f.done[index] = true;
      f.completed_bytes += length;
      ++f.completed_count;
    }
  });
}

Result<bool> MediaProgress::is_complete() const {
  return flags_.with([&](const SegmentFlags& f) { return f.completed_count == segment_total_; });
}

Result<std::optional<std::uint64_t>> MediaProgress::estimated_total() const {
  return flags_.with([&](const SegmentFlags& f) -> std::optional<std::uint64_t> {
    if (f.completed_count == segment_total_) return f.completed_bytes;
    if (f.completed_count >= 3) return segment_total_ * (f.completed_bytes / f.completed_count);
    return std::nullopt;
  });
}

Result<std::vector<core::SegmentView>> MediaProgress::segment_views() const {
  return flags_.with([&](const SegmentFlags& f) {
    std::vector<core::SegmentView> views(segment_total_);
    for (std::uint64_t i = 0; i < segment_total_; ++i) {
      core::SegmentView& v = views[i];
      v.start = i;
      v.end = i + 1;
      if (f.done[i]) {
        v.position = i + 1;
        v.state = core::SegmentViewState::Complete;
      } else {
        v.position = i;
        v.state = f.in_flight[i] ? core::SegmentViewState::Downloading : core::SegmentViewState::Waiting;
      }
    }
    return views;
  });
}

Result<std::uint64_t> MediaProgress::in_flight_count() const {
  return flags_.with([](const SegmentFlags& f) { return f.in_flight_count; });
}

Result<std::vector<std::uint64_t>> MediaProgress::pending() const {
  return flags_.with([](const SegmentFlags& f) {
    std::vector<std::uint64_t> out;
    out.reserve(f.done.size() - f.completed_count);
    for (std::uint64_t i = 0; i < f.done.size(); ++i) {
      if (!f.done[i]) out.push_back(i);
    }
    return out;
  });
}

Result<core::SourceProgress> MediaProgress::progress() const {
  auto views = segment_views();
  if (!views) return std::unexpected(views.error());
  auto total = estimated_total();
  if (!total) return std::unexpected(total.error());
  core::SourceProgress out;
  out.segments = std::move(*views);
  out.downloaded = downloaded_.load();
  out.total = *total;
  return out;
}

Result<std::optional<records::ResumeState>> MediaProgress::resume_state(const core::JobMeta& meta) const {
  auto completed = flags_.with([](const SegmentFlags& f) {
    std::vector<std::uint32_t> out;
    out.reserve(f.completed_count);
    for (std::uint64_t i = 0; i < f.done.size(); ++i) {
      if (f.done[i]) out.push_back(static_cast<std::uint32_t>(i));
    }
    return out;
  });
  if (!completed) return std::unexpected(completed.error());
  if (!meta.part_path || !meta.final_path) return std::optional<records::ResumeState>();
  records::ResumeState state;
  state.version = 1;
  state.kind = records::ResumeKind::Media;
  state.url = meta.url;
  state.final_url = meta.final_url;
  state.part_path = *meta.part_path;
  state.final_path = *meta.final_path;
  state.resumable = true;
  state.media = records::MediaResumeState{kind_ == ManifestKind::Dash ? "dash" : "hls", tracks_, segment_counts_,
                                          std::move(*completed), work_dir_};
  return std::optional<records::ResumeState>(std::move(state));
}

const PlannedSegment* locate_segment(const std::vector<TrackPlan>& tracks, std::uint64_t index) {
  for (const TrackPlan& track : tracks) {
    if (index < track.segments.size()) return &track.segments[index];
    index -= track.segments.size();
  }
  return nullptr;
}

}  // namespace nuvex::engine::media
