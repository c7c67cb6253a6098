// The job handle's resume states: built from the meta data, read at once from the live source,
// or confirmed by the writer thread (a checkpoint).
#include <utility>

#include "nuvex-engine/core/job/job_handle.hpp"
#include "nuvex-engine/core/source_kind.hpp"

namespace nuvex::engine::core {

Result<std::optional<records::ResumeState>> JobHandle::build_resume_state(
    std::vector<records::SegmentState> segments) const {
  return meta_.with([&](const JobMeta& m) -> std::optional<records::ResumeState> {
    if (!m.part_path || !m.final_path) return std::nullopt;
    records::ResumeState state;
    state.version = 1;
    state.kind = source_kind_of(m.kind).resume_kind;
    state.url = m.url;
    state.final_url = m.final_url;
    state.part_path = *m.part_path;
    state.final_path = *m.final_path;
    state.total_size = m.total;
    state.etag = m.etag;
    state.last_modified = m.last_modified;
    state.resumable = m.resumable;
    state.segments = std::move(segments);
    return state;
  });
}

Result<std::optional<records::ResumeState>> JobHandle::final_state() const {
  return final_.with([](const std::optional<records::ResumeState>& slot) { return slot; });
}

Result<std::optional<records::ResumeState>> JobHandle::media_resume_state(const MediaSource& media) const {
  // The meta data is copied first, so the media progress's lock is never taken inside ours.
  auto meta = meta_.with([](const JobMeta& m) { return m; });
  if (!meta) return std::unexpected(meta.error());
  return media.resume_state(*meta);
}

Result<std::optional<records::ResumeState>> JobHandle::resume_state() const {
  auto stored = final_state();
  if (!stored || *stored) return stored;
  auto source = this->source();
  if (!source) return std::unexpected(source.error());
  if (!*source) return std::optional<records::ResumeState>();
  if (auto* media = std::get_if<std::shared_ptr<MediaSource>>(&**source)) return media_resume_state(**media);
  auto segments = std::get<std::shared_ptr<SegmentedSource>>(**source)->written_segments();
  if (!segments) return std::unexpected(segments.error());
  return build_resume_state(std::move(*segments));
}

Result<std::optional<records::ResumeState>> JobHandle::checkpoint() const {
  // Decided by the outcome, so a checkpoint after the end never asks a writer that is gone.
  if (has_ended()) return final_state();
  auto source = this->source();
  if (!source) return std::unexpected(source.error());
  if (!*source) return std::optional<records::ResumeState>();
  if (auto* media = std::get_if<std::shared_ptr<MediaSource>>(&**source)) return media_resume_state(**media);
  // No lock is held while the writer works through its queue.
  auto segments = std::get<std::shared_ptr<SegmentedSource>>(**source)->flushed_segments();
  if (!segments) return std::optional<records::ResumeState>();  // the next checkpoint tries again
  return build_resume_state(std::move(*segments));
}

}  // namespace nuvex::engine::core
