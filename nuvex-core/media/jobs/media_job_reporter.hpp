#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-video/media/ffmpeg_in_span.hpp"

namespace nuvex::core::manager::core {
class Core;
}

namespace nuvex::core::media {

// The progress reporter of one running job: forwards a report to the job record
// (Core::media_job_progress) at most once every 200 ms on the Core's clock, except that a report
// whose retrying flag differs from the last forwarded one passes at once, and the first report
// always passes. May be called from any thread; the gate is let go before the Core is called.
class MediaJobReporter {
 public:
  static constexpr concurrency::Clock::duration kInterval = std::chrono::milliseconds(200);

  MediaJobReporter(std::shared_ptr<manager::core::Core> core, std::string job_id);
  MediaJobReporter(const MediaJobReporter&) = delete;
  MediaJobReporter& operator=(const MediaJobReporter&) = delete;

  // Whether the report was forwarded.
  bool report(std::optional<double> progress, bool retrying);
  // The reporter as the progress callback of ffmpeg runs and the ZIP packing; it refers to this
  // reporter, which must outlive the run.
  video::media::SpanCallback callback();

 private:
  std::shared_ptr<manager::core::Core> core_;
  std::string job_id_;
  const concurrency::Clock& clock_;
  std::mutex gate_mutex_;  // "media reporter gate lock"
  concurrency::Clock::time_point last_;
  bool retrying_ = false;
};

}  // namespace nuvex::core::media
