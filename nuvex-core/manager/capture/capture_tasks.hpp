#pragma once

#include <memory>
#include <optional>
#include <string>

#include "nuvex-core/manager/capture/new_download.hpp"
#include "nuvex-core/manager/capture/start_mode.hpp"
#include "nuvex-core/manager/core/core.hpp"

// The capture flow's background tasks. Each runs on a detached thread of its own (spawn_detached)
// holding a reference to the Core, and holds no lock while it waits for the network.
namespace nuvex::core::manager::core {

// The probe of one pending capture: its addition copied under the state lock (a capture gone by then
// ends the task), probe_link with the Core's capture_probe_limit, then apply_capture_probe.
void capture_probe_task(std::shared_ptr<Core> core, std::string id);
// Starts capture_probe_task; a thread that cannot start is logged and the capture stays probing.
void start_capture_probe(const std::shared_ptr<Core>& core, std::string id);

// The torrent hand-off behind a link: a magnet link is opened (openTorrent) or added in the mode;
// otherwise the body is fetched (at most torrent_fetch_bytes within torrent_fetch_limit) and,
// when it is a bencoded torrent, kept and opened or added; anything else is logged ("no torrent
// behind the link, downloading it as a file: <reason>") and becomes an http capture (no mode) or
// download (a mode).
void torrent_link_task(std::shared_ptr<Core> core, capture::NewDownload addition, nuvex::core::capture::CaptureSource source,
                       std::optional<capture::StartMode> mode);

}  // namespace nuvex::core::manager::core
