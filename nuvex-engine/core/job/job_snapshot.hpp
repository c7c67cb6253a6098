#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-engine/core/job/job_status.hpp"

namespace nuvex::engine::core {

// What a progress view shows for one segment. Stable values; the tests run in the order
// complete, retrying, downloading, interrupted, else waiting.
enum class SegmentViewState : std::uint8_t {
  Downloading = 0,  // a connection owns the segment
  Waiting = 1,
  Complete = 2,     // position not below end; its speed shows as 0
  Retrying = 3,     // its connection waits before a retry
  Interrupted = 4,  // its connection failed and left it unfinished
};

struct SegmentView {
  std::uint64_t start = 0;
  std::uint64_t position = 0;
  std::uint64_t end = 0;    // the largest 64-bit value when unknown
  std::uint64_t speed = 0;  // whole bytes per second
  SegmentViewState state = SegmentViewState::Waiting;
  bool operator==(const SegmentView&) const = default;
};

// The progress view of a job, copied out of its locks one after the other.
struct JobSnapshot {
  std::optional<std::uint64_t> total;
  std::vector<SegmentView> segments;     // sorted by start
  std::optional<std::string> file_name;  // the final path's last component, as valid UTF-8
  std::optional<std::filesystem::path> final_path;
  std::optional<std::string> final_url;
  std::chrono::nanoseconds elapsed{};
  std::optional<std::chrono::nanoseconds> eta;
  std::uint64_t downloaded = 0;
  // Bytes fetched that were already done (counted once in `downloaded`): a helper and the owner
  // of a slow segment racing for the same bytes, a block reaching past a split.
  std::uint64_t refetched = 0;
  std::uint64_t speed = 0;
  std::uint32_t active_connections = 0;
  std::uint32_t connections = 0;
  bool resumable = false;
  JobStatus status = JobStatus::Starting;
};

}  // namespace nuvex::engine::core
