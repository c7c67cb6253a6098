#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "nuvex-base/json/value.hpp"
#include "nuvex-core/manager/jobs/job_generation.hpp"

// The one message every download job sends when it ends, whatever its kind, on the Core's
// job-finished channel; the job-finished loop settles it on the item.
namespace nuvex::core::manager::core {

using jobs::kNoJob;

namespace job_end {
// The file is in place.
struct Completed {
  std::filesystem::path path;
  std::uint64_t size = 0;
};
// Paused by the user; `resume` is what the item keeps to go on later.
struct Paused {
  std::optional<json::Value> resume;
};
// Ended without any of the others (cancelled by a redownload or a deletion).
struct Stopped {};
// The user-facing error text; `resumable` none when the job cannot tell.
struct Failed {
  std::string error;
  std::optional<json::Value> resume;
  std::optional<bool> resumable;
};
}  // namespace job_end

using JobEnd = std::variant<job_end::Completed, job_end::Paused, job_end::Stopped, job_end::Failed>;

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
