#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-base/json/value.hpp"
#include "nuvex-engine/core/job/job_handle.hpp"
#include "nuvex-engine/records/resume_state.hpp"

// Live data of running jobs that other operations collect: the resume states of a multi-stream
// download's stream jobs, and a torrent's per-file speeds between two samples.
namespace nuvex::core::manager::jobs {

// One file of a torrent as sampled: its name and the bytes downloaded so far.
struct FileBytes {
  std::string name;
  std::uint64_t downloaded = 0;
};

using StreamStates = std::map<std::string, engine::records::ResumeState>;
using FileSpeeds = std::map<std::string, std::uint64_t>;
using FileSample = std::map<std::string, std::uint64_t>;

// A speed in bytes per second as a whole number: truncated, negative and not-a-number 0, beyond
// the 64-bit range the largest value.
std::uint64_t whole_speed(double speed);

// Adds, for each job in order, its resume state (the final one once ended, else the live one)
// under the last component of its final path (invalid UTF-8 replaced); a job without a state or
// a path without a last component is skipped; a later state of the same name replaces an earlier.
void collect_stream_states(StreamStates& states, const std::vector<std::shared_ptr<engine::core::JobHandle>>& jobs);

// A video job's record {"streams": {<file name>: <state>, ...}} over its engine jobs' states in
// list order: a stream without a state or without a file name in its final path is left out, a
// later stream of the same file name replaces an earlier one (names not UTF-8 get U+FFFD). None when
// no stream is left, and none for the whole job when any state cannot be written.
std::optional<json::Value> streams_resume_value(const std::vector<std::optional<engine::records::ResumeState>>& states);

// The saved per-stream states of a video item's resume value {"streams": {<file name>: <state>}}:
// none when the value is no object, has no "streams" object, or any member does not read as a
// resume state (every stream then starts over).
std::optional<StreamStates> stream_resume_map_from_value(const std::optional<json::Value>& resume);

// Fills `speeds` with bytes per second for each file that is also in `previous` (a count that went
// down gives 0); nothing on the first sample (an empty `previous`); files new since then get none.
void per_file_speeds(FileSpeeds& speeds, const std::vector<FileBytes>& files, const FileSample& previous,
                     double elapsed_secs);

// Fills `sample` with each file's bytes: the previous sample of the next per_file_speeds.
void remember_file_bytes(FileSample& sample, const std::vector<FileBytes>& files);

}  // namespace nuvex::core::manager::jobs
