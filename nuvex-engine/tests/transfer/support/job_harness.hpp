#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-engine/core/engine.hpp"
#include "nuvex-engine/core/job/job_events.hpp"
#include "nuvex-engine/core/job/job_handle.hpp"
#include "nuvex-engine/records/download_request.hpp"
#include "nuvex-engine/records/resume_state.hpp"

// Whole HTTP and FTP jobs for the transfer tests: an engine made for loopback servers, a job started
// through the engine's job start with the segmented HTTP transfer, and its events as they come.
namespace nuvex::engine::transfer::test {

// Direct connections (never a proxy from the environment) and the system's TLS settings.
std::shared_ptr<core::Engine> loopback_engine(core::EngineConfig config = {},
                                              const concurrency::Clock& clock = concurrency::steady_clock());

// A GET of `url` into `dir`, named by the server.
records::DownloadRequest request_for(std::string url, const std::filesystem::path& dir);

// A configuration whose splits need `min_split` and whose range requests all ask for
// `request_size` (the first one too), so a test knows each request's range ahead.
core::EngineConfig fixed_requests_config(std::uint64_t min_split, std::uint64_t request_size);

// A running job and every event it has sent so far.
class RunningJob {
 public:
  RunningJob(std::shared_ptr<core::JobHandle> job, core::JobEventReceiver events)
      : job_(std::move(job)), events_(std::move(events)) {}

  core::JobHandle& job() { return *job_; }
  const std::shared_ptr<core::JobHandle>& handle() const { return job_; }

  // Waits (in real time, bounded) for the next event of type T; none when the bound passed or
  // the channel closed first. Events of other types are kept in `seen`.
  template <typename T>
  std::optional<T> next(std::chrono::milliseconds bound = std::chrono::seconds(20)) {
    const auto until = concurrency::steady_clock().now() + bound;
    while (auto event = next_event(until)) {
      if (auto* wanted = std::get_if<T>(&*event)) return *wanted;
    }
    return std::nullopt;
  }

  // The next event of any type (kept in `seen`); none when `until` passed or the channel closed.
  std::optional<core::JobEvent> next_event(concurrency::Clock::time_point until);

  // Waits for the outcome, then takes the events still queued.
  core::JobOutcome finish();

  // The events of type T seen so far, in order.
  template <typename T>
  std::vector<T> all() const {
    std::vector<T> out;
    for (const auto& e : seen_) {
      if (const auto* t = std::get_if<T>(&e)) out.push_back(*t);
    }
    return out;
  }

 private:
  std::shared_ptr<core::JobHandle> job_;
  core::JobEventReceiver events_;
  std::vector<core::JobEvent> seen_;
};

// Starts the download as the manager does: the segmented HTTP or FTP transfer, the job on `clock`.
RunningJob start_job(const std::shared_ptr<core::Engine>& engine, records::DownloadRequest request,
                     std::optional<records::ResumeState> saved = std::nullopt,
                     const concurrency::Clock& clock = concurrency::steady_clock());

// Runs a job on a manual clock through its retry waits: each Retrying is answered, once the job
// sleeps, by moving the clock on by the event's delay, until the job ends.
core::JobOutcome drive_retries(RunningJob& job, concurrency::ManualClock& clock);

// What an earlier run left behind: `<dir>/<name>.vandupart` holding `content` where the segments
// say it was written (holes elsewhere, sized to the whole file), and the saved state naming it.
records::ResumeState saved_download(const std::filesystem::path& dir, const std::string& name,
                                    const std::string& content, std::vector<records::SegmentState> segments,
                                    std::string url);

// The lines of an nginx access log that name `target` in their request line.
std::size_t access_log_hits(const std::filesystem::path& log, std::string_view target);

// The byte range one logged request asked for: [first, last], to the end of the file without a
// last byte (a request without Range asks for all of it: first 0, no last).
struct LoggedRange {
  std::uint64_t first = 0;
  std::optional<std::uint64_t> last;
};

// The ranges of the requests for `target` (a request line's target, query included) that the
// launcher's access log holds, in log order.
std::vector<LoggedRange> access_log_ranges(const std::filesystem::path& log, std::string_view target);

}  // namespace nuvex::engine::transfer::test
