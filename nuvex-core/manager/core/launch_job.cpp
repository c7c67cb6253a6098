#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"

namespace nuvex::core::manager::core {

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
    case Kind::video:
      return start_video_job(item, generation);
    case Kind::torrent:
      return start_torrent_job(item, generation);
  }
  return std::unexpected(jobs::StartError{"unknown download kind", std::nullopt});
}

}  // namespace nuvex::core::manager::core
