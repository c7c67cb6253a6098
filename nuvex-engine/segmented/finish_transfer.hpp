#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-engine/core/job/stop_reason.hpp"
#include "nuvex-engine/core/job/finished_download.hpp"
#include "nuvex-engine/records/download_request.hpp"
#include "nuvex-engine/records/engine_error.hpp"
#include "nuvex-engine/segmented/segment_state.hpp"
#include "nuvex-engine/segmented/writer/segment_writer.hpp"

namespace nuvex::engine::segmented {

// How the supervisor says a transfer ended: failed with an error, or an end code (255 when every
// segment is complete, else the job's stop reason: 0 abort, 1 cancel, 2 pause).
struct TransferEnd {
  static constexpr std::uint8_t complete_code = 255;

  std::optional<EngineError> error;
  std::uint8_t code = complete_code;

  static TransferEnd failed(EngineError e) { return TransferEnd{std::move(e), complete_code}; }
  static TransferEnd completed() { return TransferEnd{std::nullopt, complete_code}; }
  // A stop without a recorded reason counts as a pause.
  static TransferEnd stopped(core::StopReason reason) {
    const auto r = reason == core::StopReason::None ? core::StopReason::Pause : reason;
    return TransferEnd{std::nullopt, static_cast<std::uint8_t>(r)};
  }
};

// What the finish step needs of the job (the job handle provides it). Operations on the job's
// meta data take the "job meta lock" and fail with its name when it is broken.
class FinishingJob {
 public:
  virtual ~FinishingJob() = default;
  // The total size recorded for the download; the expected length of a completed file.
  virtual Result<std::optional<std::uint64_t>> total_size() const = 0;
  // The job's status byte (2: a completed transfer begins its final checks).
  virtual Result<void> set_status(std::uint8_t status) = 0;
  // The finished file's path and length become the job's final path and total.
  virtual Result<void> record_final_file(const std::filesystem::path& final_path, std::uint64_t length) = 0;
  // The server's Last-Modified text, when the download has one.
  virtual Result<std::optional<std::string>> last_modified() const = 0;
  // Sends the link-expired event on the job's event channel.
  virtual void emit_link_expired() = 0;
};

// The success record of a finished transfer.
using ChecksumState = core::ChecksumState;

struct RunResult {
  std::expected<core::FinishedDownload, EngineError> outcome;
  // The writer's flushed, confirmed ranges of a paused, aborted or failed transfer; the job
  // builds its resume state from them. None when the writer could not report them.
  std::optional<std::vector<SegmentState>> resume_ranges;
};

struct FinishInputs {
  TransferEnd end;
  FinishingJob& job;
  SegmentWriter& writer;
  std::filesystem::path part_path;
  std::filesystem::path final_path;
  const records::DownloadRequest& request;
  std::uint64_t fetched = 0;
  concurrency::Clock::time_point started;
  const concurrency::Clock& clock = concurrency::steady_clock();
};

// The last step of every segmented download: ends the writer and turns the verdict into the
// result. A completed file is closed (sparseness cleared), checked for its size and checksum
// while still under its part name, moved into place, recorded and stamped; a paused, aborted or
// failed one is flushed and reports its confirmed ranges; a cancelled one is dropped with its
// part file. Blocks the calling thread for the file work; never fails otherwise.
RunResult finish_transfer(const FinishInputs& in);

}  // namespace nuvex::engine::segmented
