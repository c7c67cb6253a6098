/*
 * Connects the segmented transfer to the job it runs for. Progress, status and file facts go into
 * the job, and size and modification time come back out of its metadata under the lock. Where a
 * method returns a result, the job's error is passed on; the others log it or fall back to a plain
 * answer.
 */
#include "nuvex-engine/transfer/handle_transfer_job.hpp"

#include <algorithm>

#include "nuvex-base/log/logger.hpp"

namespace nuvex::engine::transfer {

namespace {

constexpr std::string_view handle_transfer_job_log = "nuvex_engine::transfer";

}  // namespace

// An error counts as not resumable, the cautious answer.
bool HandleTransferJob::is_resumable() const { return job_->is_resumable().value_or(false); }

void HandleTransferJob::update_progress(const segmented::TransferProgress& progress) {
  // The job takes 32-bit counts. A plain cast would turn 4,294,967,296 into 0; this keeps it at
  // the maximum, 4,294,967,295.
  auto clamp = [](std::uint64_t v) { return static_cast<std::uint32_t>(std::min<std::uint64_t>(v, UINT32_MAX)); };
  if (auto done = job_->update_progress(progress.downloaded, progress.total, clamp(progress.active),
                                        clamp(progress.wanted));
      !done) {
    log::warn(handle_transfer_job_log, "progress not recorded", {{"error", records::debug_text(done.error())}});
  }
}

segmented::Result<std::optional<std::uint64_t>> HandleTransferJob::total_size() const {
  auto meta = job_->lock_meta();
  if (!meta) return std::unexpected(meta.error());
  return (*meta)->total;
}

segmented::Result<void> HandleTransferJob::change_status(core::StatusEvent event) {
  auto changed = job_->change_status(event);
  if (!changed) return std::unexpected(changed.error());
  return {};
}

segmented::Result<void> HandleTransferJob::record_final_file(const std::filesystem::path& final_path,
                                                             std::uint64_t length) {
  // Path and length change under one lock, so a reader never sees one without the other.
  auto meta = job_->lock_meta();
  if (!meta) return std::unexpected(meta.error());
  (*meta)->final_path = final_path;
  (*meta)->total = length;
  return {};
}

segmented::Result<std::optional<std::string>> HandleTransferJob::last_modified() const {
  auto meta = job_->lock_meta();
  if (!meta) return std::unexpected(meta.error());
  return (*meta)->last_modified;
}

void HandleTransferJob::emit_link_expired() { job_->emit(core::job_event::LinkExpired{}); }

}  // namespace nuvex::engine::transfer
