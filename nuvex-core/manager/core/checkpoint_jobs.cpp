#include <mutex>
#include <set>
#include <type_traits>
#include <utility>
#include <variant>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/manager/core/checkpoint_record.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/log_target.hpp"
#include "nuvex-core/manager/jobs/running_job.hpp"
#include "nuvex-core/store/store.hpp"

namespace nuvex::core::manager::core {

namespace {

// The state a job's writer confirmed; none when it gives none or cannot be reached.
std::optional<engine::records::ResumeState> checkpoint_state(const engine::core::JobHandle& job) {
  auto state = job.checkpoint();
  if (!state || !*state) return std::nullopt;
  return std::move(**state);
}

// The job's resume value: an engine job's state, a video job's streams record over its engine
// jobs (the list copied under its own lock), nothing for a torrent job.
std::optional<json::Value> resume_value(const jobs::RunningJob& job) {
  return std::visit(
      [](const auto& kind) -> std::optional<json::Value> {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, jobs::running_job::Engine>) {
          if (!kind.entry || !kind.entry->job()) return std::nullopt;
          return engine_resume_value(checkpoint_state(*kind.entry->job()));
        } else if constexpr (std::is_same_v<Kind, jobs::running_job::Video>) {
          if (!kind.control) return std::nullopt;
          std::vector<std::optional<engine::records::ResumeState>> states;
          for (const auto& handle : kind.control->engine_jobs()) {
            states.push_back(handle ? checkpoint_state(*handle) : std::nullopt);
          }
          return streams_resume_value(states);
        } else {
          return std::nullopt;
        }
      },
      job.kind);
}

}  // namespace

void Core::checkpoint_jobs() {
  std::vector<std::string> ids;
  {
    std::lock_guard lock(m_->state_mutex_);
    for (const auto& [id, slot] : m_->state_.jobs) ids.push_back(id);
  }
  checkpoint_jobs(ids, true);
}

std::vector<std::pair<std::string, std::uint64_t>> Core::running_bytes() const {
  std::vector<std::pair<std::string, std::uint64_t>> out;
  std::lock_guard lock(m_->state_mutex_);
  for (const auto& [id, slot] : m_->state_.jobs) {
    if (!slot.job) continue;  // still being launched
    const store::DownloadItem* item = m_->state_.items.find(id);
    out.emplace_back(id, item != nullptr ? item->downloaded : 0);
  }
  return out;
}

void Core::checkpoint_jobs(const std::vector<std::string>& ids, bool changed_rows) {
  std::vector<std::pair<std::string, jobs::RunningJob>> running;
  {
    std::lock_guard lock(m_->state_mutex_);
    for (const std::string& id : ids) {
      const jobs::JobSlot* slot = m_->state_.jobs.find(id);
      if (slot != nullptr && slot->job) running.emplace_back(id, *slot->job);  // a slot without a job is still being launched
    }
  }
  // The jobs are asked without the state lock: each answer waits for its part file's flush.
  std::vector<std::pair<std::string, json::Value>> values;
  for (const auto& [id, job] : running) {
    if (auto value = resume_value(job)) values.emplace_back(id, std::move(*value));
  }
  if (values.empty() && !changed_rows) return;

  // Under the store lock, so the rows keep the order of the item updates, and an item deleted for
  // good (its row removed under this lock) is never written back.
  store::Store::Locked locked = m_->store_.lock();
  std::vector<store::DownloadItem> copies;
  {
    std::lock_guard lock(m_->state_mutex_);
    // Ids marked after this wait for the next run. An item that got a new state is written too,
    // so a state never waits in memory for a progress pass that has not marked its item yet.
    items::ItemIds written = changed_rows ? m_->state_.items.take_changed() : items::ItemIds{};
    for (auto& [id, value] : values) {
      store::DownloadItem* item = m_->state_.items.find(id);
      if (item == nullptr) continue;  // deleted meanwhile
      item->resume = std::move(value);
      written.insert(id);
    }
    for (const std::string& id : written) {
      if (const store::DownloadItem* item = m_->state_.items.find(id)) copies.push_back(*item);
    }
  }
  if (copies.empty()) return;  // the store is not touched
  if (auto stored = store::upsert_download_rows(locked.db(), m_->store_.protection(), copies); !stored) {
    log::error(kLogTarget, "checkpoint failed: " + stored.error().message());
  }
}

}  // namespace nuvex::core::manager::core
