/*
 * Answers pending captures: looks them up, cancels them, probes them again or confirms them into
 * stored downloads. Confirming takes the entry out of the table, merges the decision over what the
 * capture knew, adds one download and then hands over what the probe had found. The silent
 * confirmation runs the same path with a fixed decision. Copied links skip the pending captures'
 * confirmation and go straight to the Core, except those of video sites, which go through add_url.
 */
#include <string>

#include "nuvex-core/capture/video_sites.hpp"
#include "nuvex-core/manager/capture/capture_flow.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"

namespace nuvex::core::manager::capture {

namespace capture_rules = nuvex::core::capture;

std::optional<capture_rules::PendingCapture> CaptureFlow::get_capture(std::string_view id) const {
  return pending_.capture(id);
}

void CaptureFlow::cancel_capture(std::string_view id) {
  // The entry leaves the table first, then its stop is requested with the reason, so whoever sees
  // the stop no longer finds the capture. An unknown id does nothing.
  std::optional<CaptureEntry> dropped = pending_.take_capture(id);
  if (!dropped) return;
  dropped->zip_stop.request_stop(CaptureStop::left_table);
}

void CaptureFlow::reprobe_capture(std::string_view id, std::optional<std::string> username,
                                  std::optional<std::string> password) {
  const bool held = pending_.change_capture(id, [&](CaptureEntry& entry) {
    // Without a username the stored credentials stay. With one, both are replaced, so a missing
    // password clears the old one, and a zip listing obtained before the change is dropped.
    if (username) {
      entry.addition.username = std::move(username);
      entry.addition.password = std::move(password);
      entry.zip_listing.reset();
    }
    entry.capture.probing = true;
    entry.capture.probe_error.reset();
  });
  if (!held) return;
  // Started after change_capture has returned, because the change ran under the pending additions
  // lock and nothing else may be taken there.
  start_capture_probe(std::string(id));
}

std::expected<store::DownloadItem, std::string> CaptureFlow::confirm_capture(const CaptureDecision& decision) {
  std::optional<CaptureEntry> taken = pending_.take_capture(decision.id);
  if (!taken) return std::unexpected(std::string("capture expired"));
  CaptureEntry entry = std::move(*taken);
  entry.zip_stop.request_stop(CaptureStop::left_table);
  const capture_rules::PendingCapture& capture = entry.capture;
  const std::filesystem::path folder = decision.save_dir.value_or(capture.save_dir);
  const std::string category = decision.category.value_or(capture.category);

  if (decision.remember_dir) {
    std::optional<store::Category> remembered;
    // An id that matches no category remembers nothing, and the confirmation goes on.
    for (const store::Category& known : core_.categories()) {
      if (known.id == category) remembered = known;
    }
    if (remembered) {
      remembered->save_dir = folder;
      // The folder is stored before the download is added; a failure here ends the confirmation
      // with nothing added.
      if (auto stored = core_.upsert_category(std::move(*remembered)); !stored) {
        return std::unexpected(stored.error().message);
      }
    }
  }

  // This moves out one member of the entry. `capture` refers to another, so it stays readable down
  // to the final address below.
  NewDownload addition = std::move(entry.addition);
  addition.file_name = decision.file_name.value_or(capture.file_name);
  addition.save_dir = folder;
  addition.category = category;
  addition.size = capture.size;
  if (decision.description) addition.description = *decision.description;
  // The two go together: a new username without a password clears the stored password, and a
  // password without a username is ignored.
  if (decision.username) {
    addition.username = decision.username;
    addition.password = decision.password;
  }
  // Replaces a conflict action the capture carried, even when the decision names none.
  addition.conflict = decision.conflict.value_or(settings::ConflictAction::rename);
  std::vector<NewDownload> downloads;
  downloads.push_back(std::move(addition));
  auto added = core_.add_items(std::move(downloads), decision.mode);
  if (!added) return std::unexpected(added.error());
  if (added->empty()) return std::unexpected(std::string("nothing added"));
  const store::DownloadItem& item = added->back();

  // A probe's answer gives both the final address and the resumable flag (apply_capture_probe).
  if (capture.final_url) {
    (void)core::detail::members(core_).set_probe_result(item.id, *capture.final_url, std::nullopt, capture.resumable.value_or(false));
  }
  // Read again so that the caller sees the item with the probe result applied; the copy from
  // adding serves if the item is gone by now.
  if (auto current = core_.item(item.id)) return *current;
  return item;
}

std::expected<std::string, std::string> CaptureFlow::confirm_capture_silently(std::string_view id) {
  // Folder, name and category stay unset, so confirm_capture falls back on the capture's own.
  CaptureDecision decision;
  decision.id = std::string(id);
  decision.mode = start_mode::Now{};
  decision.conflict = settings::ConflictAction::rename;
  auto item = confirm_capture(decision);
  if (!item) return std::unexpected(item.error());
  return item->file_name;
}

std::expected<std::vector<store::DownloadItem>, std::string> CaptureFlow::add_copied_links(
    const std::vector<std::string>& links) {
  std::vector<NewDownload> downloads;
  for (const std::string& link : links) {
    NewDownload download;
    download.url = link;
    // What add_url gives back is dropped, so the returned items cover just the other links: of
    // three links with one from a video site, two reach add_items.
    if (capture_rules::is_video_site_url(link)) {
      (void)add_url(std::move(download), capture_rules::CaptureSource::clipboard);
    } else {
      downloads.push_back(std::move(download));
    }
  }
  if (downloads.empty()) return std::vector<store::DownloadItem>{};
  return core_.add_items(std::move(downloads), start_mode::Later{});
}

}  // namespace nuvex::core::manager::capture
