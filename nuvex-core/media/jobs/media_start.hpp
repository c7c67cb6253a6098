#pragma once

#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "nuvex-core/media/jobs/media_job_task.hpp"
#include "nuvex-core/media/records/media_job.hpp"
#include "nuvex-core/media/records/media_request.hpp"

namespace nuvex::core::manager::core {
class Core;
}

namespace nuvex::core::media {

// The smallest size limit a shrink accepts, in bytes.
inline constexpr std::uint64_t kSmallestShrinkTarget = 10000;

// Turns the request into jobs, in request order: one per path for convert and shrink, one for all
// paths for zip; empty path texts are dropped first. Each job is listed (Core::add_media_job,
// which trims the finished ones), announced as `mediaJob` and started on a thread of its own
// (media_job_task_with). Gives the new records, or "the size limit is too small" for a shrink below
// kSmallestShrinkTarget, "no files" when no path is left; then nothing is created.
std::expected<std::vector<MediaJob>, std::string> media_start(const std::shared_ptr<manager::core::Core>& core,
                                                              const MediaRequest& request);

namespace detail {
std::expected<std::vector<MediaJob>, std::string> media_start_with(const std::shared_ptr<manager::core::Core>& core,
                                                                   const MediaRequest& request,
                                                                   const MediaJobRunners& runners);
}  // namespace detail

}  // namespace nuvex::core::media
