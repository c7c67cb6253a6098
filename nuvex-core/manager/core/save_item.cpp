#include <fmt/format.h>

#include <mutex>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/log_target.hpp"
#include "nuvex-core/store/store.hpp"

namespace nuvex::core::manager::core {

std::optional<store::DownloadItem> detail::CoreMembers::save_item(
    std::string_view id, const std::function<void(store::DownloadItem&)>& change) {
  // The store lock comes first, so a copy is written before any later change of the item can be
  // made and written (or its row deleted): rows reach the store in change order. The state lock
  // is held only for the change and the copy, never during the write.
  store::Store::Locked locked = store_.lock();
  std::optional<store::DownloadItem> copy;
  {
    std::lock_guard lock(state_mutex_);
    store::DownloadItem* item = state_.items.find(id);
    if (item == nullptr) return std::nullopt;
    change(*item);
    copy = *item;
  }
  if (auto written = store::upsert_download_row(locked.db(), store_.protection(), *copy); !written) {
    log::error(kLogTarget, fmt::format("persist {}: {}", copy->id, written.error().message()));
  }
  // Emitted before the store lock goes, so events too come in change order (the broadcast never
  // waits).
  core_.emit(event::ItemUpdated{*copy});
  return copy;
}

bool detail::CoreMembers::write_item_row(std::string_view id) {
  store::Store::Locked locked = store_.lock();
  std::optional<store::DownloadItem> copy;
  {
    std::lock_guard lock(state_mutex_);
    const store::DownloadItem* item = state_.items.find(id);
    if (item == nullptr) return false;
    copy = *item;
  }
  return store::upsert_download_row(locked.db(), store_.protection(), *copy).has_value();
}

}  // namespace nuvex::core::manager::core
