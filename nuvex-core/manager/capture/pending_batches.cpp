#include <mutex>
#include <string>
#include <unordered_set>

#include "nuvex-base/platform/random_id.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-core/capture/url_file_name.hpp"
#include "nuvex-core/manager/capture/batch_decision.hpp"
#include "nuvex-core/manager/capture/new_download.hpp"
#include "nuvex-core/manager/capture/pending_additions.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/helpers/batch_pattern.hpp"
#include "nuvex-core/manager/placement/category_choice.hpp"
#include "nuvex-engine/naming/sanitize.hpp"

namespace nuvex::core::manager::core {

namespace {

namespace capture_rules = nuvex::core::capture;
using capture_rules::BatchEntry;
using capture_rules::PendingBatch;

// Keeps the first entry of each exact address, in order.
void drop_repeated_addresses(std::vector<BatchEntry>& entries) {
  std::unordered_set<std::string_view> seen;
  std::vector<BatchEntry> kept;
  kept.reserve(entries.size());
  for (BatchEntry& entry : entries) {
    if (seen.insert(entry.url).second) kept.push_back(std::move(entry));
  }
  entries = std::move(kept);
}

// The download of one picked entry.
capture::NewDownload picked_download(const BatchEntry& entry, const PendingBatch& batch,
                                     const capture::BatchDecision& decision,
                                     const std::vector<store::Category>& categories) {
  capture::NewDownload download;
  download.url = entry.url;
  download.file_name = entry.file_name;
  download.category = entry.category;
  if (auto typed = decision.names.find(entry.url); typed != decision.names.end()) {
    std::string name = engine::naming::sanitize_file_name(text::trim(typed->second));
    if (!name.empty() && name != entry.file_name) {
      download.category = placement::pick_category(categories, name);
      download.file_name = std::move(name);
    }
  }
  download.save_dir = decision.save_dir;
  download.referer = entry.referer ? entry.referer : batch.page_url;
  download.size = entry.size;
  download.conflict = settings::ConflictAction::rename;
  return download;
}

}  // namespace

PendingBatch Core::open_batch(std::string title, std::optional<std::string> page_url, std::vector<BatchEntry> entries) {
  {
    std::lock_guard lock(m_->state_mutex_);
    for (BatchEntry& entry : entries) {
      if (entry.file_name.empty()) entry.file_name = capture_rules::file_name_from_url(entry.url);
      if (entry.category.empty()) entry.category = placement::pick_category(m_->state_.categories, entry.file_name);
    }
  }
  drop_repeated_addresses(entries);
  PendingBatch batch{.id = platform::new_uuid(), .title = std::move(title), .page_url = std::move(page_url),
                     .entries = std::move(entries)};
  m_->pending_->put_batch(batch);
  emit(event::BatchRequested{batch});
  return batch;
}

std::expected<PendingBatch, std::string> Core::batch_from_pattern(std::string_view pattern) {
  auto addresses = helpers::expand_batch_pattern(pattern);
  if (!addresses) return std::unexpected(addresses.error().message());
  std::vector<BatchEntry> entries;
  entries.reserve(addresses->size());
  for (std::string& address : *addresses) {
    BatchEntry entry;
    entry.url = std::move(address);
    entries.push_back(std::move(entry));
  }
  return open_batch("Batch download", std::nullopt, std::move(entries));
}

std::optional<PendingBatch> Core::get_batch(std::string_view id) const { return m_->pending_->batch(id); }

void Core::cancel_batch(std::string_view id) { (void)m_->pending_->take_batch(id); }

std::expected<std::vector<store::DownloadItem>, std::string> Core::confirm_batch(const capture::BatchDecision& decision) {
  std::optional<PendingBatch> taken = m_->pending_->take_batch(decision.id);
  if (!taken) return std::unexpected(std::string("batch expired"));
  const PendingBatch batch = std::move(*taken);
  const std::vector<store::Category> categories = this->categories();
  const std::unordered_set<std::string_view> picked(decision.urls.begin(), decision.urls.end());
  std::vector<capture::NewDownload> downloads;
  for (const BatchEntry& entry : batch.entries) {
    if (picked.contains(entry.url)) downloads.push_back(picked_download(entry, batch, decision, categories));
  }
  return add_items(std::move(downloads), decision.mode);
}

}  // namespace nuvex::core::manager::core
