#pragma once

#include "nuvex-engine/core/job/job_handle.hpp"
#include "nuvex-engine/core/job/transfers.hpp"
#include "nuvex-engine/segmented/finish_transfer.hpp"

namespace nuvex::engine::transfer {

// The job's result of a finished run: the download, or the error with the resume state built
// from the writer's confirmed ranges (none after a cancel, or when the writer gave none).
core::SegmentedResult segmented_result(const core::JobHandle& job, segmented::RunResult result);

// A run that ended before its supervisor started: the error, no resume state.
core::SegmentedResult failed_run(records::EngineError error);

}  // namespace nuvex::engine::transfer
