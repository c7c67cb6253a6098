#include <string>

#include "nuvex-base/platform/random_id.hpp"
#include "nuvex-core/capture/torrent_link.hpp"
#include "nuvex-core/capture/url_file_name.hpp"
#include "nuvex-core/capture/video_sites.hpp"
#include "nuvex-core/hub/hub_endpoint.hpp"
#include "nuvex-core/hub/hub_link.hpp"
#include "nuvex-core/manager/capture/capture_flow.hpp"
#include "nuvex-core/manager/capture/detail/entry_exists.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/placement/category_choice.hpp"
#include "nuvex-engine/naming/sanitize.hpp"

namespace nuvex::core::manager::capture {

namespace {

namespace capture_rules = nuvex::core::capture;
using capture_rules::CaptureSource;
using capture_rules::PendingCapture;
using engine::records::DownloadKind;

// What a redirected link returns: its id and kind, the source and the address, nothing else.
PendingCapture stub(std::string id, DownloadKind kind, CaptureSource source, std::string url) {
  PendingCapture capture;
  capture.id = std::move(id);
  capture.kind = kind;
  capture.source = source;
  capture.url = std::move(url);
  return capture;
}

}  // namespace

std::filesystem::path CaptureFlow::folder_among(const std::vector<store::Category>& categories,
                                                const settings::Settings& settings, std::string_view category_id) {
  const store::Category* category = nullptr;
  for (const store::Category& known : categories) {
    if (known.id == category_id) category = &known;
  }
  return placement::category_save_dir(category, settings.downloads.default_dir, settings.downloads.use_category_folders);
}

std::filesystem::path CaptureFlow::category_folder(const settings::Settings& settings,
                                                   std::string_view category_id) const {
  return folder_among(core_.categories(), settings, category_id);
}

PendingCapture CaptureFlow::add_url(NewDownload addition, CaptureSource source, std::optional<ProbeOutcome> outcome,
                                    std::optional<std::string> fallback_name) {
  const settings::Settings snapshot = core_.settings();
  // Only a plain GET of a link whose kind is left open may be a hub or torrent link.
  const bool plain = !addition.kind && addition.is_get();
  if (plain) {
    if (auto link = hub::parse_hub_link(addition.url, hub::hub_endpoint(snapshot.hugging_face))) {
      if (auto* file = std::get_if<hub::FileLink>(&*link)) {
        addition.url = std::move(file->download_url);
        outcome.reset();  // it belonged to the file's page
      } else if (addition.url.find("://") != std::string::npos) {
        core_.emit(core::event::OpenModel{addition.url});
        return stub(platform::new_uuid(), DownloadKind::http, source, std::move(addition.url));
      }
    }
  }
  if (source != CaptureSource::browser && capture_rules::is_video_site_url(addition.url)) {
    auto video = open_video_url(addition.url, std::nullopt, {}, std::nullopt, std::nullopt);
    return stub(std::move(video.id), DownloadKind::video, source, std::move(addition.url));
  }
  if (plain && capture_rules::is_torrent_link(addition.url)) {
    std::string url = addition.url;
    open_torrent_link(std::move(addition), source, std::nullopt);
    return stub(platform::new_uuid(), DownloadKind::torrent, source, std::move(url));
  }

  PendingCapture capture;
  capture.id = platform::new_uuid();
  capture.source = source;
  capture.kind = addition.kind.value_or(DownloadKind::from_url(addition.url));
  capture.url = addition.url;
  if (addition.file_name) {
    capture.file_name = engine::naming::sanitize_file_name(*addition.file_name);
  } else if (fallback_name) {
    capture.file_name = *fallback_name;
  } else {
    capture.file_name = capture_rules::file_name_from_url(addition.url);
  }
  const std::vector<store::Category> categories = core_.categories();
  capture.category = placement::pick_category(categories, capture.file_name);
  capture.save_dir = folder_among(categories, snapshot, capture.category);
  capture.exists = detail::entry_exists(capture.save_dir / capture.file_name);
  capture.size = addition.size;
  capture.referer = addition.referer;
  capture.description = addition.description;
  capture.probing = capture.kind == DownloadKind::http || capture.kind == DownloadKind::ftp;
  {
    CaptureEntry entry;
    entry.capture = capture;
    entry.addition = std::move(addition);
    entry.fallback_name = std::move(fallback_name);
    pending_.put_capture(std::move(entry));
  }
  core_.emit(core::event::CaptureRequested{capture});
  if (capture.probing) {
    if (outcome) {
      apply_capture_probe(capture.id, *outcome, core_.settings());
    } else {
      start_capture_probe(capture.id);
    }
  }
  return capture;
}

}  // namespace nuvex::core::manager::capture
