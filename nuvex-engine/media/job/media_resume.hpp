#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <vector>

#include "nuvex-engine/media/stream_plan.hpp"
#include "nuvex-engine/records/engine_error.hpp"
#include "nuvex-engine/records/resume_state.hpp"

// Taking a stream download over from its stored resume state.
namespace nuvex::engine::media {

// What a stored state gives a new run of the same plan.
struct RestoredMedia {
  std::filesystem::path final_path;
  std::filesystem::path work_dir;
  std::vector<bool> done;      // stored indexes whose segment file still exists
  std::uint64_t stored_bytes;  // the sizes of those files
};

// A failed restore, with the stored state to keep where the job should keep it.
struct RestoreFailure {
  records::EngineError error;
  std::optional<records::ResumeState> keep;
};

// A state of kind media without its media part is InvalidResumeState "media state missing";
// labels or segment counts that differ from the plan's (in number, text or order) are
// ValidatorMismatch with the stored state kept. The work folder is created again with its parents
// when missing (a failure is the disk error). Indexes past the plan are skipped; an index whose file
// is gone is fetched again.
std::expected<RestoredMedia, RestoreFailure> restore_media(const StreamPlan& plan, const records::ResumeState& saved);

// The sizes of the segment files of every set flag; a file whose size cannot be read adds nothing.
std::uint64_t stored_segment_bytes(const std::vector<bool>& done, const std::filesystem::path& work_dir);

}  // namespace nuvex::engine::media
