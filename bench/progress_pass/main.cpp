// bench-manager-progress [items] [running] [passes] [checkpointed]: over a Core holding `items`
// downloads (10,000 by default), first the time of one checkpoint pass (`Core::checkpoint_jobs`:
// every running job's confirmed state into its row, one transaction in the real database) with
// `checkpointed` live engine jobs (20; 200 passes), then with `running` live engine jobs (50) the
// time one progress pass holds the state lock (`Core::publish_progress`, which holds it from start
// to end; `passes` passes, 2000 by default, every second one sampling speeds), and the time of
// `Core::bootstrap`. Prints the median, the 99th percentile and the largest of each. The Core's own
// clock tasks run on a clock that never moves, so only the passes measured here run. A real job's
// writer flushes its part file before it answers a checkpoint; the sources here answer at once, so
// the checkpoint figure is the manager's own share.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/platform/data_protection.hpp"
#include "nuvex-core/manager/core/bootstrap.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"
#include "nuvex-core/settings/download_dir_source.hpp"
#include "nuvex-core/store/store.hpp"
#include "nuvex-engine/core/job/job_handle.hpp"

namespace {

using namespace nuvex;

// A transfer's live state as a running job reports it: eight segments, half of them moving.
class BenchSource final : public engine::core::SegmentedSource {
 public:
  engine::core::Result<engine::core::SourceProgress> progress() const override {
    std::lock_guard lock(mutex_);
    engine::core::SourceProgress out;
    for (std::uint64_t s = 0; s < 8; ++s) {
      out.segments.push_back({s * 1048576, s * 1048576 + 4096 * s, (s + 1) * 1048576, s % 2 == 0 ? 65536U : 0U,
                              s % 2 == 0 ? engine::core::SegmentViewState::Downloading
                                         : engine::core::SegmentViewState::Waiting});
      out.downloaded += 4096 * s;
    }
    return out;
  }
  engine::core::Result<std::vector<engine::records::SegmentState>> written_segments() const override {
    return flushed_segments();
  }
  engine::core::Result<std::vector<engine::records::SegmentState>> flushed_segments() const override {
    std::lock_guard lock(mutex_);
    std::vector<engine::records::SegmentState> segments;
    for (std::uint64_t s = 0; s < 8; ++s) segments.push_back({s * 1048576, s * 1048576 + 4096 * s, (s + 1) * 1048576});
    return segments;
  }

