#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "nuvex-base/json/value.hpp"

// How a download job ended, whatever its kind: the one report every job runner gives the Core.
namespace nuvex::core::manager::jobs {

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

}  // namespace nuvex::core::manager::jobs
