#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <mutex>
#include <system_error>
#include <thread>

#include "nuvex-base/concurrency/channel.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/platform/folder_lock.hpp"
#include "nuvex-base/platform/power.hpp"
#include "nuvex-base/platform/wake_timers.hpp"
#include "nuvex-core/endpoint/ipc_server.hpp"
#include "nuvex-core/manager/actions/post_actions.hpp"
#include "nuvex-core/manager/capture/capture_flow.hpp"
#include "nuvex-core/antivirus/should_scan.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/data_folder.hpp"
#include "nuvex-core/manager/core/core_options.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/job_finished.hpp"
#include "nuvex-core/manager/core/log_target.hpp"
#include "nuvex-core/manager/jobs/video_config_from_settings.hpp"
#include "nuvex-video/service/version_file.hpp"
#include "nuvex-video/service/video_tools.hpp"
#include "nuvex-core/manager/items/item_status.hpp"
#include "nuvex-core/manager/jobs/engine_config_from_settings.hpp"
#include "nuvex-core/manager/jobs/engine_request.hpp"
#include "nuvex-core/manager/placement/builtin_categories.hpp"
#include "nuvex-core/manager/placement/move_journal.hpp"
#include "nuvex-core/manager/jobs/resume_relocation.hpp"
#include "nuvex-core/manager/presence/extension_presence.hpp"
#include "nuvex-core/manager/probe_cache/video_probe_cache.hpp"
#include "nuvex-core/manager/queues/queue_limiters.hpp"
#include "nuvex-core/manager/schedule/schedules.hpp"
#include "nuvex-core/manager/settings/live_settings.hpp"
#include "nuvex-core/settings/stored_text.hpp"
#include "nuvex-core/store/store.hpp"
#include "nuvex-engine/core/engine.hpp"
#include "nuvex-engine/core/limits/config.hpp"
#include "nuvex-engine/http/client/tls_config.hpp"
#include "nuvex-engine/naming/sanitize.hpp"
#include "nuvex-engine/storage/server_timestamp.hpp"
#include "nuvex-engine/relay/fetcher/staging_folder.hpp"
#include "nuvex-engine/relay/relay.hpp"
#include "nuvex-engine/transfer/source_kinds.hpp"

