/*
 * Answers many of the Core's short queries and passes settings and found tools on to the engine.
 * Items, categories and queues are handed out as copies made under the state lock, so a caller
 * never holds a reference into those lists. A settings change runs through apply_settings and a
 * tool check through refresh_tools; both go through sync_engine_config, which builds the engine
 * configuration from the current settings plus the remembered ffmpeg path. The endpoint, the
 * clipboard watcher and that path each have a lock of their own.
 */
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-base/concurrency/channel.hpp"
#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-core/endpoint/ipc_server.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/global_rate.hpp"
#include "nuvex-core/manager/core/job_finished.hpp"
#include "nuvex-core/manager/jobs/video_config_from_settings.hpp"
#include "nuvex-video/service/video_tools.hpp"
#include "nuvex-core/manager/probe_cache/video_probe_cache.hpp"
#include "nuvex-core/manager/settings/live_settings.hpp"

#include <algorithm>
#include <mutex>
#include <utility>

#include "nuvex-core/manager/capture/capture_flow.hpp"
#include "nuvex-core/manager/core/bootstrap.hpp"
#include "nuvex-core/manager/jobs/engine_config_from_settings.hpp"
#include "nuvex-core/manager/presence/extension_presence.hpp"
#include "nuvex-core/manager/schedule/schedules.hpp"
#include "nuvex-core/store/store.hpp"
#include "nuvex-engine/core/engine.hpp"

