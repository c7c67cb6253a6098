#pragma once

#include <vector>

#include "app/shell/core_event_reactions.hpp"

// The reactions to single payloads, used by on_core_event (core_event_reactions.cpp).
namespace nuvex::app::shell::reaction {

bool is_active(const core::store::DownloadItem& item);
bool in_model_hub_queue(const core::store::DownloadItem& item);

// `progress`: the tooltip at once when the activity changed, else at most once a second.
void refresh_tooltip(const ReactionServices& services, const std::vector<core::manager::jobs::JobProgress>& entries,
                     ReactionState& state);
// After itemUpdated, completed and failed: the tray turns idle when no job runs any more.
void idle_check(const ReactionServices& services, ReactionState& state);
// `clipboardUrls`.
void copied_links(const ReactionServices& services, const core::settings::Settings& settings,
                  const std::vector<std::string>& urls);
// `mediaJob`: a job that ran 10 s or longer while no window had the focus notifies its end.
void media_job(const ReactionServices& services, const core::settings::Settings& settings,
               const core::media::MediaJob& job);

}  // namespace nuvex::app::shell::reaction
