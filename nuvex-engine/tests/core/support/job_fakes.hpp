#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-base/concurrency/broadcast.hpp"
#include "nuvex-engine/core/engine.hpp"
#include "nuvex-engine/core/job/job_events.hpp"
#include "nuvex-engine/core/job/job_source.hpp"
#include "nuvex-engine/segmented/segment_table.hpp"

// Small stand-ins for the tests of the job handle and the job tasks.
namespace nuvex::engine::core::testing {

// An engine whose TLS configuration is never built.
std::shared_ptr<Engine> test_engine();

// Every event queued for `receiver` now, by variant name.
std::vector<std::string> drain_names(JobEventReceiver& receiver);
// Every event queued for `receiver` now.
std::vector<JobEvent> drain(JobEventReceiver& receiver);

// A shared table built from saved ranges (the table can be neither copied nor moved).
std::shared_ptr<segmented::SegmentTable> shared_table(std::vector<records::SegmentState> ranges, std::uint64_t total);

// A media source with fixed answers.
class FakeMediaSource final : public MediaSource {
 public:
  SourceProgress progress_value;
  std::optional<records::MediaResumeState> media;

  Result<SourceProgress> progress() const override { return progress_value; }
  Result<std::optional<records::ResumeState>> resume_state(const JobMeta& meta) const override;
};

}  // namespace nuvex::engine::core::testing
