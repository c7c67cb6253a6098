#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>

#include "app/commands/app_handle.hpp"
#include "nuvex-base/platform/data_protection.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/core_end.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "nuvex-core/settings/download_dir_source.hpp"
#include "nuvex-video/service/video_tools.hpp"
#include "testing/fixtures/temp_dir.hpp"

namespace nuvex::app::commands::testing {

// A release host no test reaches the internet through: a closed port of 127.0.0.1.
inline video::releases::ToolSources no_release_host() {
  return video::releases::with_release_host({}, "https://127.0.0.1:9", std::nullopt).value();
}

// A real Core in a temporary folder ("data", its key in "key") behind a headless application.
struct CoreApp {
  nuvex::testing::fixtures::TempDir dir;
  std::shared_ptr<core::manager::core::Core> core;
  std::shared_ptr<HeadlessApp> app;

  std::filesystem::path data() const { return dir.path() / "data"; }

  // The Core's background tasks (a capture's probe, a torrent hand-off, the end waiter of a
  // download still retrying) hold it while they run, so the last of them may end it. As the
  // program does, the Core is shut down (its downloads paused), and its end is awaited (at most
  // 30 s), so that it never runs on into the removal of the folder or the end of the process.
  // The application's pools are closed once the Core has shut down (a command waiting on it ends
  // then): a command still answering a page settles its reply through the test's host, which goes
  // after this, while a window's bridge may still hold the app.
  ~CoreApp() {
    if (core) core->shutdown();
    if (app) {
      app->command_pool().close();
      app->blocking_pool().close();
    }
    app.reset();
    if (!core) return;
    const core::manager::core::CoreEnd end = core->end();
    core.reset();
    (void)end.wait_for(std::chrono::seconds(30));
  }

  // `local_clock` stands in for the wall clock the scheduler reads (the system's when empty).
  static CoreApp make(core::manager::core::LocalClock local_clock = {}) {
    return make_with([&](core::manager::core::CoreOptions& options) {
      if (local_clock) options.local_clock = std::move(local_clock);
    });
  }

  // The Core's options as the test changes them (a clock, video tools of its own).
  static CoreApp make_with(const std::function<void(core::manager::core::CoreOptions&)>& change) {
    auto dir = nuvex::testing::fixtures::TempDir::create("commands");
    if (!dir) throw std::runtime_error(dir.error());
    auto key = platform::KeyFileProtection::open(dir->path() / "key");
    if (!key) throw std::runtime_error(key.error());
    core::manager::core::CoreOptions options;
    options.data_dir = dir->path() / "data";
    options.download_dir = core::settings::fixed_download_dir(dir->path() / "downloads");
    options.protection = std::make_shared<platform::KeyFileProtection>(std::move(*key));
    // Its video tools search an unset PATH, so no test runs the machine's own tools unasked, and
    // install from no host.
    options.video_tools = [](const std::filesystem::path& tools_dir, video::tools::VideoConfig config) {
      return video::service::VideoTools::create(tools_dir, std::move(config),
                                                {.environment = std::make_shared<platform::FakeEnvironment>(),
                                                 .sources = no_release_host()});
    };
    options.torrent_session = torrent::SessionOptions::loopback();
    change(options);
    auto core = core::manager::core::start_core(std::move(options));
    if (!core) throw std::runtime_error(core.error());
    auto app = std::make_shared<HeadlessApp>(*core);
    return CoreApp{std::move(*dir), *core, std::move(app)};
  }
};

}  // namespace nuvex::app::commands::testing
