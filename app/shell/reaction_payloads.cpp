#include <filesystem>
#include <limits>
#include <type_traits>
#include <variant>

#include "app/shell/log_target.hpp"
#include "app/shell/reaction_steps.hpp"
#include "app/shell/ui_isolation.hpp"
#include "app/shell/ui_language.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/text/utf8.hpp"
#include "nuvex-core/manager/items/item_status.hpp"

namespace nuvex::app::shell::reaction {

namespace {

constexpr std::chrono::seconds kTooltipInterval{1};
constexpr std::int64_t kMediaNotifyAfterMs = 10'000;
constexpr std::size_t kListedNames = 3;

bool ran_long_enough(const core::media::MediaJob& job) {
  if (!job.started_at || !job.finished_at) return false;
  // The difference of two extreme times must not wrap: an end before the start is not long, and
  // the subtraction happens only when it cannot overflow.
  if (*job.finished_at < *job.started_at) return false;
  return static_cast<std::uint64_t>(*job.finished_at) - static_cast<std::uint64_t>(*job.started_at) >=
         static_cast<std::uint64_t>(kMediaNotifyAfterMs);
}

// The last component of the job's output, else its name.
std::string output_name(const core::media::MediaJob& job) {
  if (job.output) {
    std::string last = job.output->filename().string();
    if (!last.empty()) return text::to_valid_utf8(last);
  }
  return job.name;
}

}  // namespace

bool is_active(const core::store::DownloadItem& item) { return core::manager::items::is_active(item.status); }

bool in_model_hub_queue(const core::store::DownloadItem& item) { return item.queue_id == kModelHubQueue; }

void refresh_tooltip(const ReactionServices& services, const std::vector<core::manager::jobs::JobProgress>& entries,
                     ReactionState& state) {
  const std::size_t count = entries.size();
  std::uint64_t speed = 0;
  for (const auto& entry : entries) {
    speed = entry.speed > std::numeric_limits<std::uint64_t>::max() - speed ? std::numeric_limits<std::uint64_t>::max()
                                                                             : speed + entry.speed;
  }
  const TrayActivity activity = count > 0 ? TrayActivity::active : TrayActivity::idle;
  const bool changed = state.tray != activity;  // also when it was never set
  const auto now = services.clock->now();
  if (!changed && (now < state.last_tooltip_update || now - state.last_tooltip_update < kTooltipInterval)) return;
  services.update_tray_tooltip(count, speed, changed);
  state.tray = activity;
  state.last_tooltip_update = now;
}

void idle_check(const ReactionServices& services, ReactionState& state) {
  if (state.tray != TrayActivity::active) return;
  if (services.core->running_job_count() != 0) return;
  services.update_tray_tooltip(0, 0, true);
  state.tray = TrayActivity::idle;
}

void copied_links(const ReactionServices& services, const core::settings::Settings& settings,
                  const std::vector<std::string>& urls) {
  if (!settings.clipboard.monitor) return;
  if (settings.clipboard.ask) {
    if (urls.size() == 1) {
      services.core->add_url(urls.front(), core::capture::CaptureSource::clipboard);
    } else {
      services.core->open_batch("Links from clipboard", urls);
    }
    return;
  }
  auto added = services.core->add_copied_links(urls);
  if (!added) {
    log::error(kLogTarget, "could not add the copied links: " + added.error());
    return;
  }
  if (added->empty()) return;
  std::string body;
  for (std::size_t i = 0; i < added->size() && i < kListedNames; ++i) {
    if (i > 0) body += '\n';
    body += inline_ui_value((*added)[i].file_name, ui_language());
  }
  if (added->size() > kListedNames) body += "\n\u2026";
  notify_user(settings.general.notifications, services, "Added to the list", std::move(body));
}

void media_job(const ReactionServices& services, const core::settings::Settings& settings,
               const core::media::MediaJob& job) {
  using core::media::MediaJobState;
  namespace op = core::media::media_op;
  if (!ran_long_enough(job)) return;
  if (services.windows->any_window_focused()) return;
  const bool on = settings.general.notifications;
  if (job.state == MediaJobState::failed) {
    notify_user(on, services, "Conversion failed", inline_ui_value(job.name, ui_language()));
    return;
  }
  if (job.state != MediaJobState::done) return;
  std::string_view title = std::visit(
      [](const auto& o) -> std::string_view {
        using O = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<O, op::Convert>) return "Conversion finished";
        else if constexpr (std::is_same_v<O, op::Shrink>) return "Smaller file ready";
        else return "ZIP file ready";
      },
      static_cast<const core::media::MediaOp::variant&>(job.op));
  notify_user(on, services, title, inline_ui_value(output_name(job), ui_language()));
}

}  // namespace nuvex::app::shell::reaction
