#pragma once

#include <optional>
#include <string>

#include "nuvex-base/json/value.hpp"
#include "nuvex-core/manager/capture/new_download.hpp"
#include "nuvex-core/manager/capture/start_mode.hpp"
#include "nuvex-core/manager/jobs/probe_link.hpp"
#include "nuvex-core/settings/settings.hpp"

namespace nuvex::core::manager::core {
class Core;
}

// Where a captured download leaves the extension's handler for the capture flow: the model window,
// the torrent hand-off, the pending capture of the capture window and the download added at once.
// Each is one call into the capture flow.
namespace nuvex::core::manager::capture {

// Whether the address of a plain request names a model-hub repository (not one file of it) at the
// settings' hub; the handler then opens the model window.
bool names_hub_repository(const NewDownload& download, const settings::Settings& settings);

// Hands a torrent link on (the torrent dialog without a mode, else added in that mode) and returns
// at once; the hand-off runs on by itself (`CaptureFlow::open_torrent_link`).
void hand_torrent_link_on(core::Core& core, NewDownload download, std::optional<StartMode> mode);

// Holds the download for the capture window with the check's outcome (none: the capture checks by
// itself) and gives the pending capture's id (`Core::add_url` from the browser).
std::string hold_for_capture_window(core::Core& core, NewDownload download, jobs::LinkCheck check);

// The start mode of a download the extension adds at once: now with downloads.autoStart, else later.
StartMode extension_start_mode(const settings::Settings& settings);

// Adds the download at once in extension_start_mode, a name already taken giving way to a numbered
// one (conflict rename), and gives the reply: `accepted` with the first added item's id (null when
// none was added), or "app_error" with the failure's text.
json::Value add_at_once(core::Core& core, NewDownload download, const settings::Settings& settings);

}  // namespace nuvex::core::manager::capture
