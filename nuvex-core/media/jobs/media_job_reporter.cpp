/*
 * Thins out a job's progress reports by time, comparing each with the time and retrying flag of
 * the last one let through.
 */
#include "nuvex-core/media/jobs/media_job_reporter.hpp"

#include <utility>

#include "nuvex-core/manager/core/core.hpp"

namespace nuvex::core::media {

// last_ starts one second back, which is more than kInterval, so the first report passes whatever
// its flag.
MediaJobReporter::MediaJobReporter(std::shared_ptr<manager::core::Core> core, std::string job_id)
    : core_(std::move(core)), job_id_(std::move(job_id)), clock_(core_->clock()),
      last_(clock_.now() - std::chrono::seconds(1)) {}

bool MediaJobReporter::report(std::optional<double> progress, bool retrying) {
  {
    std::lock_guard gate(gate_mutex_);
    const auto now = clock_.now();
    // A clock reading at or before last_ counts as no time passed, so then only a changed retrying
    // flag gets through.
    const auto elapsed = now > last_ ? now - last_ : concurrency::Clock::duration::zero();
    if (elapsed < kInterval && retrying == retrying_) return false;
    last_ = now;
    retrying_ = retrying;
  }
  core_->media_job_progress(job_id_, progress, retrying);
  return true;
}

video::media::SpanCallback MediaJobReporter::callback() {
  return [this](const video::media::SpanReport& r) { report(r.progress, r.retrying); };
}

}  // namespace nuvex::core::media
