#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-engine/core/limits/host_limits.hpp"
#include "nuvex-engine/segmented/run_context.hpp"
#include "nuvex-engine/segmented/transfer_job.hpp"
#include "nuvex-engine/segmented/worker/worker.hpp"
#include "nuvex-engine/tests/segmented/support/fake_range_source.hpp"
#include "testing/fixtures/temp_dir.hpp"

// A whole transfer around fake sources for tests of the workers and the supervisor: a real part
// file with its writer (on real time), a segment table, host limits and the transfer itself on a
// manual clock, and a job that records what it is told.
namespace nuvex::engine::segmented::testing {

class RecordingJob final : public TransferJob {
 public:
  explicit RecordingJob(core::JobStopSource stop) : stop_(std::move(stop)) {}

  void emit(core::JobEvent event) override;
  bool is_resumable() const override { return resumable.load(); }
  void update_progress(const TransferProgress& progress) override;
  core::StopReason stop_reason() const override { return core::reason_or_none(stop_.reason()); }

  Result<std::optional<std::uint64_t>> total_size() const override { return total; }
  Result<void> change_status(core::StatusEvent) override { return {}; }
  Result<void> record_final_file(const std::filesystem::path&, std::uint64_t) override { return {}; }
  Result<std::optional<std::string>> last_modified() const override { return std::optional<std::string>{}; }
  void emit_link_expired() override {}

  std::vector<core::JobEvent> events() const;
  // The events of one kind, in order.
  template <typename T>
  std::vector<T> events_of() const {
    std::vector<T> out;
    for (const auto& e : events()) {
      if (const auto* t = std::get_if<T>(&e)) out.push_back(*t);
    }
    return out;
  }
  std::optional<TransferProgress> last_progress() const;

  std::atomic<bool> resumable{true};
  std::optional<std::uint64_t> total;

 private:
  core::JobStopSource stop_;
  mutable std::mutex mutex_;
  std::vector<core::JobEvent> events_;
  std::optional<TransferProgress> progress_;
};

struct TransferFixture {
  struct Options {
    std::uint64_t total = 1 << 20;
    std::size_t block_size = 64 * 1024;
    std::uint64_t min_split = 4096;
    bool allow_split = true;
    std::vector<SegmentState> ranges;  // a resumed table when not empty
    std::optional<std::uint64_t> host_limit;  // learned before the start

    Options& size(std::uint64_t v) { total = v; return *this; }
    Options& blocks(std::size_t v) { block_size = v; return *this; }
    Options& split(std::uint64_t min, bool allow = true) { min_split = min; allow_split = allow; return *this; }
    Options& resumed(std::vector<SegmentState> v) { ranges = std::move(v); return *this; }
    Options& limit(std::uint64_t v) { host_limit = v; return *this; }
  };

  TransferFixture() : TransferFixture(Options{}) {}
  explicit TransferFixture(Options options);
  ~TransferFixture();

  // Runs `segment_worker` on a thread of its own, counting it among the live workers first
  // unless `counted` says the test did that already.
  std::future<WorkerOutcome> start_worker(WorkerId id, bool may_help = false,
                                          std::optional<FirstAssignment> first = std::nullopt, bool counted = false);
  // Waits for the worker's outcome while moving the clock on by `step` whenever `blocked`
  // threads wait on it.
  WorkerOutcome drive(std::future<WorkerOutcome>& worker, concurrency::Clock::duration step,
                      std::size_t blocked = 1);

  // The file's bytes in [offset, offset + length) match the fake source's pattern.
  bool file_matches(std::uint64_t offset, std::uint64_t length) const;

  nuvex::testing::fixtures::TempDir dir;
  std::filesystem::path part_path;
  concurrency::ManualClock clock;
  core::JobStopSource job_stop = core::make_job_stop_source();
  std::shared_ptr<RecordingJob> job;
  std::shared_ptr<FakeSourceHub> hub;
  std::shared_ptr<SegmentTable> table;
  std::shared_ptr<SegmentWriter> writer;
  std::shared_ptr<core::HostLimits> hosts;
  std::unique_ptr<RunContext> transfer;
};

}  // namespace nuvex::engine::segmented::testing