namespace nuvex::core::manager::core {

namespace {

// Where an unreadable settings row's text is kept, so the next save does not lose it unseen.
constexpr std::string_view kUnreadableSettingsKey = "settings.unreadable";

template <typename T>
using Loaded = std::expected<T, store::StoreError>;

// A failure of the store at start. A damaged file is named, with the step that met the damage
// and the way out; any other failure reads as the store's text.
std::string store_failure(std::string_view step, const store::StoreError& error, const std::filesystem::path& db) {
  if (!error.is_damage()) return error.message();
  return fmt::format("{}: the database {} is damaged ({}); start VANDU once with --recover-database to keep the damaged "
                     "file aside and copy what can still be read into a new one",
                     step, db.string(), error.message());
}

void keep_unreadable_row(store::Store& store, const std::string& text) {
  if (auto kept = store.put_setting(kUnreadableSettingsKey, text); !kept) {
    log::warn(kLogTarget, "unreadable settings row not kept", {{"error", kept.error().message()}});
  }
}

// The stored settings. A value of the row that does not read takes its default and the rest keep
// theirs; a row that is no JSON object gives the defaults. Either way it is logged and the row's
// text is kept under its own key (the "settings" row itself stays as it is until the next save).
Loaded<settings::Settings> load_settings(store::Store& store, const CoreOptions& options) {
  auto row = store.get_setting("settings");
  if (!row) return std::unexpected(row.error());
  if (!*row) return settings::Settings::defaults(options.download_dir);
  std::vector<std::string> defaulted;
  auto read = settings::from_stored_text(**row, *options.protection, options.download_dir, &defaulted);
  if (read) {
    if (!defaulted.empty()) {
      log::warn(kLogTarget, fmt::format("settings row partly unreadable; these took their defaults: {}",
                                        fmt::join(defaulted, ", ")));
      keep_unreadable_row(store, **row);
    }
    return std::move(*read);
  }
  log::warn(kLogTarget, fmt::format("settings row unreadable; using defaults: {}", read.error().message()));
  keep_unreadable_row(store, **row);
  return settings::Settings::defaults(options.download_dir);
}

Loaded<std::vector<store::Category>> load_categories(store::Store& store) {
  auto loaded = store.load_categories();
  if (!loaded) return std::unexpected(loaded.error());
  if (!loaded->empty()) return std::move(*loaded);
  for (const store::Category& category : placement::builtin_categories()) {
    if (auto put = store.upsert_category(category); !put) return std::unexpected(put.error());
  }
  loaded = store.load_categories();
  if (!loaded) return std::unexpected(loaded.error());
  return std::move(*loaded);
}

store::Queue builtin_queue() {
  store::Queue queue;
  queue.id = "main";
  queue.name = "Main queue";
  queue.max_concurrent = 3;
  queue.builtin = true;
  return queue;
}

Loaded<std::vector<store::Queue>> load_queues(store::Store& store) {
  auto loaded = store.load_queues();
  if (!loaded) return std::unexpected(loaded.error());
  if (!loaded->empty()) return std::move(*loaded);
  store::Queue main = builtin_queue();
  if (auto put = store.upsert_queue(main); !put) return std::unexpected(put.error());
  return std::vector<store::Queue>{std::move(main)};
}

// The server's time on a finished file, again: a run killed after the move never got to it.
void stamp_again(const store::DownloadItem& item, const std::filesystem::path& path) {
  auto state = jobs::stored_resume_state(item);
  if (!state || !state->last_modified) return;
  if (auto stamped = engine::storage::apply_server_timestamp(path, *state->last_modified); !stamped) {
    log::warn(kLogTarget, "server time not set", {{"id", item.id}, {"error", stamped.error().message}});
  }
}

// An item a previous run left `processing` finished its transfer: its file is complete (the row
// says so before the file moves). When that file is in place with the recorded size, the
// job-finished loop settles it as completed (scan included), stamped with the server's time when
// the settings ask for it; pausing it would fetch it again under a new name.
std::optional<JobFinished> finished_in_place(const store::DownloadItem& item, bool server_time) {
  if (item.status != store::DownloadStatus::processing || !item.size) return std::nullopt;
  if (!engine::naming::is_plain_component(item.file_name)) return std::nullopt;
  std::filesystem::path path = item.save_dir / item.file_name;
  std::error_code ec;
  const auto whole = [&](const std::filesystem::path& file) {
    return std::filesystem::is_regular_file(file, ec) && std::filesystem::file_size(file, ec) == *item.size && !ec;
  };
  if (!whole(path)) return std::nullopt;
  // The whole part file still there: the move never came, and the file at the final name is
  // another one (the one an overwrite would have replaced); the item resumes and finishes.
  if (auto state = jobs::stored_resume_state(item); state && !state->media && state->part_path != path &&
                                                    whole(state->part_path)) {
    return std::nullopt;
  }
  // A stream's work folder, whose output was in place before the run could remove it.
  if (auto state = jobs::stored_resume_state(item); state && state->media && !state->media->work_dir.empty()) {
    std::error_code removed;
    std::filesystem::remove_all(state->media->work_dir, removed);
    if (removed) log::warn(kLogTarget, "work folder not removed", {{"id", item.id}, {"error", removed.message()}});
  }
  if (server_time) stamp_again(item, path);
  return JobFinished{item.id, job_end::Completed{std::move(path), *item.size}, kNoJob};
}

struct LoadedItems {
  std::map<std::string, store::DownloadItem, std::less<>> items;
  std::vector<JobFinished> settle;  // ends for the job-finished loop once it runs
};

// The moves of items' files a previous run left half done, settled on disk; an item whose file
// reached its new place follows it (its folder, name and stored resume state), in the store too.
// An entry goes once its item is settled; a failed store write keeps it for the next start.
Loaded<void> settle_left_moves(store::Store& store, const std::filesystem::path& data_dir,
                               std::vector<store::DownloadItem>& items) {
  for (const placement::PendingMove& move : placement::pending_moves(data_dir)) {
    const placement::MoveSettled settled = placement::settle_move(move);
    log::warn(kLogTarget, "a move the last run left was settled",
              {{"id", move.id}, {"from", move.from.string()}, {"to", move.to.string()},
               {"file", settled == placement::MoveSettled::moved     ? "moved"
                        : settled == placement::MoveSettled::unmoved ? "where it was"
                                                                     : "missing"}});
    auto item = std::find_if(items.begin(), items.end(), [&](const store::DownloadItem& i) { return i.id == move.id; });
    if (settled == placement::MoveSettled::moved && item != items.end()) {
      item->save_dir = move.target.parent_path();
      if (!item->file_name.empty()) item->file_name = move.target.filename().string();
      jobs::set_stored_final_path(*item, move.target, engine::core::kDefaultPartSuffix);
      if (auto put = store.upsert_download(*item); !put) return std::unexpected(put.error());
    }
    placement::end_move(data_dir, move.id);
  }
  return {};
}

// Every item by id; those a previous run left working are paused, in memory and in the store,
// except a finished file left `processing`, which is settled by the job-finished loop.
Loaded<LoadedItems> load_items(store::Store& store, const std::filesystem::path& data_dir, bool server_time) {
  auto loaded = store.load_downloads();
  if (!loaded) return std::unexpected(loaded.error());
  if (auto settled = settle_left_moves(store, data_dir, *loaded); !settled) return std::unexpected(settled.error());
  LoadedItems out;
  for (store::DownloadItem& item : *loaded) {
    if (auto finished = finished_in_place(item, server_time)) {
      out.settle.push_back(std::move(*finished));
    } else if (items::is_busy(item.status)) {
      items::set_item_status(item, store::DownloadStatus::paused, "interrupted by the last run's end");
      if (auto put = store.upsert_download(item); !put) return std::unexpected(put.error());
    }
    std::string id = item.id;
    out.items.emplace(std::move(id), std::move(item));
  }
  return out;
}

}  // namespace

detail::CoreMembers::CoreMembers(Core& core, CoreParts& parts)
    : core_(core),
      data_folder_lock_(std::move(parts.data_folder_lock)),
      data_dir_(std::move(parts.data_dir)),
      events_(concurrency::make_broadcast<CoreEvent>(kEventSlots).first),
      engine_(std::move(parts.engine)),
      video_tools_(std::move(parts.video_tools)),
      finished_tx_(std::move(parts.finished.first)),
      store_(std::move(parts.store)),
      state_(std::move(parts.state)),
      finished_rx_(std::move(parts.finished.second)),
      clipboard_factory_(std::move(parts.clipboard_factory)),
      keep_awake_(std::move(parts.keep_awake)),
      user_environment_(std::move(parts.user_environment)),
      sources_(std::move(parts.sources)),
      clock_(parts.clock),
      grabber_hosts_(std::move(parts.grabber_hosts)),
      torrent_options_(std::move(parts.torrent_session)),
      torrent_stop_bound_(parts.torrent_stop_bound) {}

Core::Core(detail::CoreParts parts) : m_(std::make_unique<detail::CoreMembers>(*this, parts)) {
  actions::PostActionHooks hooks{
      .pending = [this](const store::PostAction& action,
                        std::uint32_t seconds) { emit(event::PendingPostAction{action, seconds}); },
      .exit_requested = [this] { emit(event::ExitRequested{}); },
      .play_queue_sound = [this] { emit(event::PlaySound{"queue"}); },
      .checkpoint_jobs = [this] { checkpoint_jobs(); },
  };
  m_->schedules_ = std::make_unique<schedule::Schedules>(
      std::move(parts.local_clock), std::move(parts.wake_timers),
      std::make_unique<actions::PostActions>(std::move(hooks), std::move(parts.power), *m_->clock_));
  m_->presence_ = std::make_unique<presence::ExtensionPresence>(m_->data_dir_, [this] { return unix_now_ms(); });
  m_->probe_cache_ = std::make_unique<probe_cache::VideoProbeCache>(*m_->clock_);
  m_->queue_limiters_ = std::make_unique<queues::QueueLimiters>();
  m_->capture_ = std::make_unique<capture::CaptureFlow>(
      *this, capture::CaptureLimits{.probe = parts.capture_probe_limit,
                                    .torrent_fetch = parts.torrent_fetch_limit,
                                    .torrent_fetch_bytes = parts.torrent_fetch_bytes,
                                    .link_check = parts.link_check_limit});
  m_->settings_ = std::make_unique<live_settings::LiveSettings>(
      std::move(parts.settings), m_->store_, std::move(parts.protection), std::move(parts.download_dir),
      [this](const settings::Settings& next) {
        m_->apply_settings();
        emit(event::SettingsChanged{next});
      });
}

// Here, beside the constructor, where the components are whole types.
Core::~Core() {
  m_->background_stop_.request_stop();
  // Torrent jobs hold the Core only weakly: told to stop, they pause their torrents and end.
  std::vector<jobs::RunningJob> torrents;
  {
    std::lock_guard lock(m_->state_mutex_);
    for (const auto& [id, slot] : m_->state_.jobs) {
      if (slot.job && std::holds_alternative<jobs::running_job::Task>(slot.job->kind)) torrents.push_back(*slot.job);
    }
  }
  for (const jobs::RunningJob& job : torrents) job.pause();
  for (detail::CoreMembers::ClockTask& task : m_->clock_tasks_) {
    if (task.end && task.thread->load() != std::this_thread::get_id()) (void)task.end->wait();
  }
}

std::expected<std::shared_ptr<Core>, std::string> start_core(CoreOptions options) {
  if (!options.protection) return std::unexpected("open database: no data protection given");
  if (auto made = make_data_dir(options.data_dir); !made) return std::unexpected(made.error());
  // One Core a data folder: a second one (a launch that could not hand its links over, with no
  // session bus or another one) would run the same downloads into the same part files.
  auto data_folder_lock = take_data_folder_lock(options.data_dir);
  if (!data_folder_lock) return std::unexpected(data_folder_lock.error());
  const std::filesystem::path db = options.data_dir / kDatabaseFileName;
  auto store = store::Store::open(db, options.protection);
  if (!store) {
    if (store.error().is_damage()) return std::unexpected(store_failure("open database", store.error(), db));
    return std::unexpected("open database: " + store.error().message());
  }

  auto loaded_settings = load_settings(*store, options);
  if (!loaded_settings) return std::unexpected(store_failure("read the settings", loaded_settings.error(), db));
  auto categories = load_categories(*store);
  if (!categories) return std::unexpected(store_failure("read the categories", categories.error(), db));
  auto queues = load_queues(*store);
  if (!queues) return std::unexpected(store_failure("read the queues", queues.error(), db));
  auto items = load_items(*store, options.data_dir, loaded_settings->downloads.use_server_timestamp);
  if (!items) return std::unexpected(store_failure("read the downloads", items.error(), db));

  engine::core::Engine::TlsBuild tls = options.tls_build ? options.tls_build : engine::http::engine_tls_build();
  auto engine =
      engine::core::Engine::create(jobs::engine_config_from_settings(*loaded_settings), std::move(tls), *options.steady_clock);
  if (!options.user_environment) options.user_environment = std::make_shared<platform::ProcessEnvironment>();
  video::tools::VideoConfig video_config = jobs::video_config_from_settings(*loaded_settings);
  auto video_tools = options.video_tools
                         ? options.video_tools(options.data_dir / "tools", std::move(video_config))
                         : video::service::VideoTools::create(options.data_dir / "tools", std::move(video_config),
                                                              {.environment = options.user_environment,
                                                               .clock = options.steady_clock,
                                                               .sources = std::move(options.tool_sources),
                                                               .versions_file = options.data_dir / video::service::kVersionFileName});

  // HTTP(S) downloads offer themselves to the program's phone relay; its chunks are staged in the
  // relay's private folder.
  auto sources = options.sources ? std::move(*options.sources)
                                 : engine::transfer::engine_source_kinds(engine::transfer::RelaySeat{
                                       &engine::relay::Relay::global(),
                                       engine::relay::fetcher::relay_staging_folder(*options.user_environment,
                                                                                    options.data_dir)});

  detail::CoreState state;
  state.categories = std::move(*categories);
  state.queues = std::move(*queues);
  state.items = items::ItemTable(std::move(items->items));
  if (!options.local_clock) options.local_clock = [] { return std::chrono::system_clock::now(); };

  std::shared_ptr<Core> core(new Core(
      detail::CoreParts{options.data_dir,
                        std::move(engine),
                        std::move(video_tools),
                        std::move(*store),
                        std::move(state),
                        std::move(*loaded_settings),
                        std::move(options.clipboard_watcher),
                        concurrency::make_channel<JobFinished>(),
                        options.protection,
                        options.download_dir,
                        options.keep_awake ? std::move(options.keep_awake) : platform::system_keep_awake(),
                        options.user_environment ? std::move(options.user_environment)
                                                  : std::make_shared<platform::ProcessEnvironment>(),
                        std::move(sources),
                        options.steady_clock,
                        std::move(options.local_clock),
                        options.power ? std::move(options.power) : std::make_shared<platform::SystemPower>(),
                        options.wake_timers ? std::move(options.wake_timers)
                                            : std::shared_ptr<platform::WakeTimers>(platform::make_alarm_wake_timers()),
                        options.capture_probe_limit,
                        options.torrent_fetch_limit,
                        options.torrent_fetch_bytes,
                        options.link_check_limit,
                        std::move(options.grabber_hosts),
                        std::move(options.torrent_session),
                        options.torrent_stop_bound,
                        std::move(*data_folder_lock)}));
  detail::CoreMembers& m = detail::members(*core);
  m.start_listener_ = m.events_.subscribe();
  m.apply_settings();
  m.spawn_background();
  // A file a previous run left finished is settled before anyone sees the Core, so the first
  // bootstrap shows it completed, not busy with no job; only a scan (which may take minutes) is
  // left to the job-finished loop, the item showing `processing` while it runs.
  for (JobFinished& finished : items->settle) {
    const auto& completed = std::get<job_end::Completed>(finished.end);
    if (antivirus::should_scan(core->settings().antivirus, completed.path)) {
      (void)m.finished_sender().send(std::move(finished));
    } else {
      m.settle_completed(finished.id, completed.path, completed.size);
    }
  }

  if (options.serve_endpoint) {
    auto server = options.start_endpoint
                      ? options.start_endpoint(core, options.data_dir / ipc::kIpcFileName)
                      : std::expected<endpoint::IpcServer, std::string>(std::unexpected("no endpoint in this program"));
    if (server) {
      std::lock_guard lock(m.ipc_mutex_);
      m.ipc_ = std::move(*server);
    } else {
      log::error(kLogTarget, "browser IPC unavailable: " + server.error());
    }
  }
  if (options.watch_clipboard) {
    if (auto watching = m.start_clipboard_watcher(); !watching) return std::unexpected(watching.error());
  }
  m.spawn_torrent_start();
  m.resume_after_restart();
  m.spawn_start_tasks();
  return core;
}

}  // namespace nuvex::core::manager::core
