#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// A job's status and the one table of the changes it may go through.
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

// What moves a job from one status to the next. Stable values.
enum class StatusEvent : std::uint8_t {
  DataFlowing = 0,   // the first answer is in, data flows
  FinalChecks = 1,   // every byte is written: close, check and move the file
  Remux = 2,         // every stream segment is in: join them
  Completed = 3,     // the file is in place
  Paused = 4,        // stopped by a pause; the part file stays for a resume
  Cancelled = 5,     // stopped by a cancel or an abort
  Failed = 6,        // ended by an error
};

// One allowed change.
struct StatusTransition {
  JobStatus from;
  StatusEvent event;
  JobStatus to;
  bool operator==(const StatusTransition&) const = default;
};

// Every allowed change; all others are refused. An end status has no way out: a resumed
// download is a new job.
inline constexpr std::array<StatusTransition, 21> status_transitions{{
    {JobStatus::Starting, StatusEvent::DataFlowing, JobStatus::Transferring},
    {JobStatus::Starting, StatusEvent::FinalChecks, JobStatus::Finishing},
    {JobStatus::Transferring, StatusEvent::FinalChecks, JobStatus::Finishing},
    {JobStatus::Starting, StatusEvent::Remux, JobStatus::Remuxing},
    {JobStatus::Transferring, StatusEvent::Remux, JobStatus::Remuxing},
    {JobStatus::Starting, StatusEvent::Completed, JobStatus::Completed},
    {JobStatus::Transferring, StatusEvent::Completed, JobStatus::Completed},
    {JobStatus::Finishing, StatusEvent::Completed, JobStatus::Completed},
    {JobStatus::Remuxing, StatusEvent::Completed, JobStatus::Completed},
    {JobStatus::Starting, StatusEvent::Paused, JobStatus::Paused},
    {JobStatus::Transferring, StatusEvent::Paused, JobStatus::Paused},
    {JobStatus::Finishing, StatusEvent::Paused, JobStatus::Paused},
    {JobStatus::Remuxing, StatusEvent::Paused, JobStatus::Paused},
    {JobStatus::Starting, StatusEvent::Cancelled, JobStatus::Cancelled},
    {JobStatus::Transferring, StatusEvent::Cancelled, JobStatus::Cancelled},
    {JobStatus::Finishing, StatusEvent::Cancelled, JobStatus::Cancelled},
    {JobStatus::Remuxing, StatusEvent::Cancelled, JobStatus::Cancelled},
    {JobStatus::Starting, StatusEvent::Failed, JobStatus::Failed},
    {JobStatus::Transferring, StatusEvent::Failed, JobStatus::Failed},
    {JobStatus::Finishing, StatusEvent::Failed, JobStatus::Failed},
    {JobStatus::Remuxing, StatusEvent::Failed, JobStatus::Failed},
}};

// The status `event` leads to from `from`; none when the table refuses the change.
constexpr std::optional<JobStatus> transition(JobStatus from, StatusEvent event) {
  for (const StatusTransition& t : status_transitions) {
    if (t.from == from && t.event == event) return t.to;
  }
  return std::nullopt;
}

std::string_view job_status_name(JobStatus status);
std::string_view status_event_name(StatusEvent event);

bool is_end_status(JobStatus status);

}  // namespace nuvex::engine::core