 private:
  mutable std::mutex mutex_;
};

bool seed(const std::filesystem::path& data, const std::shared_ptr<const platform::DataProtection>& protection, int items) {
  std::filesystem::create_directories(data);
  auto store = core::store::Store::open(data / "nuvex.db", protection);
  if (!store) return false;
  std::vector<core::store::DownloadItem> rows;
  for (int i = 0; i < items; ++i) {
    core::store::DownloadItem item;
    item.id = "item-" + std::to_string(i);
    item.url = "https://files.example.test/releases/v" + std::to_string(i) + "/archive-" + std::to_string(i) + ".tar.gz";
    item.file_name = "archive-" + std::to_string(i) + ".tar.gz";
    item.save_dir = "/home/user/Downloads/Compressed";
    item.category = "compressed";
    item.size = 1048576ULL * static_cast<unsigned>(i % 900 + 1);
    item.downloaded = item.size.value_or(0) / 2;
    item.added_at = 1700000000000LL + i;
    item.status = core::store::DownloadStatus::paused;
    rows.push_back(std::move(item));
  }
  return store->upsert_downloads(rows).has_value();
}

struct Figures {
  double median;
  double p99;
  double largest;
};

Figures figures_of(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  const std::size_t p99 = std::min(times.size() - 1, times.size() * 99 / 100);
  return {times[times.size() / 2], times[p99], times.back()};
}

template <typename F>
double time_ms(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int items = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int running = argc > 2 ? std::atoi(argv[2]) : 50;
  const int passes = argc > 3 ? std::atoi(argv[3]) : 2000;
  const int checkpointed = argc > 4 ? std::atoi(argv[4]) : 20;
  if (items <= 0 || running < 0 || running > items || passes <= 0 || checkpointed < 0 || checkpointed > running) {
    std::fprintf(stderr, "usage: bench-manager-progress [items] [running <= items] [passes] [checkpointed <= running]\n");
    return 2;
  }
  char pattern[] = "/tmp/vandu-bench-manager-XXXXXX";
  if (!::mkdtemp(pattern)) return 1;
  const std::filesystem::path dir = pattern;
  auto key = platform::KeyFileProtection::open(dir / "key");
  if (!key) return 1;
  auto protection = std::make_shared<platform::KeyFileProtection>(std::move(*key));
  if (!seed(dir / "data", protection, items)) {
    std::fprintf(stderr, "cannot seed the store\n");
    return 1;
  }
  concurrency::ManualClock still;
  core::manager::core::CoreOptions options;
  options.data_dir = dir / "data";
  options.download_dir = core::settings::fixed_download_dir(dir / "downloads");
  options.protection = protection;
  options.steady_clock = &still;
  auto started = core::manager::core::start_core(std::move(options));
  if (!started) {
    std::fprintf(stderr, "%s\n", started.error().c_str());
    return 1;
  }
  std::shared_ptr<core::manager::core::Core> core = *started;

  std::vector<engine::core::JobHandle::Created> jobs;
  jobs.reserve(static_cast<std::size_t>(running));
  const auto install = [&](int i) {
    const std::string id = "item-" + std::to_string(i * (items / std::max(running, 1)));
    jobs.push_back(engine::core::JobHandle::create("https://files.example.test/f", engine::core::JobKind::Http, 0));
    auto& job = jobs.back().job;
    (void)job->set_source(engine::core::JobSource(std::shared_ptr<engine::core::SegmentedSource>(std::make_shared<BenchSource>())));
    (void)job->change_status(engine::core::StatusEvent::DataFlowing);
    if (auto meta = job->lock_meta()) {
      (*meta)->total = 8 * 1048576;
      (*meta)->speed = 262144;
      (*meta)->active_connections = 4;
      (*meta)->part_path = dir / "downloads" / (id + ".tar.gz.vandupart");
      (*meta)->final_path = dir / "downloads" / (id + ".tar.gz");
    }
    auto generation = core->reserve_job(id);
    if (!generation) return false;
    auto entry = std::make_shared<core::manager::jobs::EngineJobEntry>(job);
    core->install_job(id, *generation, core::manager::jobs::RunningJob{core::manager::jobs::running_job::Engine{entry}});
    return true;
  };

  int installed = 0;
  for (; installed < checkpointed; ++installed) {
    if (!install(installed)) return 1;
  }
  std::vector<double> checkpoint_times;
  for (int p = 0; p < 200; ++p) checkpoint_times.push_back(time_ms([&] { core->checkpoint_jobs(); }));
  const Figures checkpoint = figures_of(checkpoint_times);
  std::printf("checkpoint pass, %d items, %d running, 200 passes: median %.3f ms, p99 %.3f ms, largest %.3f ms\n",
              items, checkpointed, checkpoint.median, checkpoint.p99, checkpoint.largest);

  for (; installed < running; ++installed) {
    if (!install(installed)) return 1;
  }

  std::vector<double> pass_times;
  for (int p = 0; p < passes; ++p) pass_times.push_back(time_ms([&] { core->publish_progress(p % 2 == 1); }));
  const Figures pass = figures_of(pass_times);
  std::printf("progress pass, %d items, %d running, %d passes: median %.3f ms, p99 %.3f ms, largest %.3f ms\n", items,
              running, passes, pass.median, pass.p99, pass.largest);

  std::vector<double> boot_times;
  std::size_t listed = 0;
  for (int r = 0; r < 30; ++r) boot_times.push_back(time_ms([&] { listed = core->bootstrap().items.size(); }));
  const Figures boot = figures_of(boot_times);
  std::printf("bootstrap of %zu items, 30 rounds: median %.2f ms, p99 %.2f ms, largest %.2f ms\n", listed, boot.median,
              boot.p99, boot.largest);

  core.reset();
  started->reset();
  std::filesystem::remove_all(dir);
  return 0;
}
