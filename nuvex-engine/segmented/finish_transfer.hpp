#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-engine/core/job/finished_download.hpp"
#include "nuvex-engine/core/job/job_status.hpp"
#include "nuvex-engine/core/job/stop_reason.hpp"
#include "nuvex-engine/records/download_request.hpp"
#include "nuvex-engine/records/engine_error.hpp"
#include "nuvex-engine/segmented/segment_state.hpp"
#include "nuvex-engine/segmented/writer/segment_writer.hpp"

namespace nuvex::engine::segmented {

// How the supervisor says a transfer ended.
namespace transfer_end {
struct Completed {
  bool operator==(const Completed&) const = default;
};
// Stopped by the job: Abort, Cancel or Pause.
struct Stopped {
  core::StopReason reason = core::StopReason::Pause;
  bool operator==(const Stopped&) const = default;
};
struct Failed {
  EngineError error;
  bool operator==(const Failed&) const = default;
};
}  // namespace transfer_end

struct TransferEnd : std::variant<transfer_end::Completed, transfer_end::Stopped, transfer_end::Failed> {
  using variant::variant;

  static TransferEnd failed(EngineError e) { return transfer_end::Failed{std::move(e)}; }
  static TransferEnd completed() { return transfer_end::Completed{}; }
  // A stop without a recorded reason counts as a pause.
  static TransferEnd stopped(core::StopReason reason) {
    return transfer_end::Stopped{reason == core::StopReason::None ? core::StopReason::Pause : reason};
  }
  bool is_completed() const { return std::holds_alternative<transfer_end::Completed>(*this); }
};

// What the finish step needs of the job (the job handle provides it). Operations on the job's
// meta data take the "job meta lock" and fail with its name when it is broken.
class FinishingJob {
 public:
  virtual ~FinishingJob() = default;
  // The total size recorded for the download; the expected length of a completed file.
  virtual Result<std::optional<std::uint64_t>> total_size() const = 0;
  // Moves the job's status through the state table (a completed transfer begins its final
  // checks with `StatusEvent::FinalChecks`).
  virtual Result<void> change_status(core::StatusEvent event) = 0;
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

// Told the final path and length of a complete part file before it is checked and moved.
using FinishingHook = std::function<void(const std::filesystem::path& final_path, std::uint64_t length)>;

// The steps of finishing a complete file, in order, as a crash test sees them.
enum class FinishStep { Checked, Moved, Stamped };
// A process-wide observer of those steps, called on the job's thread after each one (a test
// program holds the finish there to kill the process); none by default.
void set_finish_step_observer(std::function<void(FinishStep step, const std::filesystem::path& final_path)> observer);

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
  FinishingHook finishing = {};
};

// The last step of every segmented download: ends the writer and turns the verdict into the
// result. A completed file is closed (sparseness cleared), checked for its size and checksum
// while still under its part name, moved into place, recorded and stamped; a paused, aborted or
// failed one is flushed and reports its confirmed ranges; a cancelled one is dropped with its
// part file. Blocks the calling thread for the file work; never fails otherwise.
RunResult finish_transfer(const FinishInputs& in);

}  // namespace nuvex::engine::segmented
