#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/log_target.hpp"

#include <mutex>

namespace nuvex::core::manager::core {

void detail::CoreMembers::spawn_torrent_start() {
  bool wanted = false;
  {
    std::lock_guard lock(state_mutex_);
    for (const auto& [id, item] : state_.items) {
      if (item.kind == engine::records::DownloadKind::torrent && !item.trashed) {
        wanted = true;
        break;
      }
    }
  }
  if (!wanted) return;
  // It holds the Core only while it works.
  auto session = concurrency::spawn_detached("nuvex-torrent", kLogTarget, [weak = core_.weak_from_this()] {
    std::shared_ptr<Core> core = weak.lock();
    if (!core) return;
    if (auto started = detail::members(*core).torrent_session(); !started) {
      log::warn(kLogTarget, "torrent session failed to start: " + started.error());
    }
  });
  if (!session) log::error(kLogTarget, "torrent start task not started: " + session.error().message);
}

void detail::CoreMembers::spawn_start_tasks() {
  // Where the video tools are now; it holds the Core only while it works.
  auto tools = concurrency::spawn_detached("nuvex-tools", kLogTarget, [weak = core_.weak_from_this()] {
    if (std::shared_ptr<Core> core = weak.lock()) detail::members(*core).refresh_tools();
  });
  if (!tools) log::error(kLogTarget, "tools check not started: " + tools.error().message);

  // The sweep of downloads whose files were deleted runs once, when the setting is on at start; it
  // holds the Core only while it works. Turned on later, it waits for the next start (or a caller).
  if (!core_.settings().general.remove_deleted_files) return;
  auto sweep = concurrency::spawn_detached("nuvex-deleted", kLogTarget, [weak = core_.weak_from_this()] {
    if (std::shared_ptr<Core> core = weak.lock()) core->remove_deleted_files();
  });
  if (!sweep) log::error(kLogTarget, "deleted-files task not started: " + sweep.error().message);
}

}  // namespace nuvex::core::manager::core
