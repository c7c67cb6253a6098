/*
 * Assembles a complete transfer in a temporary folder and runs segment workers against it. The
 * constructor opens a part file, spawns the writer on it and fills a RunContext that shares the
 * job, table, writer and host limits with the fixture. Workers run on threads of their own;
 * `drive` moves the manual clock until one ends, and `file_matches` compares the part file with
 * the pattern. RecordingJob keeps events and progress under one mutex, so a test can read them
 * while a worker reports.
 */
#include "nuvex-engine/tests/segmented/support/transfer_fixture.hpp"

#include <stdexcept>
#include <thread>

#include "nuvex-engine/storage/part_file.hpp"
#include "nuvex-engine/tests/segmented/support/writer_fixture.hpp"

namespace nuvex::engine::segmented::testing {

void RecordingJob::emit(core::JobEvent event) {
  std::lock_guard guard(mutex_);
  events_.push_back(std::move(event));
}

void RecordingJob::update_progress(const TransferProgress& progress) {
  std::lock_guard guard(mutex_);
  progress_ = progress;
}

std::vector<core::JobEvent> RecordingJob::events() const {
  std::lock_guard guard(mutex_);
  return events_;
}

std::optional<TransferProgress> RecordingJob::last_progress() const {
  std::lock_guard guard(mutex_);
  return progress_;
}

namespace {

nuvex::testing::fixtures::TempDir make_dir() {
  auto d = nuvex::testing::fixtures::TempDir::create("segmented-transfer");
  if (!d) throw std::runtime_error(d.error());
  return std::move(*d);
}

}  // namespace

TransferFixture::TransferFixture(Options options)
    : dir(make_dir()),
      part_path(dir / "file.bin.vandupart"),
      job(std::make_shared<RecordingJob>(job_stop)),
      hub(FakeSourceHub::create(clock, options.total, options.block_size)),
      table(options.ranges.empty()
                ? std::make_shared<SegmentTable>(options.total, options.min_split, options.allow_split)
                : std::make_shared<SegmentTable>(std::move(options.ranges), options.total, options.min_split)),
      hosts(core::HostLimits::create(std::nullopt, std::chrono::hours(24), clock)) {
  job->total = options.total;
  auto file = storage::open_part_file(part_path, true, options.total, true);
  if (!file) throw std::runtime_error("cannot create the part file: " + file.error().message());
  const std::uint64_t budget = 64ull << 20;
  // The semaphore and the writer's settings get the same 64 MiB. The null stands where
  // WriterFixture passes its manual clock, so advancing this fixture's clock does not drive the
  // writer.
  auto spawned = SegmentWriter::spawn(std::move(*file), table, concurrency::ByteSemaphore::create(budget),
                                      {budget, 1 << 20, nullptr});
  if (!spawned) throw std::runtime_error("cannot start the writer: " + spawned.error().message());
  writer = std::move(*spawned);
  if (options.host_limit) hosts->record_server_limit("127.0.0.1", *options.host_limit);

  transfer = std::make_unique<RunContext>();
  transfer->host_key = "127.0.0.1";
  transfer->stall_timeout = std::chrono::seconds(30);
  transfer->job = job;
  transfer->table = table;
  transfer->writer = writer;
  transfer->stop = job_stop.child();
  transfer->host_limits = hosts;
  transfer->initial_request_size = 4 << 20;
  transfer->max_request_size = 16 << 20;
  transfer->max_retries = 10;
  transfer->may_help = true;
  transfer->clock = &clock;
}

TransferFixture::~TransferFixture() {
  transfer->stop.request_stop(core::StopReason::Abort);
  if (writer) writer->abort();
}

std::future<WorkerOutcome> TransferFixture::start_worker(WorkerId id, bool may_help, std::optional<FirstAssignment> first,
                                                         bool counted) {
  // A worker lowers `live` once when it ends, so it has to be counted before its thread starts. A
  // test that passes `counted` must have raised `live` itself.
  if (!counted) transfer->live.fetch_add(1);
  WorkerInputs inputs{std::nullopt, std::move(first), *transfer, hub->make_source(), id, may_help};
  return std::async(std::launch::async, [inputs = std::move(inputs)]() mutable { return segment_worker(std::move(inputs)); });
}

WorkerOutcome TransferFixture::drive(std::future<WorkerOutcome>& worker, concurrency::Clock::duration step,
                                     std::size_t blocked) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (worker.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
    if (std::chrono::steady_clock::now() > until) throw std::runtime_error("the worker did not end");
    // The clock moves only once `blocked` threads wait on it, so no step is spent before the
    // worker has begun its wait. The 20 ms limit lets the loop look at the future again when the
    // worker ends without waiting.
    if (clock.wait_blocked(blocked, std::chrono::milliseconds(20))) clock.advance(step);
  }
  return worker.get();
}

bool TransferFixture::file_matches(std::uint64_t offset, std::uint64_t length) const {
  // A failed checkpoint counts as a mismatch. So does a file that is too short, because
  // `read_file_at` then returns fewer bytes than the pattern has.
  if (auto saved = writer->checkpoint(false); !saved) return false;
  return read_file_at(part_path, offset, static_cast<std::size_t>(length)) ==
         pattern_bytes(offset, static_cast<std::size_t>(length));
}

}  // namespace nuvex::engine::segmented::testing
