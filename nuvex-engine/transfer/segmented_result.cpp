/*
 * Turns a segmented run's outcome into the job's result, moving the download or the error out of
 * what it was given.
 */
#include "nuvex-engine/transfer/segmented_result.hpp"

#include <utility>

namespace nuvex::engine::transfer {

core::SegmentedResult segmented_result(const core::JobHandle& job, segmented::RunResult result) {
  if (result.outcome) return core::SegmentedResult{std::move(*result.outcome), std::nullopt};
  std::optional<records::ResumeState> final_state;
  // The ranges of a cancelled run are dropped even if present. build_resume_state may also give
  // nothing; the error then goes out without a state.
  if (result.resume_ranges && !result.outcome.error().is(records::EngineErrorKind::Cancelled)) {
    if (auto state = job.build_resume_state(std::move(*result.resume_ranges))) final_state = std::move(*state);
  }
  return core::SegmentedResult{std::unexpected(std::move(result.outcome.error())), std::move(final_state)};
}

core::SegmentedResult failed_run(records::EngineError error) {
  return core::SegmentedResult{std::unexpected(std::move(error)), std::nullopt};
}

}  // namespace nuvex::engine::transfer
