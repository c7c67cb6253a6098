#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/platform/data_protection.hpp"
#include "nuvex-base/platform/environment.hpp"
#include "nuvex-base/platform/keep_awake.hpp"
#include "nuvex-base/platform/power.hpp"
#include "nuvex-base/platform/wake_timers.hpp"
#include "nuvex-core/endpoint/ipc_server.hpp"
#include "nuvex-core/settings/settings.hpp"
#include "nuvex-engine/core/engine.hpp"
#include "nuvex-engine/core/source_kind_registry.hpp"
#include "nuvex-video/releases/tool_sources.hpp"
#include "nuvex-video/tools/video_config.hpp"
#include "nuvex-torrent/session/session_options.hpp"

// What a program, a test or a benchmark gives `start_core` (core.hpp).
namespace nuvex::core::manager::core {

class Core;
}  // namespace nuvex::core::manager::core

namespace nuvex::video::service {
class VideoTools;
}

namespace nuvex::core::manager::core {

// Makes the video tools for the `tools` folder of the data folder, with the configuration built
// from the settings.
using VideoToolsFactory = std::function<std::shared_ptr<video::service::VideoTools>(
    const std::filesystem::path& tools_dir, video::tools::VideoConfig config)>;

// The stop of a running clipboard watcher: a stop request ends it, also in the middle of its pause.
using ClipboardStop = std::shared_ptr<std::stop_source>;
// Starts a clipboard watcher that holds only a weak reference to the Core; the error when its
// thread cannot be started.
using ClipboardWatcherFactory = std::function<std::expected<ClipboardStop, std::string>(std::weak_ptr<Core>)>;
// Starts the loopback endpoint for the Core, publishing it in `ipc_json`.
using EndpointStarter = std::function<std::expected<endpoint::IpcServer, std::string>(
    const std::shared_ptr<Core>&, const std::filesystem::path& ipc_json)>;
// The endpoint of a Core that serves no extension requests: `start_ipc_server` with the stand-in
// handler that answers every message as an unknown type, version `kAppVersion`. The programs give
// `capture::start_extension_endpoint` (manager/capture), whose handler answers them.
std::expected<endpoint::IpcServer, std::string> start_loopback_endpoint(const std::shared_ptr<Core>& core,
                                                                        const std::filesystem::path& ipc_json);
// The data folder's lock file: the Core that holds it is the only one running on that folder.
inline constexpr std::string_view kDataFolderLockName = "nuvex.lock";
// The data folder's database file.
inline constexpr std::string_view kDatabaseFileName = "nuvex.db";

// The local date and time now.
using LocalClock = std::function<std::chrono::system_clock::time_point()>;

struct CoreOptions {
  std::filesystem::path data_dir;
  bool serve_endpoint = false;
  bool watch_clipboard = false;
  // Where the default download folder of default settings comes from.
  settings::DownloadDirSource download_dir;
  // Seals the secrets of the store's JSON texts.
  std::shared_ptr<const platform::DataProtection> protection;
  const concurrency::Clock* steady_clock = &concurrency::steady_clock();
  LocalClock local_clock = [] { return std::chrono::system_clock::now(); };
  // None: the real video tools, which find the tools on the PATH of `user_environment`.
  VideoToolsFactory video_tools;
  // Where the video tools' installs fetch from (the developer program and test builds point
  // them at a stand-in host); release builds keep the defaults.
  video::releases::ToolSources tool_sources;
  // Asked only when `serve_endpoint` is on; none: the endpoint is reported unavailable.
  EndpointStarter start_endpoint = start_loopback_endpoint;
  // Asked only when `watch_clipboard` is on; none: no watcher runs.
  ClipboardWatcherFactory clipboard_watcher;
  // The engine's TLS policy; none: the engine's own builder.
  engine::core::Engine::TlsBuild tls_build;
  // The user's variables and folders: the desktop's trash is found by them
  // (`platform::move_to_trash`), where deleted finished files go while the trash is in use, and
  // the model hub's endpoint and token are read from them, and the video tools' PATH; none: the
  // process environment.
  std::shared_ptr<const platform::Environment> user_environment;
  // Keeps the computer awake while jobs run; none: the system's (a logind inhibitor).
  std::shared_ptr<platform::KeepAwake> keep_awake;
  // The engine's source kinds with their transfers; none: the program's (HTTP(S) and FTP(S)).
  std::optional<engine::core::SourceKindRegistry> sources;
  // --- Schedules, wake timers and finish actions ---
  // The power actions of finish actions; none: the system's (systemctl, loginctl, shutdown).
  std::shared_ptr<platform::Power> power;
  // The timers that wake the computer before scheduled starts; none: the system's alarms.
  std::shared_ptr<platform::WakeTimers> wake_timers;
  // --- The capture flow's time limits ---
  // The first request of a pending capture's probe.
  std::chrono::nanoseconds capture_probe_limit = std::chrono::seconds(20);
  // The fetch behind a torrent link (its body is held in memory up to torrent_fetch_bytes).
  std::chrono::nanoseconds torrent_fetch_limit = std::chrono::seconds(30);
  std::uint64_t torrent_fetch_bytes = 16 * 1024 * 1024;
  // --- Torrents ---
  // How the torrent session's engine is set up when it starts: the engine's defaults, or
  // `SessionOptions::loopback()` (127.0.0.1 only) for the tests, the test bridge and the tools.
  torrent::SessionOptions torrent_session = torrent::SessionOptions::production();
  // How long the shutdown waits for the torrent session to stop (a tracker that never answers
  // cannot hold up the exit); past it the session goes on stopping on its own thread.
  std::chrono::milliseconds torrent_stop_bound = std::chrono::seconds(3);
  // --- Browser extension requests ---
  // How long a captured download's quick link check may take before the request goes on without
  // it (on `steady_clock`).
  std::chrono::milliseconds link_check_limit = std::chrono::milliseconds(2500);
  // --- The site grabber ---
  // Host names its crawls and size lookups reach through this list instead of the resolver, as
  // "host:port:address" (tests: several named hosts on 127.0.0.1); empty: the resolver.
  std::vector<std::string> grabber_hosts;
};

}  // namespace nuvex::core::manager::core
