#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/settings/live_settings.hpp"

#include <algorithm>
#include <utility>

#include "nuvex-core/manager/capture/capture_flow.hpp"
#include "nuvex-core/manager/core/bootstrap.hpp"
#include "nuvex-core/manager/jobs/engine_config_from_settings.hpp"
#include "nuvex-core/manager/presence/extension_presence.hpp"
#include "nuvex-core/manager/schedule/schedules.hpp"

namespace nuvex::core::manager::core {

std::optional<store::DownloadItem> Core::item(std::string_view id) const {
  std::lock_guard lock(state_mutex_);
  auto it = state_.items.find(id);
  if (it == state_.items.end()) return std::nullopt;
  return it->second;
}

std::vector<store::Category> Core::categories() const {
  std::lock_guard lock(state_mutex_);
  return state_.categories;
}

std::vector<store::Queue> Core::queues() const {
  std::lock_guard lock(state_mutex_);
  return state_.queues;
}

Bootstrap Core::bootstrap() {
  // The projects are read before the state lock is taken: item updates take the store lock first
  // and the state lock inside it, so the two are never taken the other way round.
  auto projects = store_.load_grabber_projects();
  Bootstrap out;
  out.version = std::string(kAppVersion);
  out.grabber_projects = projects ? std::move(*projects) : std::vector<store::GrabberProject>{};
  out.data_dir = data_dir_;
  std::lock_guard lock(state_mutex_);
  out.items.reserve(state_.items.size());
  for (const auto& [id, item] : state_.items) out.items.push_back(item);
  std::stable_sort(out.items.begin(), out.items.end(),
                   [](const store::DownloadItem& a, const store::DownloadItem& b) { return a.added_at < b.added_at; });
  out.categories = state_.categories;
  out.queues = state_.queues;
  out.settings = settings_->current();
  out.captures = capture_->pending_captures();
  return out;
}

std::optional<std::string> Core::extension_version() const { return presence_->version(); }

std::optional<std::string> Core::extension_install_type() const { return presence_->install_type(); }

std::map<std::string, std::int64_t> Core::extension_browsers() const { return presence_->browsers(); }

std::int64_t Core::extension_seen() const { return presence_->seen(); }

void Core::mark_extension_seen(std::int64_t now) { presence_->mark_seen(now); }

void Core::record_extension_hello(const std::optional<std::string>& browser, const std::optional<std::string>& version,
                                  const std::optional<std::string>& install_type, std::int64_t now) {
  presence_->record_hello(browser, version, install_type, now);
}

bool Core::extension_outdated() const { return presence_->outdated(kAppVersion); }

std::int64_t Core::unix_now_ms() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(schedules_->clock_now().time_since_epoch()).count();
}

std::optional<std::uint16_t> Core::ipc_port() const {
  std::lock_guard lock(ipc_mutex_);
  if (!ipc_) return std::nullopt;
  return ipc_->info().port;
}

void Core::stop_endpoint() {
  std::lock_guard lock(ipc_mutex_);
  std::optional<endpoint::IpcServer> running = std::exchange(ipc_, std::nullopt);
  if (running) running->stop();
}

std::optional<std::filesystem::path> Core::ffmpeg_location() const {
  std::lock_guard lock(ffmpeg_mutex_);
  return ffmpeg_;
}

void Core::start_clipboard_watcher() {
  if (!clipboard_factory_) return;
  ClipboardStop started = clipboard_factory_(weak_from_this());
  ClipboardStop previous;
  {
    std::lock_guard lock(clipboard_mutex_);
    previous = std::exchange(clipboard_, std::move(started));
  }
  if (previous) previous->store(true);
}

void Core::apply_settings() {
  settings::Settings current = settings();
  engine_->global_limiter()->set_limit(current.downloads.speed_limiter_enabled ? current.downloads.speed_limit : 0);
  sync_engine_config();
}

void Core::sync_engine_config() {
  engine::core::EngineConfig config = jobs::engine_config_from_settings(settings());
  if (!config.ffmpeg_path) config.ffmpeg_path = ffmpeg_location();
  engine_->update_config(std::move(config));
}

void Core::refresh_tools() {
  std::lock_guard refresh(tools_refresh_mutex_);
  std::optional<std::filesystem::path> found = ffmpeg_path_of(video_tools_->status());
  {
    std::lock_guard lock(ffmpeg_mutex_);
    ffmpeg_ = std::move(found);
  }
  sync_engine_config();
}

std::optional<concurrency::Receiver<JobFinished>> Core::take_finished_receiver() {
  std::lock_guard lock(finished_rx_mutex_);
  return std::exchange(finished_rx_, std::nullopt);
}

}  // namespace nuvex::core::manager::core
