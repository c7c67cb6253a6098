#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-base/platform/data_protection.hpp"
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

// A temporary home for one Core: its data folder "data", a key for the store's secrets, and
// options that never reach the network or the machine's folders.
struct CoreHome {
  nuvex::testing::fixtures::TempDir dir;
  std::shared_ptr<const platform::DataProtection> protection;
  std::filesystem::path data;

  static CoreHome make();
  CoreOptions options() const;
  // The store of the data folder, opened before (or without) a Core.
  store::Store open_store() const;
};

}  // namespace nuvex::core::manager::core::testing
