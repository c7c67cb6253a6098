#pragma once

#include <cstdint>
#include <string_view>

namespace nuvex::engine::core {

// What kind of transfer a job runs. Stable values.
enum class JobKind : std::uint8_t { Http = 0, Ftp = 1, Media = 2 };

// Where a job stands. Stable values; the last four are end states, set only when the job ends.
enum class JobStatus : std::uint8_t {
  Starting = 0,      // opening the first connection or checking saved data
  Transferring = 1,  // data flows
  Finishing = 2,     // closing the writer, checking the size, moving the file
  Remuxing = 3,      // ffmpeg joins a stream's segments
  Paused = 4,
  Completed = 5,
  Failed = 6,
  Cancelled = 7,
};

std::string_view job_kind_name(JobKind kind);
std::string_view job_status_name(JobStatus status);

bool is_end_status(JobStatus status);

}  // namespace nuvex::engine::core
