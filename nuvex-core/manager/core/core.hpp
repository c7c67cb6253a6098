#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-base/concurrency/broadcast.hpp"
#include "nuvex-base/concurrency/channel.hpp"
#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/json/value.hpp"
#include "nuvex-base/platform/data_protection.hpp"
#include "nuvex-core/endpoint/ipc_server.hpp"
#include "nuvex-core/manager/core/bootstrap.hpp"
#include "nuvex-core/manager/core/core_error.hpp"
#include "nuvex-core/manager/core/core_event.hpp"
#include "nuvex-core/manager/core/video_tools.hpp"
#include "nuvex-core/settings/settings.hpp"
#include "nuvex-core/store/store.hpp"
#include "nuvex-engine/core/engine.hpp"
#include "nuvex-engine/core/limits/limiter.hpp"

namespace nuvex::core::manager::core {

class Core;

// Capacity of the event broadcast: a listener further behind loses the oldest events.
inline constexpr std::size_t kEventSlots = 1024;

// The stop flag of a running clipboard watcher; the watcher ends once it reads true.
using ClipboardStop = std::shared_ptr<std::atomic<bool>>;
// Starts a clipboard watcher that holds only a weak reference to the Core.
using ClipboardWatcherFactory = std::function<ClipboardStop(std::weak_ptr<Core>)>;
// Starts the loopback endpoint for the Core, publishing it in `ipc_json`.
using EndpointStarter = std::function<std::expected<endpoint::IpcServer, std::string>(
    const std::shared_ptr<Core>&, const std::filesystem::path& ipc_json)>;
// The program's endpoint: the Core's message handler behind `start_ipc_server`, version
// `kAppVersion`. Until the extension's requests are served the handler is the stand-in that
// answers every message as an unknown type.
std::expected<endpoint::IpcServer, std::string> start_loopback_endpoint(const std::shared_ptr<Core>& core,
                                                                        const std::filesystem::path& ipc_json);
// The local date and time now.
using LocalClock = std::function<std::chrono::system_clock::time_point()>;

// A job that finished, for the job-finished loop.
struct JobFinished {
  std::string item_id;
};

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
  VideoToolsFactory video_tools = no_video_tools;
  // Asked only when `serve_endpoint` is on; none: the endpoint is reported unavailable.
  EndpointStarter start_endpoint = start_loopback_endpoint;
  // Asked only when `watch_clipboard` is on; none: no watcher runs.
  ClipboardWatcherFactory clipboard_watcher;
  // The engine's TLS policy; none: the engine's own builder.
  engine::core::Engine::TlsBuild tls_build;
};

// Everything behind the state lock.
struct CoreState {
  settings::Settings settings;
  std::vector<store::Category> categories;
  std::vector<store::Queue> queues;
  std::map<std::string, store::DownloadItem, std::less<>> items;
  std::map<std::string, std::deque<std::uint64_t>, std::less<>> speed_history;
  std::set<std::string, std::less<>> changed_items;
  std::set<std::string, std::less<>> started_queues;
  std::chrono::system_clock::time_point last_tick;
};

// The one download manager of the process, shared by handle.
class Core : public std::enable_shared_from_this<Core> {
 public:
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  const std::filesystem::path& data_dir() const { return data_dir_; }
  const std::shared_ptr<engine::core::Engine>& engine() const { return engine_; }
  const std::shared_ptr<VideoTools>& video_tools() const { return video_tools_; }
  store::Store& store() { return store_; }

  // Sends the event to every current listener; with none it is dropped, silently.
  void emit(CoreEvent event) const { events_.send(std::move(event)); }
  // A listener that sees every event emitted from now on.
  concurrency::BroadcastReceiver<CoreEvent> subscribe() const { return events_.subscribe(); }

  std::optional<store::DownloadItem> item(std::string_view id) const;
  settings::Settings settings() const;
  std::vector<store::Category> categories() const;
  std::vector<store::Queue> queues() const;
  // What a page starts from: every item stably by `addedAt`, the lists, the settings, the stored
  // grabber projects (none when the store fails), the data folder and the pending captures.
  Bootstrap bootstrap();

  std::optional<std::string> extension_version() const;
  std::optional<std::string> extension_install_type() const;
  std::map<std::string, std::int64_t> extension_browsers() const;
  std::int64_t extension_seen() const { return extension_seen_.load(); }
  // The running endpoint's port; none before it starts, after a failed start and once stopped.
  std::optional<std::uint16_t> ipc_port() const;
  // The shutdown's endpoint step: takes the endpoint out under its lock and stops it there;
  // "ipc.json" goes when it still holds this run's token. Nothing to do when none runs.
  void stop_endpoint();
  std::optional<std::filesystem::path> ffmpeg_location() const;

