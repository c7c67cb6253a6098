#include "nuvex-core/manager/capture/extension_handoffs.hpp"

#include <utility>
#include <vector>

#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/log_target.hpp"

namespace nuvex::core::manager::capture {

using core::kLogTarget;

bool names_hub_repository(const NewDownload&, const settings::Settings&) { return false; }

void hand_torrent_link_on(core::Core& core, NewDownload download, std::optional<StartMode> mode) {
  if (!mode) {
    core.emit(core::event::OpenTorrent{std::string(text::trim(download.url))});
    return;
  }
  auto started = concurrency::spawn_detached(
      "torrent link", kLogTarget,
      [core = core.shared_from_this(), download = std::move(download), mode = std::move(*mode)]() mutable {
        std::vector<NewDownload> downloads;
        downloads.push_back(std::move(download));
        if (auto added = core->add_items(std::move(downloads), mode); !added) {
          log::error(kLogTarget, "could not add the magnet link: " + added.error());
        }
      });
  if (!started) log::error(kLogTarget, "could not add the magnet link: " + started.error().message);
}

std::optional<std::string> hold_for_capture_window(core::Core&, NewDownload, jobs::LinkCheck) { return std::nullopt; }

}  // namespace nuvex::core::manager::capture
