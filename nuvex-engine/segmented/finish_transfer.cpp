#include "nuvex-engine/segmented/finish_transfer.hpp"

#include <mutex>
#include <string>
#include <system_error>
#include <utility>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-engine/storage/server_timestamp.hpp"
#include "nuvex-engine/storage/checksum.hpp"
#include "nuvex-engine/storage/move.hpp"

namespace nuvex::engine::segmented {

namespace {

constexpr std::string_view finish_transfer_log = "nuvex_engine::transfer";

std::optional<std::vector<SegmentState>> flushed_ranges(SegmentWriter& writer) {
  auto ranges = writer.checkpoint(true);
  if (!ranges) return std::nullopt;  // only the resume state is lost
  return std::move(*ranges);
}

RunResult failure(EngineError e) { return RunResult{std::unexpected(std::move(e)), std::nullopt}; }

using StepObserver = std::function<void(FinishStep, const std::filesystem::path&)>;

std::mutex& observer_mutex() {
  static std::mutex mutex;
  return mutex;
}

StepObserver& observer_slot() {
  static StepObserver observer;
  return observer;
}

// Copied under its lock and called without it: an observer may block for good.
void observe(FinishStep step, const std::filesystem::path& final_path) {
  StepObserver observer;
  {
    std::lock_guard lock(observer_mutex());
    observer = observer_slot();
  }
  if (observer) observer(step, final_path);
}

RunResult finish_complete(const FinishInputs& in) {
  if (auto s = in.job.change_status(core::StatusEvent::FinalChecks); !s) return failure(s.error());
  if (auto closed = in.writer.close(true); !closed) return failure(closed.error());

  auto expected_total = in.job.total_size();
  if (!expected_total) return failure(expected_total.error());
  std::error_code ec;
  const std::uint64_t length = std::filesystem::file_size(in.part_path, ec);
  if (ec) return failure(EngineError::from_io(ec, 0));
  if (*expected_total && **expected_total != length) {
    return failure(EngineError::internal("file has " + std::to_string(length) + " bytes, expected " +
                                         std::to_string(**expected_total)));
  }

  // The caller records the finish before the file moves, under the name the move will give it
  // (a numbered one when the final name is taken), so a process killed from here on finds its
  // record saying so and the file under one of the two names it knows.
  const auto policy = in.request.destination.conflict;
  const std::filesystem::path planned = storage::planned_final_path(in.final_path, policy);
  if (in.finishing) in.finishing(planned, length);

  // The checksum is compared while the file is still under its part name: a file that fails it
  // never replaces an existing file at the final path.
  ChecksumState checksum = ChecksumState::None;
  if (const auto& want = in.request.checksum) {
    auto digest = storage::file_digest(in.part_path, want->algo);
    if (!digest) return failure(EngineError::from_io(digest.error(), 0));
    const std::string expected = storage::normalize_checksum(want->hex);
    if (expected != *digest) return failure(EngineError::checksum_mismatch(expected, *digest, in.part_path));
    checksum = ChecksumState::Verified;
  }
  observe(FinishStep::Checked, in.final_path);

  auto placed = storage::move_into_place(
      in.part_path, planned, policy == records::ConflictPolicy::Rename ? records::ConflictPolicy::Fail : policy);
  if (!placed && policy == records::ConflictPolicy::Rename && placed.error().is(records::EngineErrorKind::FileExists)) {
    placed = storage::move_into_place(in.part_path, in.final_path, policy);
  }
  if (!placed) return failure(placed.error());
  // Another program took the planned name meanwhile: the record follows the file.
  if (*placed != planned && in.finishing) in.finishing(*placed, length);
  if (auto r = in.job.record_final_file(*placed, length); !r) return failure(r.error());
  observe(FinishStep::Moved, *placed);

  if (in.request.use_server_timestamp) {
    auto stamp = in.job.last_modified();
    if (!stamp) return failure(stamp.error());
    if (*stamp) {
      if (auto applied = storage::apply_server_timestamp(*placed, **stamp); !applied) {
        log::warn(finish_transfer_log, "could not apply server timestamp (" + **stamp + "): " + applied.error().message);
      }
    }
  }
  observe(FinishStep::Stamped, *placed);

  const auto elapsed = in.clock.now() - in.started;
  return RunResult{core::FinishedDownload{*placed, length, in.fetched,
                                           std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed), checksum},
                        std::nullopt};
}

RunResult finish_stopped(const FinishInputs& in, core::StopReason reason) {
  switch (reason) {
    case core::StopReason::Pause:
    case core::StopReason::None: {
      auto ranges = flushed_ranges(in.writer);
      auto closed = in.writer.close(false);
      return RunResult{std::unexpected(closed ? EngineError::paused() : closed.error()), std::move(ranges)};
    }
    case core::StopReason::Abort: {
      auto ranges = flushed_ranges(in.writer);
      (void)in.writer.close(false);  // the part file stays for a later resume
      return RunResult{std::unexpected(EngineError::cancelled()), std::move(ranges)};
    }
    case core::StopReason::Cancel:
      break;
  }
  in.writer.abort();  // pending data dropped unwritten
  std::error_code ignored;
  std::filesystem::remove(in.part_path, ignored);
  return failure(EngineError::cancelled());
}

RunResult finish_failed(const FinishInputs& in, const EngineError& error) {
  if (error.is(records::EngineErrorKind::LinkExpired)) in.job.emit_link_expired();
  auto ranges = flushed_ranges(in.writer);
  (void)in.writer.close(false);
  return RunResult{std::unexpected(error), std::move(ranges)};
}

}  // namespace

void set_finish_step_observer(StepObserver observer) {
  std::lock_guard lock(observer_mutex());
  observer_slot() = std::move(observer);
}

RunResult finish_transfer(const FinishInputs& in) {
  struct Finish {
    const FinishInputs& in;
    RunResult operator()(const transfer_end::Completed&) const { return finish_complete(in); }
    RunResult operator()(const transfer_end::Stopped& s) const { return finish_stopped(in, s.reason); }
    RunResult operator()(const transfer_end::Failed& f) const { return finish_failed(in, f.error); }
  };
  return std::visit(Finish{in}, static_cast<const TransferEnd::variant&>(in.end));
}

}  // namespace nuvex::engine::segmented