  // Starts a clipboard watcher; one already running is told to stop.
  void start_clipboard_watcher();

  // Pushes the current settings into the engine: the global limiter (`speedLimit` while
  // `speedLimiterEnabled`, else none), then the engine configuration.
  void apply_settings();
  // The engine configuration from the current settings; a blank ffmpeg setting takes the ffmpeg
  // the tools check found.
  void sync_engine_config();
  // Asks the video tools where ffmpeg is now, keeps that location and re-syncs the engine.
  void refresh_tools();

  // The receiving side of the job-finished channel, once (the job-finished loop takes it).
  std::optional<concurrency::Receiver<JobFinished>> take_finished_receiver();

  // Settings operations. Updates run one at a time: the patched tree is stored first and only
  // then made current, applied and announced (`settingsChanged`), so a failed write changes
  // nothing. Errors: "invalid settings" (cause: the read error), or the store's message.
  std::expected<settings::Settings, CoreError> update_settings(const json::Value& patch);
  // Turns `downloads.speedLimiterEnabled` over; the new state.
  std::expected<bool, CoreError> toggle_speed_limiter();
  // The export file's text: indented, both secrets masked.
  std::expected<std::string, CoreError> export_settings() const;
  // Applies an export file's text as a patch, keeping the current secrets where the file has them
  // empty or masked and the fields that name programs. Error: "not a VANDU settings file".
  std::expected<settings::Settings, CoreError> import_settings(std::string_view text);

  // Files for the user: the diagnostics archive at `path` (the system's message when it cannot
  // be written) and the download list file's text.
  std::expected<void, CoreError> export_diagnostics(const std::filesystem::path& path) const;
  std::expected<std::string, CoreError> export_list() const;

 private:
  friend std::expected<std::shared_ptr<Core>, std::string> start_core(CoreOptions options);
  struct Parts;
  explicit Core(Parts parts);
  // Stores `next`, then makes it current, applies and announces it; the settings-update lock is held.
  std::expected<settings::Settings, CoreError> commit_settings(settings::Settings next);

  std::filesystem::path data_dir_;
  concurrency::BroadcastSender<CoreEvent> events_;
  std::shared_ptr<engine::core::Engine> engine_;
  std::shared_ptr<VideoTools> video_tools_;
  concurrency::Sender<JobFinished> finished_tx_;
  store::Store store_;

  mutable std::mutex state_mutex_;  // the state lock
  CoreState state_;

  mutable std::mutex finished_rx_mutex_;  // "job-finished receiver lock"
  std::optional<concurrency::Receiver<JobFinished>> finished_rx_;
  mutable std::mutex queue_limiters_mutex_;  // "queue limiter lock"
  std::map<std::string, std::shared_ptr<engine::core::Limiter>, std::less<>> queue_limiters_;
  mutable std::mutex ipc_mutex_;  // "endpoint lock"
  std::optional<endpoint::IpcServer> ipc_;
  mutable std::mutex clipboard_mutex_;  // "clipboard watcher lock"
  ClipboardStop clipboard_;
  ClipboardWatcherFactory clipboard_factory_;
  mutable std::mutex post_action_mutex_;  // "finish action lock"
  std::shared_ptr<std::atomic<bool>> post_action_;
  std::atomic<std::int64_t> extension_seen_{0};
  mutable std::mutex ffmpeg_mutex_;  // the ffmpeg-location lock
  std::optional<std::filesystem::path> ffmpeg_;
  mutable std::mutex extension_mutex_;  // "extension record lock"
  std::optional<std::string> extension_version_;
  std::optional<std::string> extension_install_type_;
  std::map<std::string, std::int64_t> extension_browsers_;
  // Held by the queue pump while it fills the queues, taken before the state lock.
  std::mutex pump_mutex_;
  // The settings-update lock: one update at a time, taken before the state lock and the store's.
  std::mutex settings_update_mutex_;
  std::shared_ptr<const platform::DataProtection> protection_;
  settings::DownloadDirSource download_dir_;
};

// Starts the Core in its data folder: folder (0700) and `logs`, database, settings, built-in
// categories and queue, interrupted items paused, engine, video tools, extension records, the
// settings applied, then the endpoint and the clipboard watcher when asked for. Errors read
// "create data dir: <cause>", "open database: <cause>", or the store's own.
std::expected<std::shared_ptr<Core>, std::string> start_core(CoreOptions options);

}  // namespace nuvex::core::manager::core
