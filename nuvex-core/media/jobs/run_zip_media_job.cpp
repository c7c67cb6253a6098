/*
 * Runs a packing function between the reservation of an output name and its release, and turns an
 * exception into an error result so that the release is still reached. One reserved path goes to
 * the job's start, to the packer and to the release, so the three agree even when it differs from
 * the wanted name.
 */
#include "nuvex-core/media/jobs/run_zip_media_job.hpp"

#include <cerrno>
#include <exception>
#include <string>

#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/media/jobs/media_job_reporter.hpp"

namespace nuvex::core::media {

using video::errors::VideoError;

namespace detail {

std::expected<MediaJobOutcome, VideoError> run_zip_media_job_with(const std::shared_ptr<manager::core::Core>& core,
                                                                  const MediaJob& job,
                                                                  const std::filesystem::path& wanted,
                                                                  const MediaCancel& cancel, const PackZip& pack) {
  const auto reserved = core->reserve_media_output(wanted);
  // Ends before the job is started: nothing was reserved, so there is nothing to release.
  if (!reserved) return std::unexpected(VideoError::io(EEXIST));
  core->start_media_job(job.id, *reserved);
  std::expected<MediaJobOutcome, VideoError> result = std::unexpected(VideoError::Other{});
  try {
    // Lives only inside the try block, so the reporter is gone before the name is released.
    MediaJobReporter reporter(core, job.id);
    result = pack(job.inputs, *reserved, reporter.callback(), cancel.token());
  } catch (const std::exception& e) {
    result = std::unexpected(VideoError::Other{std::string("the packing thread failed: ") + e.what()});
  } catch (...) {
    result = std::unexpected(VideoError::Other{"the packing thread failed: an unknown exception"});
  }
  core->release_media_output(*reserved);
  return result;
}

}  // namespace detail

}  // namespace nuvex::core::media
