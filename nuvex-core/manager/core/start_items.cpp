/*
 * Starts the listed items one after another while the simultaneous limit leaves room, and queues
 * the startable ones that find none. The active items are counted afresh for each id, so a start
 * made earlier in the loop takes a place from the ids after it. A failed start ends up in the
 * item's status and error text, as the caller gets no result.
 */
#include <fmt/format.h>

#include <mutex>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/log_target.hpp"
#include "nuvex-core/manager/items/item_status.hpp"

namespace nuvex::core::manager::core {

namespace {

bool startable(const store::DownloadItem& item) { return !item.trashed && items::is_startable(item.status); }

}  // namespace

void Core::start_items(const std::vector<std::string>& ids) {
  const std::uint32_t limit = settings().downloads.max_simultaneous;
  for (const std::string& id : ids) {
    // Once the shutdown has begun nothing starts: the items wait, queued, as at the limit.
    bool wait = m_->shutting_down();
    // A limit of 0 means no limit, so nothing is counted.
    if (!wait && limit != 0) {
      // An item counts once even if it is both active and holds a job, and a job still held by an
      // inactive item keeps its place. With a limit of 3 and 2 counted, the first id may start and
      // the next then waits.
      std::size_t active = 0;
      {
        std::lock_guard lock(m_->state_mutex_);
        for (const auto& [item_id, item] : m_->state_.items) {
          if (items::is_active(item.status) || m_->state_.jobs.holds(item_id)) ++active;
        }
      }
      wait = active >= limit;
    }
    if (wait) {
      auto item = this->item(id);
      if (item && startable(*item)) {
        m_->save_item(id, [](store::DownloadItem& it) {
          items::set_item_status(it, store::DownloadStatus::queued, "waiting for a place");
          it.error.reset();
        });
      }
      continue;
    }
    // An item that is already running, trashed or completed comes back as a success and is left as
    // it is.
    if (auto started = m_->start_item(id); !started) {
      const std::string chain = started.error().chain();
      log::warn(kLogTarget, fmt::format("start {}: {}", id, chain));
      m_->save_item(id, [&](store::DownloadItem& it) {
        items::set_item_status(it, store::DownloadStatus::failed, "start failed");
        it.error = chain;
      });
    }
  }
}

}  // namespace nuvex::core::manager::core
