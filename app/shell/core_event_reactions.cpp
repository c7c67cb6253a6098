/*
 * Turns the Core's events into the shell's own actions: windows, notifications and the tray's
 * tooltip. `core_event_reactions` binds the services and a state into one callback, and
 * `on_core_event` reads the settings and picks the step by the event's type. The state carries
 * what must last from one event to the next, such as the burst limit and the ids that were given a
 * progress window. Nothing here locks it, so events must arrive one at a time.
 */
#include "app/shell/core_event_reactions.hpp"

#include <type_traits>

#include "app/shell/window_kind.hpp"
#include "app/shell/log_target.hpp"
#include "app/shell/reaction_steps.hpp"
#include "app/shell/ui_isolation.hpp"
#include "app/shell/ui_language.hpp"
#include "nuvex-base/log/logger.hpp"

namespace nuvex::app::shell {

namespace {

namespace mc = core::manager::core;
namespace ev = core::manager::core::event;
using core::settings::Settings;
using core::store::DownloadItem;
using reaction::in_model_hub_queue;
using reaction::is_active;

// With three progress windows open, a fourth active item gets none for now; a later event for it
// tries again and succeeds once there is room.
constexpr std::size_t kMostProgressWindows = 3;
constexpr std::size_t kMostCompletionWindows = 3;

// For windows that have no fallback: a failure is logged and the event counts as handled. `what`
// is only the wording for the log.
void open_or_log(const ReactionServices& services, std::string_view kind, std::optional<std::string_view> id,
                 std::string_view what) {
  auto opened = services.windows->open_kind_window(kind, id);
  if (!opened) log::error(kLogTarget, "could not open the " + std::string(what) + ": " + opened.error());
}

// Completion and failure notifications go through the burst limit.
void notify_in_burst(const ReactionServices& services, const Settings& settings, ReactionState& state,
                     std::string_view title, std::string body) {
  // The limit is asked before the notifications setting, which `notify_user` checks. Completions
  // and failures draw on the same limit.
  if (!state.burst.allow(services.clock->now())) return;
  notify_user(settings.general.notifications, services, title, std::move(body));
}

void items_added(const ReactionServices& services, const Settings& settings, const std::vector<DownloadItem>& items,
                 ReactionState& state) {
  const auto& general = settings.general;
  bool pulse_after = false;
  for (const auto& item : items) {
    // Called for items of the model hub queue as well, since the function leaves those out itself;
    // the pulse needs the check below.
    show_progress_window(services, general.show_progress_window, general.progress_window_in_background_only,
                         state.progress_windows, item);
    if (!general.pulse || in_model_hub_queue(item)) continue;
    if (is_active(item)) {
      services.windows->ensure_pulse();
    } else {
      // Items that are not active yet ask for the pulse once, after the loop, when the progress
      // windows of the whole batch have been dealt with.
      pulse_after = true;
    }
  }
  if (pulse_after) services.windows->ensure_pulse();
}

// Runs on every change of an item, so a download that was added waiting gets its progress window
// when it becomes active, and one that stops gives up its entry in the set.
void item_updated(const ReactionServices& services, const Settings& settings, const DownloadItem& item,
                  ReactionState& state) {
  const auto& general = settings.general;
  show_progress_window(services, general.show_progress_window, general.progress_window_in_background_only,
                       state.progress_windows, item);
  if (general.pulse && is_active(item) && !in_model_hub_queue(item)) services.windows->ensure_pulse();
  reaction::idle_check(services, state);
}

void capture_requested(const ReactionServices& services, const Settings& settings, const std::string& id) {
  if (settings.general.pulse) services.windows->ensure_pulse();
  // The capture must not be lost when its window fails to open. It is then confirmed without
  // asking, and the notification takes the window's place in telling the user.
  auto opened = services.windows->open_kind_window("capture", id);
  if (opened) return;
  log::error(kLogTarget, "could not open the Download File window: " + opened.error());
  auto added = services.core->confirm_capture_silently(id);
  if (!added) {
    log::error(kLogTarget, "could not start captured download: " + added.error());
    return;
  }
  notify_user(settings.general.notifications, services, "Download added", inline_ui_value(*added, ui_language()));
}

// The completion window and the notification each follow their own setting. A pulse window that
// is showing takes the completion window's place (its card turns to "Download complete"); one that
// exists but is hidden shows nothing, so it takes nothing.
void completed(const ReactionServices& services, const Settings& settings, const DownloadItem& item,
               ReactionState& state) {
  // Items of the model hub queue get neither window nor notification here; the caller's idle check
  // still runs for them.
  if (in_model_hub_queue(item)) return;
  const bool pulse_shows_it = settings.general.pulse && services.windows->window_showing("pulse");
  if (!pulse_shows_it && settings.general.show_completion_dialog &&
      services.windows->count_kind_windows("complete") < kMostCompletionWindows) {
    (void)services.windows->open_kind_window("complete", item.id);  // a failure stays silent
  }
  notify_in_burst(services, settings, state, "Download complete", inline_ui_value(item.file_name, ui_language()));
}

// `name` is the placeholder without its braces: "host" goes with "{host}" in the English text.
std::string translated(const ReactionServices& services, std::string_view english, std::string_view name,
                       std::string_view value) {
  const UiTextParam params[] = {{name, value}};
  return services.translate(english, params);
}

}  // namespace

void on_core_event(const ReactionServices& services, const mc::CoreEvent& event, ReactionState& state) {
  // Read anew for each event, so a changed setting counts from the next event on, and all steps of
  // one event work from the same values.
  const Settings settings = services.core->settings();
  const bool notifications = settings.general.notifications;
  // The last branch lists the types that are only forwarded. A new event type with neither a
  // branch nor a place in that list stops the build.
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, ev::ItemsAdded>) {
          items_added(services, settings, e.items, state);
        } else if constexpr (std::is_same_v<E, ev::ItemUpdated>) {
          item_updated(services, settings, e.item, state);
        } else if constexpr (std::is_same_v<E, ev::Progress>) {
          reaction::refresh_tooltip(services, e.entries, state);
        } else if constexpr (std::is_same_v<E, ev::CaptureRequested>) {
          capture_requested(services, settings, e.capture.id);
        } else if constexpr (std::is_same_v<E, ev::BatchRequested>) {
          open_or_log(services, "batch", e.batch.id, "Download Links window");
        } else if constexpr (std::is_same_v<E, ev::VideoRequested>) {
          // Not tied to the video window: the pulse is asked for first, whether or not that window
          // then opens.
          if (settings.general.pulse) services.windows->ensure_pulse();
          open_or_log(services, "video", e.video.id, "Download Video window");
        } else if constexpr (std::is_same_v<E, ev::Completed>) {
          completed(services, settings, e.item, state);
          // Comes after the completion step, so the idle check sees the windows as that step left
          // them.
          reaction::idle_check(services, state);
        } else if constexpr (std::is_same_v<E, ev::Failed>) {
          const std::string language = ui_language();
          notify_in_burst(services, settings, state, "Download failed",
                          inline_ui_value(e.item.file_name, language) + "\n" +
                              inline_ui_value(e.item.error.value_or(""), language));
          reaction::idle_check(services, state);
        } else if constexpr (std::is_same_v<E, ev::QueueFinished>) {
          // This notification and the two kinds below go straight to `notify_user`, past the burst
          // limit, so a run of completions cannot hold them back.
          notify_user(notifications, services, "Queue finished",
                      translated(services, "{name} has no more downloads.", "name", e.name));
        } else if constexpr (std::is_same_v<E, ev::Notify>) {
          notify_user(notifications, services, e.title, e.body);
        } else if constexpr (std::is_same_v<E, ev::LeftToBrowser>) {
          notify_user(notifications, services, "Downloading in the browser",
                      translated(services,
                                 "{host} lets only a web browser download this file, so the browser is downloading it.",
                                 "host", e.host));
        } else if constexpr (std::is_same_v<E, ev::OpenTorrent>) {
          open_or_log(services, "torrent", hex_text(e.source), "Add torrent window");
        } else if constexpr (std::is_same_v<E, ev::OpenModel>) {
          std::optional<std::string> id;
          // `id` owns the text that the view in the next call points to, so it must outlive that
          // call. An empty source opens the model window without an id.
          if (!e.source.empty()) id = hex_text(e.source);
          open_or_log(services, "model", id ? std::optional<std::string_view>(*id) : std::nullopt, "model window");
        } else if constexpr (std::is_same_v<E, ev::ClipboardUrls>) {
          reaction::copied_links(services, settings, e.urls);
        } else if constexpr (std::is_same_v<E, ev::MediaJob>) {
          reaction::media_job(services, settings, e.job);
        } else if constexpr (std::is_same_v<E, ev::ShowMain>) {
          services.windows->show_main_window();
        } else if constexpr (std::is_same_v<E, ev::ExitRequested>) {
          services.request_exit();
        } else {
          // itemsRemoved, queuesChanged, categoriesChanged, settingsChanged, captureUpdated,
          // batchUpdated, zipProgress, postActionPending, playSound, grabber, toolsProgress: only
          // forwarded.
          static_assert(std::is_same_v<E, ev::ItemsRemoved> || std::is_same_v<E, ev::QueuesChanged> ||
                        std::is_same_v<E, ev::CategoriesChanged> || std::is_same_v<E, ev::SettingsChanged> ||
                        std::is_same_v<E, ev::CaptureUpdated> || std::is_same_v<E, ev::BatchUpdated> ||
                        std::is_same_v<E, ev::ZipProgress> ||
                        std::is_same_v<E, ev::PendingPostAction> || std::is_same_v<E, ev::PlaySound> ||
                        std::is_same_v<E, ev::Grabber> || std::is_same_v<E, ev::ToolsProgress>);
        }
      },
      static_cast<const mc::CoreEvent::variant&>(event));
}

