#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-base/platform/data_protection.hpp"
#include "nuvex-base/platform/keep_awake.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/store/store.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::core::manager::core::testing {

// Video tools whose ffmpeg the test moves.
class FakeVideoTools final : public VideoTools {
 public:
  std::vector<ToolStatus> status() override {
    std::lock_guard lock(mutex_);
    return {{"yt-dlp", {}}, {"ffmpeg", ffmpeg_}, {"ffprobe", {}}, {"deno", {}}};
  }
  void set_ffmpeg(std::optional<std::filesystem::path> path) {
    std::lock_guard lock(mutex_);
    ffmpeg_ = std::move(path);
  }

 private:
  std::mutex mutex_;
  std::optional<std::filesystem::path> ffmpeg_;
};

// The Core's tasks on its clock (progress, checkpoint, scheduler): once this many wait on a manual
// clock, each has made its first pass.
inline constexpr std::size_t kClockTasks = 3;

// A temporary home for one Core: its data folder "data", a key for the store's secrets, and
// options that never reach the network or the machine's folders.
struct CoreHome {
  nuvex::testing::fixtures::TempDir dir;
  std::shared_ptr<const platform::DataProtection> protection;
  std::filesystem::path data;
  // Every Core of the home keeps awake through this fake, never the system.
  std::shared_ptr<platform::RecordingKeepAwake> keep_awake = std::make_shared<platform::RecordingKeepAwake>();

  static CoreHome make();
  CoreOptions options() const;
  // The store of the data folder, opened before (or without) a Core.
  store::Store open_store() const;
  // Stores the items, then starts a Core on the folder.
  std::shared_ptr<Core> start_with(const std::vector<store::DownloadItem>& items) const;
};

// A plain HTTP item with the id, saved in `dir`.
store::DownloadItem plain_item(std::string id, const std::filesystem::path& dir);

// The events a listener has received so far, without waiting.
std::vector<CoreEvent> drain(concurrency::BroadcastReceiver<CoreEvent>& listener);
// The type names of the events.
std::vector<std::string> types_of(const std::vector<CoreEvent>& events);
// Receives events until one of the type arrives (true) or 10 s have passed (false); every event
// received goes to `seen`.
bool wait_for_event(concurrency::BroadcastReceiver<CoreEvent>& listener, std::string_view type,
                    std::vector<CoreEvent>& seen);

}  // namespace nuvex::core::manager::core::testing
