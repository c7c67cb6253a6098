/*
 * Opens batches of links, keeps them pending until an answer comes, and turns the picked entries
 * into downloads. Both a ready list and an expanded pattern go through open_batch, which fills in
 * names and categories, stores the batch and announces it. Confirming or cancelling takes the
 * batch out of the pending table, so each batch can be answered once. The pending table and the
 * Core are shared with the rest of the capture flow.
 */
#include <string>
#include <unordered_set>

#include "nuvex-base/platform/random_id.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-core/capture/url_file_name.hpp"
#include "nuvex-core/manager/capture/capture_flow.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/helpers/batch_pattern.hpp"
#include "nuvex-core/manager/placement/category_choice.hpp"
#include "nuvex-engine/naming/sanitize.hpp"

namespace nuvex::core::manager::capture {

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
NewDownload picked_download(const BatchEntry& entry, const PendingBatch& batch, const BatchDecision& decision,
                            const std::vector<store::Category>& categories) {
  NewDownload download;
  download.url = entry.url;
  download.file_name = entry.file_name;
  download.category = entry.category;
  // Typed names are keyed by the entry's address. One that is empty after trimming and sanitizing
  // counts as not typed.
  if (auto typed = decision.names.find(entry.url); typed != decision.names.end()) {
    std::string name = engine::naming::sanitize_file_name(text::trim(typed->second));
    // The category is picked anew just for a name that differs. Doing it for an unchanged name
    // would discard a category that the batch's opener gave and that need not follow from the
    // name.
    if (!name.empty() && name != entry.file_name) {
      download.category = placement::pick_category(categories, name);
      download.file_name = std::move(name);
    }
  }
  download.save_dir = decision.save_dir;
  // An entry's own referer wins; the page of the batch stands in when it has none.
  download.referer = entry.referer ? entry.referer : batch.page_url;
  download.size = entry.size;
  download.conflict = settings::ConflictAction::rename;
  return download;
}

}  // namespace

PendingBatch CaptureFlow::open_batch(std::string title, std::optional<std::string> page_url,
                                     std::vector<BatchEntry> entries) {
  {
    const std::vector<store::Category> categories = core_.categories();
    for (BatchEntry& entry : entries) {
      // The name has to be settled first, since the category is picked from it. Values that came
      // with the entry stay.
      if (entry.file_name.empty()) entry.file_name = capture_rules::file_name_from_url(entry.url);
      if (entry.category.empty()) entry.category = placement::pick_category(categories, entry.file_name);
    }
  }
  drop_repeated_addresses(entries);
  PendingBatch batch{.id = platform::new_uuid(), .title = std::move(title), .page_url = std::move(page_url),
                     .entries = std::move(entries)};
  // Stored before the event goes out, so a listener that asks for the id at once finds the batch.
  pending_.put_batch(batch);
  core_.emit(core::event::BatchRequested{batch});
  return batch;
}

std::expected<PendingBatch, std::string> CaptureFlow::batch_from_pattern(std::string_view pattern) {
  auto addresses = helpers::expand_batch_pattern(pattern);
  if (!addresses) return std::unexpected(addresses.error().message());
  std::vector<BatchEntry> entries;
  entries.reserve(addresses->size());
  for (std::string& address : *addresses) {
    // Just the address is set; open_batch derives the name and the category from it.
    BatchEntry entry;
    entry.url = std::move(address);
    entries.push_back(std::move(entry));
  }
  return open_batch("Batch download", std::nullopt, std::move(entries));
}

std::optional<PendingBatch> CaptureFlow::get_batch(std::string_view id) const {
  return pending_.batch(id);
}

void CaptureFlow::cancel_batch(std::string_view id) {
  (void)pending_.take_batch(id);
}

std::expected<std::vector<store::DownloadItem>, std::string> CaptureFlow::confirm_batch(const BatchDecision& decision) {
  // Taking the batch out is one locked step, so of two confirmations of one id the second gets
  // "batch expired". The batch is not put back if adding fails later.
  std::optional<PendingBatch> taken = pending_.take_batch(decision.id);
  if (!taken) return std::unexpected(std::string("batch expired"));
  const PendingBatch batch = std::move(*taken);
  const std::vector<store::Category> categories = core_.categories();
  // The views point into decision.urls, which outlives this call. Downloads follow the order of
  // the batch, not of the picks, and a picked address that the batch does not hold is ignored.
  const std::unordered_set<std::string_view> picked(decision.urls.begin(), decision.urls.end());
  std::vector<NewDownload> downloads;
  for (const BatchEntry& entry : batch.entries) {
    if (picked.contains(entry.url)) downloads.push_back(picked_download(entry, batch, decision, categories));
  }
  return core_.add_items(std::move(downloads), decision.mode);
}

}  // namespace nuvex::core::manager::capture
