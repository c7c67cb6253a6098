/*
 * Runs one torrent download on a detached thread of its own and reports how it ended. The thread
 * gets a copy of the item, a weak view of the Core, and a control it shares with the returned
 * RunningJob, which is the manager's hold on the job. When the job returns, its result is turned
 * into a JobEnd and sent through the finished channel with the generation it was started under.
 */
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/job_finished.hpp"
#include "nuvex-core/manager/core/log_target.hpp"
#include "nuvex-core/manager/jobs/stored_edits.hpp"
#include "nuvex-core/manager/jobs/torrent_job.hpp"
#include "nuvex-torrent/session/torrent_session.hpp"

namespace nuvex::core::manager::core {

namespace {

// The manager as a torrent job sees it: held weakly, so a running torrent never keeps the Core.
class CoreTorrentHost final : public jobs::TorrentJobHost {
 public:
  explicit CoreTorrentHost(std::weak_ptr<Core> core) : core_(std::move(core)) {}

  // The first call may have to start the session, so it can block and fail. The strong handle on
  // the Core lasts only for this call.
  std::expected<std::shared_ptr<jobs::TorrentJobSession>, std::string> torrent_session() override {
    std::shared_ptr<Core> core = core_.lock();
    if (!core) return std::unexpected("the download manager has stopped");
    auto session = detail::members(*core).torrent_session();
    if (!session) return std::unexpected(std::move(session.error()));
    return jobs::job_session_of(std::move(*session));
  }
  void record_torrent_info_hash(std::string_view id, std::string_view info_hash) override {
    // Once the Core has gone the record is dropped, and the job is not told.
    if (std::shared_ptr<Core> core = core_.lock()) (void)detail::members(*core).record_torrent_info_hash(id, info_hash);
  }
  void set_item_file_name(std::string_view id, std::string_view name) override {
    if (std::shared_ptr<Core> core = core_.lock()) (void)detail::members(*core).set_item_file_name(id, name);
  }

 private:
  std::weak_ptr<Core> core_;
};

JobEnd job_end_of(const jobs::TorrentJobResult& result) {
  if (!result) return job_end::Failed{result.error(), std::nullopt, true};
  if (const auto* done = std::get_if<jobs::torrent_job_end::Completed>(&*result)) {
    return job_end::Completed{done->path, done->size};
  }
  // An end that is neither an error nor Completed counts as a pause.
  return job_end::Paused{std::nullopt};
}

}  // namespace

std::expected<jobs::RunningJob, jobs::StartError> detail::CoreMembers::start_torrent_job(const store::DownloadItem& item,
                                                                                         std::uint64_t generation) {
  // A hash already stored with the item is given to the control at once; without one it begins
  // with an empty text.
  auto control = std::make_shared<jobs::TorrentJobControl>(jobs::stored_info_hash(item).value_or(std::string()));
  auto task = concurrency::spawn_detached(
      "nuvex-tor-job", kLogTarget,
      [host = CoreTorrentHost(core_.weak_from_this()), item, control, finished = finished_tx_, clock = clock_,
       generation]() mutable {
        jobs::TorrentJobResult result = jobs::run_torrent_job(host, item, *control, *clock);
        // A Core that has gone has no loop to settle it: the end is dropped.
        (void)finished.send(JobFinished{item.id, job_end_of(result), generation});
      });
  // The job never ran, so no JobFinished will follow: the caller learns of the failure from this
  // error alone.
  if (!task) return std::unexpected(jobs::StartError{"start the job", task.error().message});
  return jobs::RunningJob{jobs::running_job::Task{std::move(control)}};
}

}  // namespace nuvex::core::manager::core
