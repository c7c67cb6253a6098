#pragma once

#include <memory>

#include "nuvex-engine/core/job/job_handle.hpp"
#include "nuvex-engine/segmented/transfer_job.hpp"

namespace nuvex::engine::transfer {

// The segmented transfer's view of a job handle: its events go onto the job's event channel,
// progress and the final file into the job's meta data.
class HandleTransferJob final : public segmented::TransferJob {
 public:
  explicit HandleTransferJob(std::shared_ptr<core::JobHandle> job) : job_(std::move(job)) {}

  void emit(core::JobEvent event) override { job_->emit(std::move(event)); }
  bool is_resumable() const override;
  void update_progress(const segmented::TransferProgress& progress) override;
  core::StopReason stop_reason() const override { return job_->stop_reason(); }

  segmented::Result<std::optional<std::uint64_t>> total_size() const override;
  segmented::Result<void> change_status(core::StatusEvent event) override;
  segmented::Result<void> record_final_file(const std::filesystem::path& final_path, std::uint64_t length) override;
  segmented::Result<std::optional<std::string>> last_modified() const override;
  void emit_link_expired() override;

 private:
  std::shared_ptr<core::JobHandle> job_;
};

}  // namespace nuvex::engine::transfer