// `progress_windows` holds the ids of active items that were already given a window. While an id
// is in it, further updates do not open a second one, even if the first has been closed.
void show_progress_window(const ReactionServices& services, bool show, bool background_only,
                          std::set<std::string, std::less<>>& progress_windows, const DownloadItem& item) {
  if (!is_active(item)) {
    // Done before the `show` check, so entries are cleared even with the setting off. Only a
    // completed item has its window closed; one that stopped otherwise keeps it, and may be given
    // a window again when it next becomes active.
    const bool had = progress_windows.erase(item.id) > 0;
    if (had && item.status == core::store::DownloadStatus::completed) services.windows->close_progress_window(item.id);
    return;
  }
  if (!show) return;
  // A main window that is visible but minimized counts as background. If the minimized state
  // cannot be told, it counts as not minimized, and no progress window opens.
  if (background_only && services.windows->is_main_window_visible() &&
      !services.windows->is_main_window_minimized().value_or(false)) {
    return;
  }
  if (in_model_hub_queue(item) || progress_windows.contains(item.id)) return;
  if (services.windows->count_kind_windows("progress") >= kMostProgressWindows) return;
  // Entered before the opening, so a window that fails to open is logged once and not tried again
  // at each update.
  progress_windows.insert(item.id);
  open_or_log(services, "progress", item.id, "progress window");
}

// Only the title is translated here; the body must arrive ready to show. Without a notifier
// nothing happens.
void notify_user(bool enabled, const ReactionServices& services, std::string_view title, std::string body) {
  if (!enabled || !services.notifier) return;
  services.notifier->notify(services.translate(title, {}), std::move(body));
}

std::function<void(const mc::CoreEvent&)> core_event_reactions(ReactionServices services) {
  // Shared, because a `std::function` can be copied: all copies of the callback then work on one
  // state and one burst limit.
  auto state = std::make_shared<ReactionState>();
  // Must stay ahead of the return, which moves `services` away. Starting from the present time
  // makes the tooltip's first interval count from here.
  state->last_tooltip_update = services.clock->now();
  return [services = std::move(services), state](const mc::CoreEvent& event) { on_core_event(services, event, *state); };
}

}  // namespace nuvex::app::shell