namespace nuvex::core::manager::core {

CoreEnd Core::end() const { return m_->end_signal_.watch(); }

const std::filesystem::path& Core::data_dir() const { return m_->data_dir_; }
const platform::Environment& Core::user_environment() const { return m_->user_environment(); }

const std::shared_ptr<engine::core::Engine>& Core::engine() const { return m_->engine_; }

store::Store& Core::store() { return m_->store_; }

void Core::emit(CoreEvent event) const { m_->events_.send(std::move(event)); }

concurrency::BroadcastReceiver<CoreEvent> Core::subscribe() const { return m_->events_.subscribe(); }

concurrency::BroadcastReceiver<CoreEvent> Core::subscribe_from_start() const {
  std::lock_guard lock(m_->start_listener_mutex_);
  if (!m_->start_listener_) return m_->events_.subscribe();
  auto listener = std::move(*m_->start_listener_);
  // Moving the value out leaves the optional engaged, so without the reset the next call would
  // hand out a moved-from receiver instead of subscribing anew.
  m_->start_listener_.reset();
  return listener;
}

capture::CaptureFlow& Core::capture() const { return *m_->capture_; }

const concurrency::Clock& Core::clock() const { return *m_->clock_; }

probe_cache::VideoProbeCache& Core::probe_cache() const { return *m_->probe_cache_; }

presence::ExtensionPresence& Core::presence() const { return *m_->presence_; }

std::optional<store::DownloadItem> Core::item(std::string_view id) const {
  std::lock_guard lock(m_->state_mutex_);
  const store::DownloadItem* item = m_->state_.items.find(id);
  if (item == nullptr) return std::nullopt;
  return *item;
}

std::vector<store::Category> Core::categories() const {
  std::lock_guard lock(m_->state_mutex_);
  return m_->state_.categories;
}

std::vector<store::Queue> Core::queues() const {
  std::lock_guard lock(m_->state_mutex_);
  return m_->state_.queues;
}

Bootstrap Core::bootstrap() {
  // The projects are read before the state lock is taken: item updates take the store lock first
  // and the state lock inside it, so the two are never taken the other way round.
  auto projects = m_->store_.load_grabber_projects();
  Bootstrap out;
  out.version = std::string(kAppVersion);
  out.grabber_projects = projects ? std::move(*projects) : std::vector<store::GrabberProject>{};
  out.data_dir = m_->data_dir_;
  // Held until the return, so items, categories and queues belong to one moment. The settings and
  // pending captures are read under it too, so neither call may take the state lock itself.
  std::lock_guard lock(m_->state_mutex_);
  out.items.reserve(m_->state_.items.size());
  for (const auto& [id, item] : m_->state_.items) out.items.push_back(item);
  // Items with equal times keep the map's order: a at 20, b at 10 and c at 20, visited in that
  // order, come out as b, a, c.
  std::stable_sort(out.items.begin(), out.items.end(),
                   [](const store::DownloadItem& a, const store::DownloadItem& b) { return a.added_at < b.added_at; });
  out.categories = m_->state_.categories;
  out.queues = m_->state_.queues;
  out.settings = m_->settings_->current();
  out.captures = m_->capture_->pending_captures();
  return out;
}

std::optional<std::string> Core::extension_version() const { return m_->presence_->version(); }

std::optional<std::string> Core::extension_install_type() const { return m_->presence_->install_type(); }

std::map<std::string, std::int64_t> Core::extension_browsers() const { return m_->presence_->browsers(); }

std::int64_t Core::extension_seen() const { return m_->presence_->seen(); }

void Core::mark_extension_seen(std::int64_t now) { m_->presence_->mark_seen(now); }

void Core::record_extension_hello(const std::optional<std::string>& browser, const std::optional<std::string>& version,
                                  const std::optional<std::string>& install_type, std::int64_t now) {
  m_->presence_->record_hello(browser, version, install_type, now);
}

bool Core::extension_outdated() const { return m_->presence_->outdated(kAppVersion); }

std::int64_t Core::unix_now_ms() const {
  // The cast drops the fraction of a millisecond: 1.9996 s after the epoch gives 1999.
  return std::chrono::duration_cast<std::chrono::milliseconds>(m_->schedules_->clock_now().time_since_epoch()).count();
}

std::optional<std::uint16_t> Core::ipc_port() const {
  std::lock_guard lock(m_->ipc_mutex_);
  if (!m_->ipc_) return std::nullopt;
  return m_->ipc_->info().port;
}

void detail::CoreMembers::stop_endpoint() {
  std::lock_guard lock(ipc_mutex_);
  // Emptying the slot first makes a repeated call do nothing. The stop runs with the lock held, so
  // ipc_port waits for it and then gives none.
  std::optional<endpoint::IpcServer> running = std::exchange(ipc_, std::nullopt);
  if (running) running->stop();
}

std::optional<std::filesystem::path> detail::CoreMembers::ffmpeg_location() const {
  std::lock_guard lock(ffmpeg_mutex_);
  return ffmpeg_;
}

std::expected<void, std::string> detail::CoreMembers::start_clipboard_watcher() {
  if (!clipboard_factory_) return {};
  auto started = clipboard_factory_(core_.weak_from_this());
  if (!started) return std::unexpected(started.error());
  // The new watcher exists by now, so a failed start has left the old one in place. The lock
  // covers only the swap; the old one is asked to stop after its release.
  ClipboardStop previous;
  {
    std::lock_guard lock(clipboard_mutex_);
    previous = std::exchange(clipboard_, std::move(*started));
  }
  if (previous) previous->request_stop();
  return {};
}

void detail::CoreMembers::apply_settings() {
  settings::Settings current = core_.settings();
  engine_->global_limiter()->set_limit(global_rate(current));
  sync_engine_config();
  video_tools_->set_config(jobs::video_config_from_settings(current));
  apply_torrent_settings(current);
}

void detail::CoreMembers::sync_engine_config() {
  engine::core::EngineConfig config = jobs::engine_config_from_settings(core_.settings());
  // A path from the settings wins; the one refresh_tools found only fills the gap. Without this
  // line, each settings change would drop the found path.
  if (!config.ffmpeg_path) config.ffmpeg_path = ffmpeg_location();
  engine_->update_config(std::move(config));
}

void detail::CoreMembers::refresh_tools() {
  // Held for the whole refresh, so two checks cannot overlap and an older result cannot replace a
  // newer one.
  std::lock_guard refresh(tools_refresh_mutex_);
  std::optional<std::filesystem::path> found = video_tools_->status(tools_stop_.get_token()).ffmpeg.path;
  {
    std::lock_guard lock(ffmpeg_mutex_);
    ffmpeg_ = std::move(found);
  }
  // Must stay outside the block above: it reads the path through ffmpeg_location, which takes
  // ffmpeg_mutex_ again.
  sync_engine_config();
}

std::optional<concurrency::Receiver<JobFinished>> detail::CoreMembers::take_finished_receiver() {
  std::lock_guard lock(finished_rx_mutex_);
  // The exchange leaves the slot empty, so one caller gets the receiver and later ones get none.
  return std::exchange(finished_rx_, std::nullopt);
}

}  // namespace nuvex::core::manager::core
