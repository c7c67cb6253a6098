#include <mutex>
#include <string>

#include "nuvex-core/capture/video_sites.hpp"
#include "nuvex-core/manager/capture/capture_decision.hpp"
#include "nuvex-core/manager/capture/capture_tasks.hpp"
#include "nuvex-core/manager/capture/new_download.hpp"
#include "nuvex-core/manager/capture/pending_additions.hpp"
#include "nuvex-core/manager/capture/start_mode.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"

namespace nuvex::core::manager::core {

namespace capture_rules = nuvex::core::capture;

std::optional<capture_rules::PendingCapture> Core::get_capture(std::string_view id) const {
  return m_->pending_->capture(id);
}

void Core::cancel_capture(std::string_view id) {
  std::optional<capture::CaptureEntry> dropped = m_->pending_->take_capture(id);
  if (!dropped) return;
  dropped->zip_stop.request_stop(capture::CaptureStop::left_table);
}

void Core::reprobe_capture(std::string_view id, std::optional<std::string> username,
                           std::optional<std::string> password) {
  const bool held = m_->pending_->change_capture(id, [&](capture::CaptureEntry& entry) {
    if (username) {
      entry.addition.username = std::move(username);
      entry.addition.password = std::move(password);
      entry.zip_listing.reset();
    }
    entry.capture.probing = true;
    entry.capture.probe_error.reset();
  });
  if (!held) return;
  start_capture_probe(shared_from_this(), std::string(id));
}

std::expected<store::DownloadItem, std::string> Core::confirm_capture(const capture::CaptureDecision& decision) {
  std::optional<capture::CaptureEntry> taken = m_->pending_->take_capture(decision.id);
  if (!taken) return std::unexpected(std::string("capture expired"));
  capture::CaptureEntry entry = std::move(*taken);
  entry.zip_stop.request_stop(capture::CaptureStop::left_table);
  const capture_rules::PendingCapture& capture = entry.capture;
  const std::filesystem::path folder = decision.save_dir.value_or(capture.save_dir);
  const std::string category = decision.category.value_or(capture.category);

  if (decision.remember_dir) {
    std::optional<store::Category> remembered;
    {
      std::lock_guard lock(m_->state_mutex_);
      for (const store::Category& known : m_->state_.categories) {
        if (known.id == category) remembered = known;
      }
    }
    if (remembered) {
      remembered->save_dir = folder;
      if (auto stored = upsert_category(std::move(*remembered)); !stored) return std::unexpected(stored.error().message);
    }
  }

  capture::NewDownload addition = std::move(entry.addition);
  addition.file_name = decision.file_name.value_or(capture.file_name);
  addition.save_dir = folder;
  addition.category = category;
  addition.size = capture.size;
  if (decision.description) addition.description = *decision.description;
  if (decision.username) {
    addition.username = decision.username;
    addition.password = decision.password;
  }
  addition.conflict = decision.conflict.value_or(settings::ConflictAction::rename);
  std::vector<capture::NewDownload> downloads;
  downloads.push_back(std::move(addition));
  auto added = add_items(std::move(downloads), decision.mode);
  if (!added) return std::unexpected(added.error());
  if (added->empty()) return std::unexpected(std::string("nothing added"));
  const store::DownloadItem& item = added->back();

  if (capture.final_url) {
    (void)m_->save_item(item.id, [&capture](store::DownloadItem& held) {
      held.final_url = capture.final_url;
      held.resumable = capture.resumable;
    });
  }
  if (auto current = this->item(item.id)) return *current;
  return item;
}

std::expected<std::string, std::string> Core::confirm_capture_silently(std::string_view id) {
  capture::CaptureDecision decision;
  decision.id = std::string(id);
  decision.mode = capture::start_mode::Now{};
  decision.conflict = settings::ConflictAction::rename;
  auto item = confirm_capture(decision);
  if (!item) return std::unexpected(item.error());
  return item->file_name;
}

std::expected<std::vector<store::DownloadItem>, std::string> Core::add_copied_links(const std::vector<std::string>& links) {
  std::vector<capture::NewDownload> downloads;
  for (const std::string& link : links) {
    capture::NewDownload download;
    download.url = link;
    if (capture_rules::is_video_site_url(link)) {
      (void)add_url(std::move(download), capture_rules::CaptureSource::clipboard);
    } else {
      downloads.push_back(std::move(download));
    }
  }
  if (downloads.empty()) return std::vector<store::DownloadItem>{};
  return add_items(std::move(downloads), capture::start_mode::Later{});
}

}  // namespace nuvex::core::manager::core
