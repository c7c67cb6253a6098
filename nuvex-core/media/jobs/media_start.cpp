/*
 * Checks a media request, splits it into jobs and starts a detached thread for each. media_start
 * only adds the real runners; media_start_with groups the paths, then builds, lists, announces and
 * starts one job per group. A job must be listed before its thread starts, because the task looks
 * it up by id and ends without running when it finds none. The caller gets the records back
 * without waiting for the runs.
 */
#include "nuvex-core/media/jobs/media_start.hpp"

#include <utility>
#include <variant>

#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/platform/random_id.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/media/jobs/log_target.hpp"
#include "nuvex-video/media/output_paths.hpp"
#include "nuvex-video/media/pack/pack_entries.hpp"

namespace nuvex::core::media {

namespace fs = std::filesystem;
using manager::core::Core;

namespace {

using Paths = std::vector<fs::path>;

// The paths of each job, in request order.
std::vector<Paths> group_paths(const MediaRequest& request) {
  Paths paths;
  for (const fs::path& path : request_paths(request)) {
    if (!path.empty()) paths.push_back(path);
  }
  // This stands before the ZIP branch so that a ZIP without paths gives no group instead of one
  // empty group. Each group therefore has at least one path, which job_name relies on when it
  // calls front().
  if (paths.empty()) return {};
  // For the paths a, empty, b a ZIP gives one group {a, b}, while convert and shrink give {a} and
  // {b}.
  if (std::holds_alternative<media_request::Zip>(request)) return {std::move(paths)};
  std::vector<Paths> groups;
  for (auto& path : paths) groups.push_back({std::move(path)});
  return groups;
}

// The cast hands std::visit the variant that the request type is built on. The last branch takes
// whatever is neither Convert nor Shrink, so a new kind of request would silently become a ZIP
// until it gets a branch of its own.
MediaOp op_of(const MediaRequest& request) {
  return std::visit(
      [](const auto& r) -> MediaOp {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, media_request::Convert>) return media_op::Convert{r.target, r.quality};
        else if constexpr (std::is_same_v<R, media_request::Shrink>) return media_op::Shrink{r.target_bytes, r.label};
        else return media_op::Zip{};
      },
      static_cast<const MediaRequest::variant&>(request));
}

// A file name's bytes need not be UTF-8, so they are made valid before they become a job name. A
// path that ends in a separator, such as /a/, has no file name and gives empty text.
std::string file_name_text(const fs::path& path) {
  return path.has_filename() ? text::to_valid_utf8(path.filename().string()) : std::string();
}

// A ZIP job shows the archive it will make until it runs under its reserved name.
std::string job_name(const MediaOp& op, const Paths& inputs) {
  if (std::holds_alternative<media_op::Zip>(op)) {
    return file_name_text(video::media::sibling_output_path(inputs.front(), std::nullopt, "zip"));
  }
  return file_name_text(inputs.front());
}

}  // namespace

namespace detail {

std::expected<std::vector<MediaJob>, std::string> media_start_with(const std::shared_ptr<Core>& core,
                                                                   const MediaRequest& request,
                                                                   const MediaJobRunners& runners) {
  // Tested before the paths, so a shrink that is both too small and without files gets the size
  // error. A limit of 9999 is refused and 10000 passes.
  if (const auto* shrink = std::get_if<media_request::Shrink>(&request);
      shrink && shrink->target_bytes < kSmallestShrinkTarget) {
    return std::unexpected(std::string("the size limit is too small"));
  }
  auto groups = group_paths(request);
  if (groups.empty()) return std::unexpected(std::string("no files"));
  std::vector<MediaJob> created;
  for (auto& inputs : groups) {
    MediaJob job;
    job.op = op_of(request);
    // The name and the size are taken from `inputs` before the move below gives its contents to
    // the job.
    job.name = job_name(job.op, inputs);
    job.id = platform::new_hyphenated_uuid();
    job.before = video::media::total_input_size(inputs);
    job.inputs = std::move(inputs);
    job.created_at = core->unix_now_ms();
    MediaCancel cancel;
    core->add_media_job(job, cancel);
    core->emit(manager::core::event::MediaJob{job});
    // The thread keeps its own copy of the runners: a caller's may end before the job does.
    auto task = concurrency::spawn_detached("nuvex-media-job", kLogTarget,
                                            [core, id = job.id, cancel, runners] {
                                              // The captured shared_ptr keeps the Core alive while
                                              // this detached thread runs, even if the caller has
                                              // let go of its own.
                                              media_job_task_with(core, id, cancel, runners);
                                            });
    if (!task) {
      // The job cannot run: it ends failed rather than staying queued for ever.
      log::warn(kLogTarget, job.name + ": the job's thread did not start: " + task.error().message);
      core->forget_media_cancel(job.id);
      core->finish_media_job(job.id, std::unexpected(video::errors::VideoError::Other{task.error().message}), "");
    }
    // A job whose thread did not start is returned too, and the loop goes on, so one failed start
    // does not keep the later jobs from running.
    created.push_back(std::move(job));
  }
  return created;
}

}  // namespace detail

std::expected<std::vector<MediaJob>, std::string> media_start(const std::shared_ptr<Core>& core,
                                                              const MediaRequest& request) {
  return detail::media_start_with(core, request, detail::real_media_job_runners());
}

}  // namespace nuvex::core::media
