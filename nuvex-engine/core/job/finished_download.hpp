#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-engine/records/engine_error.hpp"

namespace nuvex::engine::core {

enum class ChecksumState : std::uint8_t { None, Verified };

// The success record of a finished transfer. The job only stores, copies and forwards it.
struct FinishedDownload {
  std::filesystem::path final_path;  // where the file is now
  std::uint64_t length = 0;          // the file's length in bytes
  std::uint64_t fetched = 0;         // bytes fetched in this run
  std::chrono::nanoseconds elapsed{};
  ChecksumState checksum = ChecksumState::None;
  // A stream saved without remuxing: its further tracks beside the file, and why.
  std::vector<std::filesystem::path> extra_files{};
  std::optional<std::string> note{};
  bool operator==(const FinishedDownload&) const = default;
};

// How a job ended: its transfer's result or the error that ended it.
using JobOutcome = std::expected<FinishedDownload, records::EngineError>;

}  // namespace nuvex::engine::core
