// bench-manager-pump [items] [queues] [rounds]: one run of `Core::pump_queues` (its pump lock
// included) over a Core holding `items` queued downloads (10,000 by default) spread over `queues`
// running queues (20), each queue's two places held by jobs that run until they are paused. The
// pump finds every queue full and starts nothing: the cost of the choice itself. Prints one line
// per round and the median.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/json/parse.hpp"
#include "nuvex-base/platform/data_protection.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"
#include "nuvex-core/settings/download_dir_source.hpp"
#include "nuvex-core/store/store.hpp"

namespace {

using namespace nuvex;
namespace ec = nuvex::engine::core;

// A stream job that holds its place until it is paused.
class HeldUntilPaused final : public ec::StreamJob {
 public:
  ec::StreamResult run(ec::StreamRun run) override {
    std::mutex mutex;
    std::condition_variable_any cv;
    std::unique_lock lock(mutex);
    cv.wait(lock, run.job->stop_token(), [] { return false; });
    return ec::StreamResult{std::unexpected(engine::records::EngineError(engine::records::engine_error::Paused{})),
                            std::nullopt};
  }
};

bool seed(const std::filesystem::path& data, const std::shared_ptr<const platform::DataProtection>& protection,
          int items, int queues) {
  std::filesystem::create_directories(data);
  auto store = core::store::Store::open(data / "nuvex.db", protection);
  if (!store) return false;
  std::vector<core::store::DownloadItem> rows;
  for (int i = 0; i < items; ++i) {
    core::store::DownloadItem item;
    item.id = "item-" + std::to_string(i);
    item.kind = engine::records::DownloadKind::dash;
    item.url = "https://media.example.test/show/" + std::to_string(i) + "/manifest.mpd";
    item.request = json::parse(R"({"url":")" + item.url + R"(","destination":{"dir":"/tmp"}})").value();
    item.file_name = "show-" + std::to_string(i) + ".mp4";
    item.save_dir = "/home/user/Downloads/Video";
    item.category = "video";
    item.queue_id = "queue-" + std::to_string(i % queues);
    item.position = i / queues + 1;
    item.added_at = 1700000000000LL + i;
    item.status = core::store::DownloadStatus::paused;
    rows.push_back(std::move(item));
  }
  return store->upsert_downloads(rows).has_value();
}

}  // namespace

int main(int argc, char** argv) {
  const int items = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int queues = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 15;
  char pattern[] = "/tmp/vandu-bench-pump-XXXXXX";
  if (!::mkdtemp(pattern)) return 1;
  const std::filesystem::path dir = pattern;
  auto key = platform::KeyFileProtection::open(dir / "key");
  if (!key) return 1;
  auto protection = std::make_shared<platform::KeyFileProtection>(std::move(*key));
  if (!seed(dir / "data", protection, items, queues)) {
    std::fprintf(stderr, "cannot seed the store\n");
    return 1;
  }
  // The scheduler's clock never moves, so only the timed runs pump.
  static concurrency::ManualClock clock;
  core::manager::core::CoreOptions options;
  options.data_dir = dir / "data";
  options.download_dir = core::settings::fixed_download_dir(dir / "downloads");
  options.protection = protection;
  options.steady_clock = &clock;
  options.sources.emplace();
  (void)options.sources->install(ec::SourceKindId::Stream,
                                 ec::StreamFactory([] { return std::make_unique<HeldUntilPaused>(); }));
  auto core = core::manager::core::start_core(std::move(options));
  if (!core) {
    std::fprintf(stderr, "%s\n", core.error().c_str());
    return 1;
  }
  for (int q = 0; q < queues; ++q) {
    core::store::Queue queue;
    queue.id = "queue-" + std::to_string(q);
    queue.name = "Queue " + std::to_string(q);
    queue.max_concurrent = 2;
    (*core)->upsert_queue(queue);
    (*core)->start_queue(queue.id);  // queues every item and fills the two places
  }
  std::vector<double> times;
  for (int r = 0; r < rounds; ++r) {
    auto start = std::chrono::steady_clock::now();
    (*core)->pump_queues();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    times.push_back(ms);
    std::printf("round %d: %.3f ms\n", r + 1, ms);
  }
  std::sort(times.begin(), times.end());
  std::printf("pump over %d queued items in %d queues: median %.3f ms\n", items, queues, times[times.size() / 2]);
  // The held jobs end on their pause; the Core goes once none runs (10 s at most).
  (*core)->pause_all();
  for (int wait = 0; wait < 1000; ++wait) {
    bool running = false;
    for (int i = 0; i < items && !running; ++i) running = (*core)->running_job("item-" + std::to_string(i)).has_value();
    if (!running) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  core->reset();
  std::filesystem::remove_all(dir);
  return 0;
}
