/*
 * Runs one video download on a detached thread of its own, with a host object through which the
 * job reaches the Core's settings, tools, items and engine. The job can start stream downloads
 * through that host, and these come under the limiter of the queue it names. Its end goes out
 * through the finished channel with the generation it was started under. The control is shared by
 * the thread and the returned RunningJob, and is marked ended after the result has been sent.
 */
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <variant>

#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/job_finished.hpp"
#include "nuvex-core/manager/core/log_target.hpp"
#include "nuvex-core/manager/jobs/video_job.hpp"
#include "nuvex-engine/core/job/job_start.hpp"
#include "nuvex-engine/core/limits/limiter.hpp"
#include "nuvex-video/service/video_tools.hpp"

namespace nuvex::core::manager::core {

namespace {

// The manager as a video job sees it. It holds the Core: the shutdown pauses the job, which then
// ends promptly, so the Core never waits long for it.
class CoreVideoHost final : public jobs::VideoJobHost {
 public:
  explicit CoreVideoHost(std::shared_ptr<Core> core) : core_(std::move(core)) {}

  settings::Settings settings() const override { return core_->settings(); }
  std::shared_ptr<const video::service::VideoTools> video_tools() const override {
    return detail::members(*core_).video_tools();
  }
  // The job's own stop token is passed along, so cancelling the job can also end the preparation
  // it is waiting for.
  std::expected<void, std::string> prepare_video_tools(std::stop_token cancel) override {
    return core_->prepare_video_tools(std::move(cancel));
  }
  bool apply_video_info(std::string_view id, std::string_view name, bool retitle,
                        const video::records::VideoInfo& video) override {
    return detail::members(*core_).apply_video_info(id, name, retitle, video);
  }
  std::optional<store::DownloadItem> item(std::string_view id) const override { return core_->item(id); }
  std::shared_ptr<engine::core::Engine> engine() const override { return core_->engine(); }
  std::shared_ptr<engine::core::JobHandle> start_stream_job(engine::records::DownloadRequest request,
                                                            std::optional<engine::records::ResumeState> saved,
                                                            const std::optional<std::string>& queue_id) override {
    return detail::members(*core_).start_stream_job(std::move(request), std::move(saved), queue_id);
  }
  std::function<void(bool)> relay_recorder(std::string item_id) override {
    // The function owns a Core handle and its own id string, so it stays usable after this host
    // has gone. As long as someone keeps it, the Core is kept too.
    return [core = core_, id = std::move(item_id)](bool compatible) {
      (void)detail::members(*core).note_relay_compatible(id, compatible);
    };
  }

 private:
  std::shared_ptr<Core> core_;
};

// Marks the control ended from its destructor, which also runs when an exception unwinds the
// scope. It holds only a reference, so the control must outlive it. Copying is barred because each
// copy would mark the end again.
struct EndMark {
  explicit EndMark(jobs::VideoJobControl& c) : control(c) {}
  jobs::VideoJobControl& control;
  EndMark(const EndMark&) = delete;
  EndMark& operator=(const EndMark&) = delete;
  ~EndMark() { control.mark_ended(); }
};

}  // namespace

std::shared_ptr<engine::core::JobHandle> detail::CoreMembers::start_stream_job(
    engine::records::DownloadRequest request, std::optional<engine::records::ResumeState> saved,
    const std::optional<std::string>& queue_id) {
  // Without a queue id the list stays empty and no queue limit applies; with one it holds that
  // queue's limiter alone.
  std::vector<std::shared_ptr<engine::core::Limiter>> limiters;
  if (queue_id) limiters.push_back(queue_limiter(*queue_id));
  return engine::core::start_download(engine_, sources_, std::move(request), std::move(saved), std::move(limiters));
}

std::expected<jobs::RunningJob, jobs::StartError> detail::CoreMembers::start_video_job(const store::DownloadItem& item,
                                                                                       std::uint64_t generation) {
  // Shared ownership lets the control live until both the thread and the RunningJob have let go of
  // it.
  auto control = std::make_shared<jobs::VideoJobControl>();
  auto task = concurrency::spawn_detached(
      "nuvex-video-job", kLogTarget,
      [host = CoreVideoHost(core_.shared_from_this()), item, control, finished = finished_tx_, generation]() mutable {
        // Told however the job ends, a throw included: a redownload waits for it.
        const EndMark ended(*control);
        // The mark above was declared first, so it is destroyed last, after the send below. After
        // a normal return, whoever waits for the mark can rely on the JobFinished having been
        // handed to the channel.
        JobEnd end = jobs::run_video_job(host, item, *control);
        // A Core that has gone has no loop to settle it: the end is dropped.
        (void)finished.send(JobFinished{item.id, std::move(end), generation});
      });
  // No thread ran, so neither a JobFinished nor an end mark comes from the job body; the caller
  // has just this error.
  if (!task) return std::unexpected(jobs::StartError{"start the job", task.error().message});
  return jobs::RunningJob{jobs::running_job::Video{std::move(control)}};
}

}  // namespace nuvex::core::manager::core
