#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/platform/data_protection.hpp"
#include "nuvex-base/platform/keep_awake.hpp"
#include "nuvex-base/platform/power.hpp"
#include "nuvex-base/platform/wake_timers.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_end.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "nuvex-core/store/store.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::core::manager::core::testing {

// The local clock of a Core, set by the test: it stands where it was set.
class WallClock {
 public:
  std::chrono::system_clock::time_point now() const {
    std::lock_guard lock(mutex_);
    return now_;
  }
  void set(std::chrono::system_clock::time_point t) {
    std::lock_guard lock(mutex_);
    now_ = t;
  }

 private:
  mutable std::mutex mutex_;  // "wall clock lock"
  // 2026-06-01 10:00 UTC: a Core that does not set it sees one fixed moment.
  std::chrono::system_clock::time_point now_ = std::chrono::sys_days(std::chrono::year{2026} / 6 / 1) + std::chrono::hours(10);
};
// The Core's tasks on its clock (progress, checkpoint, scheduler): once this many wait on a manual
// clock, each has made its first pass.
inline constexpr std::size_t kClockTasks = 3;

// The ends of the Cores a home started: awaited (at most 30 s each) when the home goes, before
// its folder is removed, since a start task can hold a Core a moment after the test let go.
class CoreEnds {
 public:
  CoreEnds() = default;
  CoreEnds(CoreEnds&&) = default;
  CoreEnds& operator=(CoreEnds&&) = default;
  ~CoreEnds();
  void watch(const Core& core) const;

 private:
  std::shared_ptr<std::pair<std::mutex, std::vector<CoreEnd>>> ends_ =
      std::make_shared<std::pair<std::mutex, std::vector<CoreEnd>>>();
};

// A temporary home for one Core: its data folder "data", a key for the store's secrets, and
// options that never reach the network or the machine's folders.
struct CoreHome {
  nuvex::testing::fixtures::TempDir dir;
  std::shared_ptr<const platform::DataProtection> protection;
  std::filesystem::path data;
  // Every Core of the home keeps awake through this fake, never the system.
  std::shared_ptr<platform::RecordingKeepAwake> keep_awake = std::make_shared<platform::RecordingKeepAwake>();
  // Nor does it ever suspend, shut down or lock the computer, or set a wake alarm.
  std::shared_ptr<platform::RecordingPower> power = std::make_shared<platform::RecordingPower>();
  std::shared_ptr<platform::RecordingWakeTimers> wake_timers = std::make_shared<platform::RecordingWakeTimers>();
  std::shared_ptr<WallClock> wall = std::make_shared<WallClock>();
  // Last, so it goes first: the home's Cores have ended before anything else of it goes.
  CoreEnds ends{};

  static CoreHome make();
  // The desktop's trash of its Cores is the home's own: "xdg-data/Trash" in `dir`; their video
  // tools are found on a PATH of the single folder `path_folder()`, empty unless a test puts
  // tools there, so no Core runs the machine's own.
  CoreOptions options() const;
  std::filesystem::path path_folder() const { return dir.path() / "path"; }
  std::filesystem::path desktop_trash() const { return dir.path() / "xdg-data/Trash"; }
  // The store of the data folder, opened before (or without) a Core.
  store::Store open_store() const;
  // Stores the items, then starts a Core on the folder; the home awaits its end when it goes.
  std::shared_ptr<Core> start_with(const std::vector<store::DownloadItem>& items) const;
};

// Lets go of the handle and waits (at most 20 s) until the Core has ended and given up its data
// folder (its lock is free), so the next Core or a test may open the folder's store: a start task
// can hold the last reference a moment longer. False when that did not happen in time.
bool let_core_end(std::shared_ptr<Core>& core);

// A manual clock for a Core's steady clock. The Core may end a moment after the test lets go of it
// (a start task can hold the last reference), and its tasks touch the clock on the way out: the
// clocks live until the process ends.
concurrency::ManualClock& lasting_clock();

// A plain HTTP item with the id, saved in `dir`.
store::DownloadItem plain_item(std::string id, const std::filesystem::path& dir);

// The events a listener has received so far, without waiting.
std::vector<CoreEvent> drain(concurrency::BroadcastReceiver<CoreEvent>& listener);
// The type names of the events.
std::vector<std::string> types_of(const std::vector<CoreEvent>& events);
// Receives events until one of the type arrives (true) or 60 s have passed (false); every event
// received goes to `seen`. The bound only a hang reaches: a downloads test pinned to two busy
// cores can take well over 10 s to reach its event.
bool wait_for_event(concurrency::BroadcastReceiver<CoreEvent>& listener, std::string_view type,
                    std::vector<CoreEvent>& seen);
// Receives events until `count` of the type have come (true) or 120 s have passed (false); every
// event received goes to `seen`.
bool wait_for_count(concurrency::BroadcastReceiver<CoreEvent>& listener, std::string_view type, std::size_t count,
                    std::vector<CoreEvent>& seen);

}  // namespace nuvex::core::manager::core::testing
