/*
 * Builds throwaway homes in which tests run a Core, and follows that Core through its events. A
 * home makes its folders and key first, its options then point the Core at them and at fakes, and
 * items are stored before the Core starts. Ends of Cores started through the home are collected
 * and awaited on destruction, while the waiting helpers read a listener up to one fixed deadline.
 */
#include "support/core_fixture.hpp"

#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "nuvex-core/settings/download_dir_source.hpp"

namespace nuvex::core::manager::core::testing {

CoreHome CoreHome::make() {
  auto dir = nuvex::testing::fixtures::TempDir::create("core");
  if (!dir) throw std::runtime_error(dir.error());
  auto key = platform::KeyFileProtection::open(dir->path() / "key");
  if (!key) throw std::runtime_error(key.error());
  // Worked out while `dir` still holds the folder, which the return statement moves away. The data
  // folder is only named here; open_store() creates it.
  std::filesystem::path data = dir->path() / "data";
  std::filesystem::create_directories(dir->path() / "path");
  return CoreHome{std::move(*dir), std::make_shared<platform::KeyFileProtection>(std::move(*key)), data};
}

CoreOptions CoreHome::options() const {
  CoreOptions o;
  o.data_dir = data;
  o.download_dir = settings::fixed_download_dir(dir.path() / "downloads");
  o.protection = protection;
  o.keep_awake = keep_awake;
  o.power = power;
  o.wake_timers = wake_timers;
  auto trash_env = std::make_shared<platform::FakeEnvironment>();
  trash_env->set("XDG_DATA_HOME", (dir.path() / "xdg-data").string());
  trash_env->set("PATH", path_folder().string());
  o.user_environment = std::move(trash_env);
  // The lambda holds its own share of the wall clock, so the clock stays valid even if a Core
  // outlives the home.
  o.local_clock = [wall = wall] { return wall->now(); };
  o.torrent_session = torrent::SessionOptions::loopback();
  // Tool installs reach no host: a closed port of 127.0.0.1.
  o.tool_sources = video::releases::with_release_host({}, "https://127.0.0.1:9", std::nullopt).value();
  return o;
}

store::Store CoreHome::open_store() const {
  std::filesystem::create_directories(data);
  auto store = store::Store::open(data / "nuvex.db", protection);
  if (!store) throw std::runtime_error(store.error().message());
  return std::move(*store);
}

// The inner block closes the store before start_core() opens the same data folder. Failures throw,
// so a caller never gets a null Core.
std::shared_ptr<Core> CoreHome::start_with(const std::vector<store::DownloadItem>& items) const {
  {
    store::Store store = open_store();
    for (const store::DownloadItem& item : items) {
      if (auto put = store.upsert_download(item); !put) throw std::runtime_error(put.error().message());
    }
  }
  auto core = start_core(options());
  if (!core) throw std::runtime_error(core.error());
  ends.watch(**core);
  return *core;
}

CoreEnds::~CoreEnds() {
  if (!ends_) return;  // moved from
  std::lock_guard lock(ends_->first);
  // The bound applies per Core: two that hang hold the destructor for up to 60 s. The result is
  // dropped, so a late end fails no test here.
  for (const CoreEnd& end : ends_->second) (void)end.wait_for(std::chrono::seconds(30));
}

// Can be const because the list sits behind a shared pointer, which lets the const start_with()
// add to it.
void CoreEnds::watch(const Core& core) const {
  std::lock_guard lock(ends_->first);
  ends_->second.push_back(core.end());
}

bool let_core_end(std::shared_ptr<Core>& core) {
  // An empty handle has nothing to wait for and counts as ended.
  if (!core) return true;
  // The end is told once the Core has gone whole, its data folder lock given up last; an expired
  // handle alone comes earlier, while the destructor still runs (or a task still holds it).
  const CoreEnd end = core->end();
  core.reset();
  return end.wait_for(std::chrono::seconds(20));
}

concurrency::ManualClock& lasting_clock() {
  // Never destroyed: a job's thread can still touch its clock while the program exits.
  static auto* mutex = new std::mutex;
  // A deque keeps references to its elements valid when it grows at the end, so clocks handed out
  // earlier stay usable. Every call adds a new one.
  static auto* clocks = new std::deque<concurrency::ManualClock>;
  std::lock_guard lock(*mutex);
  return clocks->emplace_back();
}

store::DownloadItem plain_item(std::string id, const std::filesystem::path& dir) {
  store::DownloadItem item;
  item.url = "https://example.test/" + id;
  item.id = std::move(id);
  item.file_name = item.id + ".bin";
  item.save_dir = dir;
  item.category = "other";
  item.added_at = 1;
  return item;
}

std::vector<CoreEvent> drain(concurrency::BroadcastReceiver<CoreEvent>& listener) {
  std::vector<CoreEvent> out;
  while (auto event = listener.try_recv()) out.push_back(std::move(*event));
  return out;
}

std::vector<std::string> types_of(const std::vector<CoreEvent>& events) {
  std::vector<std::string> out;
  for (const CoreEvent& event : events) out.emplace_back(event_type(event));
  return out;
}

bool wait_for_event(concurrency::BroadcastReceiver<CoreEvent>& listener, std::string_view type,
                    std::vector<CoreEvent>& seen) {
  const concurrency::Clock& clock = concurrency::steady_clock();
  // Set once for the whole wait, so a steady flow of other events can't extend it.
  const auto deadline = clock.now() + std::chrono::seconds(60);
  while (true) {
    auto event = listener.recv_until(clock, deadline);
    if (!event) return false;
    // Compared before the event is moved into `seen`, and acted on after, so the matching event is
    // the last one in the list.
    const bool hit = event_type(*event) == type;
    seen.push_back(std::move(*event));
    if (hit) return true;
  }
}

bool wait_for_count(concurrency::BroadcastReceiver<CoreEvent>& listener, std::string_view type, std::size_t count,
                    std::vector<CoreEvent>& seen) {
  const concurrency::Clock& clock = concurrency::steady_clock();
  const auto deadline = clock.now() + std::chrono::seconds(120);
  // Counts only what this call receives, not matches already in `seen`. A count of 0 returns true
  // without receiving anything.
  std::size_t hits = 0;
  while (hits < count) {
    auto event = listener.recv_until(clock, deadline);
    if (!event) return false;
    hits += event_type(*event) == type;
    seen.push_back(std::move(*event));
  }
  return true;
}

}  // namespace nuvex::core::manager::core::testing
