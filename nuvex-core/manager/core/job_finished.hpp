#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "nuvex-base/json/value.hpp"
#include "nuvex-core/manager/jobs/job_end.hpp"
#include "nuvex-core/manager/jobs/job_generation.hpp"

// The one message every download job sends when it ends, whatever its kind, on the Core's
// job-finished channel; the job-finished loop settles it on the item.
namespace nuvex::core::manager::core {

using jobs::kNoJob;

// The end itself (jobs/job_end.hpp): Completed, Paused, Stopped or Failed.
namespace job_end = jobs::job_end;
using jobs::JobEnd;

struct JobFinished {
  std::string id;  // the item's
  JobEnd end;
  // The launch generation of the running-jobs entry the job had: only an entry of that generation
  // is removed, so a job relaunched meanwhile stays seen. Generations start at 1; `kNoJob` (a
  // settlement without a job, such as a file found complete at start) removes nothing, none
  // removes whichever entry the id has.
  std::optional<std::uint64_t> generation;
};

}  // namespace nuvex::core::manager::core
