#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/job_finished.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"

namespace nuvex::core::manager::core {

namespace {

// Video downloads, whose runner is not part of this build, end at once, as failures the user can read.
void fail_unavailable(Core& core, const store::DownloadItem& item, std::uint64_t generation, std::string text) {
  (void)detail::members(core).finished_sender().send(
      JobFinished{item.id, job_end::Failed{std::move(text), std::nullopt, std::nullopt}, generation});
}

}  // namespace

std::expected<jobs::RunningJob, jobs::StartError> detail::CoreMembers::launch_job(const store::DownloadItem& item,
                                                                                  std::uint64_t generation) {
  using Kind = engine::records::DownloadKind;
  switch (item.kind) {
    case Kind::http:
    case Kind::ftp:
      return start_engine_job(item, false, generation);
    case Kind::hls:
    case Kind::dash:
      return start_engine_job(item, true, generation);
    case Kind::video: {
      auto control = std::make_shared<jobs::VideoJobControl>();
      fail_unavailable(core_, item, generation, "video downloads are not available in this build");
      return jobs::RunningJob{jobs::running_job::Video{std::move(control)}};
    }
    case Kind::torrent:
      return start_torrent_job(item, generation);
  }
  return std::unexpected(jobs::StartError{"unknown download kind", std::nullopt});
}

}  // namespace nuvex::core::manager::core
