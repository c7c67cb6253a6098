#include <fmt/format.h>

#include <mutex>

#include "nuvex-base/platform/random_id.hpp"
#include "nuvex-base/text/white_space.hpp"
#include "nuvex-core/capture/torrent_link.hpp"
#include "nuvex-core/capture/url_file_name.hpp"
#include "nuvex-core/manager/capture/new_download.hpp"
#include "nuvex-core/manager/capture/start_mode.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/unix_time.hpp"
#include "nuvex-core/manager/items/item_status.hpp"
#include "nuvex-core/manager/jobs/capture_request.hpp"
#include "nuvex-core/manager/placement/category_choice.hpp"
#include "nuvex-engine/naming/sanitize.hpp"
#include "nuvex-engine/records/torrent_source.hpp"

namespace nuvex::core::manager::core {

namespace capture_rules = nuvex::core::capture;

namespace {

using capture::NewDownload;
using engine::records::DownloadKind;

// The stored request: a ready one unchanged, else built, with the stream variant on a built object;
// then, for a fetched torrent link, the address (trimmed) as its source where none is given.
json::Value stored_request(const NewDownload& download, DownloadKind kind, const std::optional<std::string>& file_name) {
  json::Value request;
  if (download.request) {
    request = *download.request;
  } else {
    request = jobs::request_value_for_capture(capture::link_record(download, file_name));
    if (json::Object* object = request.as_object(); object && download.variant) (*object)["variant"] = download.variant->to_value();
  }
  json::Object* object = request.as_object();
  if (object && kind == DownloadKind::torrent && capture_rules::is_torrent_link(download.url)) {
    auto source = object->find(engine::records::torrent_source_key);
    if (source == object->end() || source->second.is_null()) {
      const engine::records::TorrentSource from_link{engine::records::torrent_source::Url{std::string(text::trim(download.url))}};
      (*object)[std::string(engine::records::torrent_source_key)] = from_link.to_value();
    }
  }
  return request;
}

}  // namespace

std::expected<std::vector<store::DownloadItem>, std::string> Core::add_items(std::vector<capture::NewDownload> downloads,
                                                                             const capture::StartMode& mode) {
  const settings::Settings snapshot = settings();
  const auto* queued_to = std::get_if<capture::start_mode::Queue>(&mode);
  const std::optional<std::string> target = queued_to ? std::optional<std::string>(queued_to->queue_id) : std::nullopt;
  const std::int64_t first = next_queue_position(target);
  const std::int64_t added_at = unix_millis_now();

  std::vector<store::DownloadItem> items;
  items.reserve(downloads.size());
  for (std::size_t i = 0; i < downloads.size(); ++i) {
    NewDownload& download = downloads[i];
    store::DownloadItem item;
    item.id = platform::new_uuid();
    item.kind = download.kind.value_or(DownloadKind::from_url(download.url));
    std::optional<std::string> given_name;
    if (download.file_name) given_name = engine::naming::sanitize_file_name(*download.file_name);
    item.file_name = given_name ? *given_name : capture_rules::file_name_from_url(download.url);
    if (download.category) {
      item.category = *download.category;
    } else {
      std::lock_guard lock(m_->state_mutex_);
      item.category = placement::pick_category(m_->state_.categories, item.file_name);
    }
    if (download.save_dir) {
      item.save_dir = *download.save_dir;
    } else {
      std::lock_guard lock(m_->state_mutex_);
      const store::Category* category = nullptr;
      for (const store::Category& c : m_->state_.categories) {
        if (c.id == item.category) category = &c;
      }
      item.save_dir = placement::category_save_dir(category, snapshot.downloads.default_dir,
                                                   snapshot.downloads.use_category_folders);
    }
    item.request = stored_request(download, item.kind, given_name);
    item.url = std::move(download.url);
    item.size = download.size;
    item.queue_id = target;
    item.position = first + static_cast<std::int64_t>(i);
    item.description = std::move(download.description);
    item.referer = std::move(download.referer);
    item.checksum = std::move(download.checksum);
    item.mirrors = std::move(download.mirrors);
    item.grabber_project = std::move(download.grabber_project);
    if (download.media && download.media->section) item.resumable = false;
    item.media = std::move(download.media);
    item.added_at = added_at;
    item.connections = snapshot.downloads.default_connections;
    items.push_back(std::move(item));
  }

  if (!items.empty()) {
    auto stored = insert_new_items(items);
    if (!stored) return std::unexpected(stored.error());
  }

  if (std::holds_alternative<capture::start_mode::Now>(mode)) {
    std::vector<std::string> ids;
    ids.reserve(items.size());
    for (const store::DownloadItem& item : items) ids.push_back(item.id);
    start_items(ids);
  } else if (queued_to) {
    bool running = false;
    {
      std::lock_guard lock(m_->state_mutex_);
      for (const store::Queue& queue : m_->state_.queues) running = running || (queue.id == *target && queue.running);
    }
    if (running) {
      for (const store::DownloadItem& item : items) {
        m_->save_item(item.id, [](store::DownloadItem& it) {
          items::set_item_status(it, store::DownloadStatus::queued, "added to a running queue");
        });
      }
    }
  }
  return items;
}

}  // namespace nuvex::core::manager::core
