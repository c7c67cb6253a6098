#include <utility>

#include "nuvex-base/json/records.hpp"
#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/log_target.hpp"

namespace nuvex::core::manager::core {

namespace {

// The engine job's resume state as the item keeps it; none when the job gives none or it cannot
// be written.
std::optional<json::Value> checkpoint_value(const engine::core::JobHandle& job) {
  auto state = job.checkpoint();
  if (!state || !*state) return std::nullopt;
  auto value = json::write_value(**state);
  if (!value) return std::nullopt;
  return std::move(*value);
}

}  // namespace

void Core::checkpoint_jobs() {
  std::vector<std::pair<std::string, std::shared_ptr<engine::core::JobHandle>>> running;
  {
    std::lock_guard lock(state_mutex_);
    for (const auto& [id, slot] : state_.jobs) {
      if (!slot.job) continue;  // still being launched
      if (auto handle = slot.job->engine_job()) running.emplace_back(id, std::move(handle));
    }
  }
  // The writers are asked without the state lock: each answer waits for its part file's flush.
  std::vector<std::pair<std::string, json::Value>> states;
  for (const auto& [id, handle] : running) {
    if (auto value = checkpoint_value(*handle)) states.emplace_back(id, std::move(*value));
  }

  // Under the store lock, so the rows keep the order of the item updates.
  store::Store::Locked locked = store_.lock();
  std::vector<store::DownloadItem> copies;
  {
    std::lock_guard lock(state_mutex_);
    std::set<std::string, std::less<>> ids = std::exchange(state_.changed_items, {});
    for (auto& [id, value] : states) {
      auto it = state_.items.find(id);
      if (it == state_.items.end()) continue;  // deleted meanwhile
      it->second.resume = std::move(value);
      ids.insert(id);
    }
    for (const std::string& id : ids) {
      if (auto it = state_.items.find(id); it != state_.items.end()) copies.push_back(it->second);
    }
  }
  if (copies.empty()) return;
  auto write = [&]() -> store::Result<void> {
    auto tx = store::sqlite::Transaction::begin(locked.db());
    if (!tx) return std::unexpected(tx.error());
    for (const store::DownloadItem& item : copies) {
      if (auto put = store::upsert_download_row(locked.db(), store_.protection(), item); !put) return put;
    }
    return tx->commit();
  };
  if (auto written = write(); !written) log::error(kLogTarget, "checkpoint failed: " + written.error().message());
}

}  // namespace nuvex::core::manager::core
