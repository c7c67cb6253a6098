/*
 * Builds the objects that the job tests share: an engine, a segment table held by a shared
 * pointer, drained event lists, and a media source with preset answers. `drain_names` relies on
 * `drain`, so both empty the receiver they are given.
 */
#include "job_fakes.hpp"

namespace nuvex::engine::core::testing {

std::shared_ptr<Engine> test_engine() {
  return Engine::create(EngineConfig{}, [] {
    return std::expected<Engine::TlsConfigPtr, std::string>(std::unexpected(std::string("not in tests")));
  });
}

std::shared_ptr<segmented::SegmentTable> shared_table(std::vector<records::SegmentState> ranges, std::uint64_t total) {
  struct Holder {
    segmented::SegmentTable table;
  };
  // The table cannot be moved, so the result of `from_resume` is constructed directly in the
  // holder's member through brace initialization.
  std::shared_ptr<Holder> holder(new Holder{segmented::SegmentTable::from_resume(std::move(ranges), total, 4096)});
  // The aliasing constructor returns a pointer to the table that shares ownership of the holder,
  // which keeps both alive until the last copy is gone.
  return std::shared_ptr<segmented::SegmentTable>(holder, &holder->table);
}

std::vector<JobEvent> drain(JobEventReceiver& receiver) {
  std::vector<JobEvent> out;
  while (auto event = receiver.try_recv()) out.push_back(std::move(*event));
  return out;
}

std::vector<std::string> drain_names(JobEventReceiver& receiver) {
  std::vector<std::string> out;
  for (const JobEvent& e : drain(receiver)) out.emplace_back(job_event_name(e));
  return out;
}

Result<std::optional<records::ResumeState>> FakeMediaSource::resume_state(const JobMeta& meta) const {
  // Missing paths or unset `media` mean there is nothing to resume: a success holding an empty
  // optional, not an error.
  if (!meta.part_path || !meta.final_path || !media) return std::optional<records::ResumeState>();
  records::ResumeState state;
  state.kind = records::ResumeKind::Media;
  state.url = meta.url;
  state.part_path = *meta.part_path;
  state.final_path = *meta.final_path;
  state.resumable = true;
  state.media = media;
  return state;
}

}  // namespace nuvex::engine::core::testing
