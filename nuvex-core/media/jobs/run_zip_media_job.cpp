#include "nuvex-core/media/jobs/run_zip_media_job.hpp"

#include <cerrno>

#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/media/jobs/media_job_reporter.hpp"
#include "nuvex-video/media/pack/pack_zip.hpp"

namespace nuvex::core::media {

std::expected<MediaJobOutcome, video::errors::VideoError> run_zip_media_job(
    const std::shared_ptr<manager::core::Core>& core, const MediaJob& job, const std::filesystem::path& wanted,
    const MediaCancel& cancel) {
  const auto reserved = core->reserve_media_output(wanted);
  if (!reserved) return std::unexpected(video::errors::VideoError::io(EEXIST));
  core->start_media_job(job.id, *reserved);
  auto result = [&] {
    MediaJobReporter reporter(core, job.id);
    return video::media::pack_zip(job.inputs, *reserved, reporter.callback(), cancel.token());
  }();
  core->release_media_output(*reserved);
  return result;
}

}  // namespace nuvex::core::media
