/*
 * Passes a captured download on to the Core or its capture flow, turning settings into a start
 * mode where one is needed. Downloads are taken by value and moved along, so a caller gives its
 * own up with the call.
 */
#include "nuvex-core/manager/capture/extension_handoffs.hpp"

#include <utility>
#include <variant>
#include <vector>

#include "nuvex-core/capture/pending_capture.hpp"
#include "nuvex-core/hub/hub_endpoint.hpp"
#include "nuvex-core/hub/hub_link.hpp"
#include "nuvex-core/manager/capture/capture_flow.hpp"
#include "nuvex-core/manager/capture/extension_reply.hpp"
#include "nuvex-core/manager/capture/new_download.hpp"
#include "nuvex-core/manager/capture/start_mode.hpp"
#include "nuvex-core/manager/core/core.hpp"

namespace nuvex::core::manager::capture {

// A link to a single file does not count, and neither does an address without "://", even when the
// hub parser accepts it.
bool names_hub_repository(const NewDownload& download, const settings::Settings& settings) {
  auto link = hub::parse_hub_link(download.url, hub::hub_endpoint(settings.hugging_face));
  return link && !std::holds_alternative<hub::FileLink>(*link) && download.url.find("://") != std::string::npos;
}

void hand_torrent_link_on(core::Core& core, NewDownload download, std::optional<StartMode> mode) {
  core.capture().open_torrent_link(std::move(download), nuvex::core::capture::CaptureSource::browser, std::move(mode));
}

std::string hold_for_capture_window(core::Core& core, NewDownload download, jobs::LinkCheck check) {
  return core.add_url(std::move(download), nuvex::core::capture::CaptureSource::browser, std::move(check)).id;
}

StartMode extension_start_mode(const settings::Settings& settings) {
  if (settings.downloads.auto_start) return start_mode::Now{};
  return start_mode::Later{};
}

json::Value add_at_once(core::Core& core, NewDownload download, const settings::Settings& settings) {
  // Replaces whatever conflict choice the download came with, and has to be set before the
  // download is moved into the list.
  download.conflict = settings::ConflictAction::rename;
  std::vector<NewDownload> downloads;
  downloads.push_back(std::move(download));
  auto added = core.add_items(std::move(downloads), extension_start_mode(settings));
  if (!added) return error_reply(kAppError, std::move(added.error()));
  // The empty check comes before front(), which is undefined on an empty list; a successful add
  // may therefore still answer without an id.
  return accepted_reply(added->empty() ? std::nullopt : std::optional(added->front().id));
}

}  // namespace nuvex::core::manager::capture
