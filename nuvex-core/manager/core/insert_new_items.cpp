#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/store/store.hpp"

#include <mutex>

namespace nuvex::core::manager::core {

std::expected<std::vector<store::DownloadItem>, std::string> Core::insert_new_items(std::vector<store::DownloadItem> items) {
  {
    // The rows first, all or none, then the map, under the store lock, so a change of a new item
    // cannot be written before its first row.
    store::Store::Locked locked = m_->store_.lock();
    auto tx = store::sqlite::Transaction::begin(locked.db());
    if (!tx) return std::unexpected(tx.error().message());
    for (const store::DownloadItem& item : items) {
      if (auto put = store::upsert_download_row(locked.db(), m_->store_.protection(), item); !put) {
        return std::unexpected(put.error().message());
      }
    }
    if (auto done = tx->commit(); !done) return std::unexpected(done.error().message());
    std::lock_guard lock(m_->state_mutex_);
    for (const store::DownloadItem& item : items) m_->state_.items.put(item);
  }
  emit(event::ItemsAdded{items});
  return items;
}

}  // namespace nuvex::core::manager::core
