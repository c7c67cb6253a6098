#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-engine/core/job/job_status.hpp"

namespace nuvex::engine::core {

class JobHandle;

// A job's status as the meta data holds it: anyone reads it, only the job handle changes it, by
// the state table (`JobHandle::change_status`).
class StatusCell {
 public:
  operator JobStatus() const { return value_; }  // NOLINT: reads like the status itself
  JobStatus get() const { return value_; }

 private:
  friend class JobHandle;
  JobStatus value_ = JobStatus::Starting;
};

// The description and progress of a job, behind the job handle's "job meta lock". Written by
// the transfer and by the handle's own operations.
struct JobMeta {
  std::optional<std::uint64_t> total;  // once known, never forgotten by progress updates
  std::string url;                     // the request's address
  std::optional<std::string> final_url;
  std::optional<std::filesystem::path> part_path;
  std::optional<std::filesystem::path> final_path;
  std::optional<std::string> etag;
  std::optional<std::string> last_modified;
  std::optional<std::chrono::nanoseconds> eta;
  double average_speed = 0.0;  // bytes per second, smoothed
  std::uint64_t sample_bytes = 0;
  std::optional<concurrency::Clock::time_point> sample_time;
  // How far the first figure has come: waiting for bytes to move, letting the opening burst
  // pass, or measuring its window.
  enum class FirstRate : std::uint8_t { WaitingForBytes, Settling, Measuring } first_rate = FirstRate::WaitingForBytes;
  std::uint64_t speed = 0;  // the average as a whole number
  std::uint32_t active_connections = 0;
  std::uint32_t connections = 0;
  bool resumable = false;
  JobKind kind = JobKind::Http;
  StatusCell status;
};

// Samples taken closer together than this leave the average alone.
inline constexpr std::chrono::milliseconds progress_sample_interval{50};

// After bytes first move, the time the opening burst is given to pass (the socket buffers and
// the first answers arrive at once, and are counted in blocks as the writer takes them).
inline constexpr std::chrono::milliseconds first_rate_settling{500};
// The span of the first speed figure, which begins once the settling time has passed.
inline constexpr std::chrono::seconds first_rate_window{1};

// One progress report at `now`: samples the rate, keeps a known total, stores the connection
// counts and recomputes the time left. The first figure is honest about an opening burst (the
// bytes the socket buffers and the first answers hold, which arrive at once): from the report
// that first sees bytes move, the burst is given the settling time, and the first figure is the
// rate over the first full second after that; until then the speed is 0. From there on the rate is an exponential
// average with a time constant of two seconds, at most one sample per 50 ms.
void record_progress(JobMeta& meta, concurrency::Clock::time_point now, std::uint64_t downloaded,
                     std::optional<std::uint64_t> total, std::uint32_t active_connections, std::uint32_t connections);

// The time left at `speed` bytes per second: none when the speed is 0 or the total unknown.
std::optional<std::chrono::nanoseconds> time_left(std::optional<std::uint64_t> total, std::uint64_t downloaded,
                                                  std::uint64_t speed);

}  // namespace nuvex::engine::core
